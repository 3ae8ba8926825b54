// MessageBoxA on a terminal: the caption, the text and the buttons that the style asks for
// are written to the controlling terminal, and the answer typed there picks the button.
#pragma once
#include <string>
#include <vector>

#include "win32.h"

using HWND = void*;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Shows the box on the controlling terminal (texts are cp1252, shown in UTF-8 when the
// locale asks for it) and waits for an answer: a button's number, the start of its label,
// or an empty line for the default button (MB_DEFBUTTON2/3 move it). Returns the button's
// ID; 0 when there is no terminal or the input ends before an answer.
CBL_ENTRY int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type);

// ---------------------------------------------------------------------------------------
// Test only. While scripted, MessageBoxA shows nothing, records each call and answers the
// next scripted value (0 once the script is used up).
struct MessageBoxCall {
  HWND window;
  std::string text;
  std::string caption;
  UINT type;
};
__attribute__((visibility("default"))) void win32_test_message_box_script(std::vector<int> answers);
__attribute__((visibility("default"))) std::vector<MessageBoxCall> win32_test_message_box_calls();
// Ends the script and forgets the calls recorded.
__attribute__((visibility("default"))) void win32_test_message_box_stop();

