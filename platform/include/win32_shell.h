// Starting programs, documents and help files: WinExec, ShellExecuteA and WinHelpA.
// Programs start detached (in a session of their own) and are not waited for; no shell ever
// reads the caller's text. A started program (the desktop's opener too) inherits its
// starter's descriptors 0, 1 and 2 only, as a Windows program inherits none of its starter's
// handles.
#pragma once
#include <string>
#include <vector>

#include "win32.h"

using HWND = void*;
using HINSTANCE = void*;
using ULONG_PTR = uintptr_t;

constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_SHOW = 5;
constexpr UINT HELP_QUIT = 2;
constexpr UINT HELP_KEY = 0x101;
constexpr UINT ERROR_BAD_FORMAT = 11;
constexpr UINT SE_ERR_NOASSOC = 31;

// Splits the command line into arguments by the Windows rules (blanks separate, double
// quotes group, a backslash escapes a following quote) and starts the first argument as a
// program with the others as its arguments. A first argument without "/" is looked up as
// Windows does: in the application's folder (that of the running program's file), then in
// the current folder, then in the folders of PATH.
// Returns 33 when the program started; ERROR_FILE_NOT_FOUND (2) for an empty command line
// or a program that does not exist, ERROR_ACCESS_DENIED (5) or ERROR_BAD_FORMAT (11) when it
// cannot be run, 0 when the system is out of resources.
CBL_ENTRY UINT WinExec(LPCSTR command_line, UINT show);

// Opens `file` with the verb (null or "open"): a program is started with no arguments; another
// existing file is handed to the desktop's opener ("xdg-open" in PATH). A program is told by
// what the file is, not by its execute bit alone: an ELF executable, or a position-independent
// executable (an ELF shared object with a program interpreter, or whose dynamic section holds
// DT_FLAGS_1 with DF_1_PIE, as a static one has; a shared library, with neither, is a
// document), or a "#!" script whose name has no extension or the extension "sh", that the
// caller may execute; a name without "/" is looked for as such a program in the current
// folder, then in PATH. Results, as Windows gives them: 42 when started;
// ERROR_FILE_NOT_FOUND (2) when the file does not exist; SE_ERR_NOASSOC (31) when there is no
// opener or the verb is not "open". `parameters` are passed to a program as one more command
// line to split; `directory` is the program's current folder.
CBL_ENTRY HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                  LPCSTR directory, int show);

// HELP_KEY: opens the existing help file with the desktop's opener (the keyword is not
// passed on); TRUE when a viewer started, FALSE (with GetLastError) when the file is missing
// or no viewer exists. HELP_QUIT: TRUE, nothing to close. Other commands: FALSE.
CBL_ENTRY BOOL WinHelpA(HWND window, LPCSTR help_file, UINT command, ULONG_PTR data);

// ---------------------------------------------------------------------------------------
// Test only: what each call received.
struct WinExecCall {
  std::string command_line;
  UINT show;
};
struct ShellExecuteCall {
  HWND window;
  std::string verb;  // "(null)" for a null verb
  std::string file;
  bool parameters_null;
  bool directory_null;
  int show;
};
struct WinHelpCall {
  HWND window;
  std::string help_file;
  UINT command;
  std::string keyword;  // the text at `data` for HELP_KEY, else empty
  ULONG_PTR data;
};
// Starts recording every call. With `intercept`, nothing is started and the calls answer
// success (33, 42, TRUE); without it, they go on as usual after being recorded.
__attribute__((visibility("default"))) void win32_test_shell_record(bool intercept);
// Stops recording and forgets the calls recorded.
__attribute__((visibility("default"))) void win32_test_shell_stop();
__attribute__((visibility("default"))) std::vector<WinExecCall> win32_test_win_exec_calls();
__attribute__((visibility("default"))) std::vector<ShellExecuteCall> win32_test_shell_execute_calls();
__attribute__((visibility("default"))) std::vector<WinHelpCall> win32_test_win_help_calls();
