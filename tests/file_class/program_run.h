// Runs one of the built programs (build/bin) with arguments in a process of its own and
// collects what it writes on standard output and error, and its exit code. A host that cannot
// run the program's machine code runs it through the emulator, as CMake does.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"

struct ProgramRun {
  std::string output;  // standard output and error, interleaved
  int exit_code = -1;  // 128 + the signal for a program killed by one
};

inline std::string built_program(const std::string& name) {
  const char* dir = std::getenv("TEST_BIN_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args) {
  ProgramRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    exec_program(program, args);
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) run.output.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid)
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}
