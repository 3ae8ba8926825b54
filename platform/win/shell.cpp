#include "win32_shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

struct Recorder {
  bool on = false;
  bool intercept = false;
  std::vector<WinExecCall> win_exec;
  std::vector<ShellExecuteCall> shell_execute;
  std::vector<WinHelpCall> win_help;
};
Recorder recorder;

constexpr UINT kStarted = 33;
constexpr uintptr_t kShellStarted = 42;

// Splits a command line by the rules Windows programs use for their arguments.
std::vector<std::string> split_command_line(const char* line) {
  std::vector<std::string> args;
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') break;
    std::string arg;
    bool quoted = false;
    while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        size_t slashes = 0;
        while (*p == '\\') ++slashes, ++p;
        if (*p == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) arg += *p++;
        } else {
          arg.append(slashes, '\\');
        }
      } else if (*p == '"') {
        if (quoted && p[1] == '"') {
          arg += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg += *p++;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

UINT error_of_spawn(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    default: return 0;
  }
}

// Starts the program args[0] (looked up in PATH when it holds no "/") in a session of its own
// and does not wait for it: an intermediate child starts it and exits at once, so that no
// zombie is left behind. Returns 0 when it started, else the errno of the failure.
int spawn_detached(const std::vector<std::string>& args, const char* directory) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (pipe(report) != 0) return errno;
  pid_t middle = fork();
  if (middle < 0) {
    int e = errno;
    close(report[0]);
    close(report[1]);
    return e;
  }
  if (middle == 0) {
    close(report[0]);
    int error = 0;
    if (directory != nullptr && chdir(directory) != 0) error = errno;
    if (error == 0) {
      posix_spawnattr_t attr;
      posix_spawnattr_init(&attr);
      posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
      pid_t child;
      error = posix_spawnp(&child, argv[0], nullptr, &attr, argv.data(), environ);
      posix_spawnattr_destroy(&attr);
    }
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(0);
  }
  close(report[1]);
  int error = EIO;
  if (read(report[0], &error, sizeof error) != static_cast<ssize_t>(sizeof error)) error = EIO;
  close(report[0]);
  int status;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return error;
}

bool is_program(const std::string& file) {
  struct stat st{};
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0;
}

// The program's full name when `name` holds no "/" and PATH has it, else empty.
std::string find_in_path(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string folders = path;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start);
    candidate = (candidate.empty() ? std::string(".") : candidate) + "/" + name;
    if (is_program(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

bool file_exists(const char* file) {
  struct stat st{};
  return stat(file, &st) == 0;
}

// Hands an existing file to the desktop's opener; 0 when it started, else an errno value
// (ENOENT when there is no opener).
int open_with_desktop(const char* file) {
  std::string opener = find_in_path("xdg-open");
  if (opener.empty()) return ENOENT;
  return spawn_detached({opener, file}, nullptr);
}

HINSTANCE shell_result(uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

UINT WinExec(LPCSTR command_line, UINT show) {
  if (recorder.on) {
    recorder.win_exec.push_back({command_line ? command_line : "", show});
    if (recorder.intercept) return kStarted;
  }
  if (command_line == nullptr) return ERROR_FILE_NOT_FOUND;
  std::vector<std::string> args = split_command_line(command_line);
  if (args.empty() || args[0].empty()) return ERROR_FILE_NOT_FOUND;
  int error = spawn_detached(args, nullptr);
  return error == 0 ? kStarted : error_of_spawn(error);
}

HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int show) {
  if (recorder.on) {
    recorder.shell_execute.push_back({window, verb ? verb : "(null)", file ? file : "",
                                      parameters == nullptr, directory == nullptr, show});
    if (recorder.intercept) return shell_result(kShellStarted);
  }
  if (verb != nullptr && strcasecmp(verb, "open") != 0) return shell_result(SE_ERR_NOASSOC);
  if (file == nullptr || *file == '\0') return shell_result(ERROR_FILE_NOT_FOUND);
  // A program: a path to one, or a bare name in the current folder or in PATH.
  std::string program;
  if (std::strchr(file, '/') != nullptr) {
    if (is_program(file)) program = file;
  } else {
    program = is_program(file) ? std::string("./") + file : find_in_path(file);
  }
  int error;
  if (!program.empty()) {
    std::vector<std::string> args{program};
    if (parameters != nullptr)
      for (std::string& a : split_command_line(parameters)) args.push_back(std::move(a));
    error = spawn_detached(args, directory);
    return shell_result(error == 0 ? kShellStarted : error_of_spawn(error));
  }
  if (!file_exists(file)) return shell_result(ERROR_FILE_NOT_FOUND);
  error = open_with_desktop(file);
  if (error == ENOENT) return shell_result(SE_ERR_NOASSOC);
  return shell_result(error == 0 ? kShellStarted : error_of_spawn(error));
}

BOOL WinHelpA(HWND window, LPCSTR help_file, UINT command, ULONG_PTR data) {
  if (recorder.on) {
    const char* keyword = command == HELP_KEY && data ? reinterpret_cast<const char*>(data) : "";
    recorder.win_help.push_back({window, help_file ? help_file : "", command, keyword, data});
    if (recorder.intercept) return TRUE_;
  }
  if (command == HELP_QUIT) return TRUE_;
  if (command != HELP_KEY || help_file == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE_;
  }
  if (!file_exists(help_file)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE_;
  }
  int error = open_with_desktop(help_file);
  if (error != 0) {
    SetLastError(error == ENOENT ? ERROR_FILE_NOT_FOUND : win32_error_from_errno(error));
    return FALSE_;
  }
  return TRUE_;
}

void win32_test_shell_record(bool intercept) {
  recorder.on = true;
  recorder.intercept = intercept;
}
void win32_test_shell_stop() { recorder = Recorder{}; }
std::vector<WinExecCall> win32_test_win_exec_calls() { return recorder.win_exec; }
std::vector<ShellExecuteCall> win32_test_shell_execute_calls() { return recorder.shell_execute; }
std::vector<WinHelpCall> win32_test_win_help_calls() { return recorder.win_help; }
