// A child process with its standard input and output on pipes, for tests that run a program
// (or a piece of this test program) in a process of its own and watch what it writes.
#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Replaces this process with `program` and its arguments, through qemu-i386 when this host
// cannot run it directly. Returns only when neither could be started (errno tells why).
void exec_program(const std::string& program, const std::vector<std::string>& args = {});

// The shell words that run `program`: the program itself, or the emulator and the program on a
// host that runs this build's programs through one.
std::string program_command(const std::string& program);

class ChildProcess {
 public:
  struct Options {
    std::string folder;         // the child's current folder; empty: this process's
    bool unprivileged = false;  // when running as root, the child runs as user "nobody"
  };

  // Runs the program with `args` in a new process; through qemu-i386 when this host cannot
  // run it directly.
  static std::unique_ptr<ChildProcess> start_program(const std::string& program,
                                                     const Options& options,
                                                     const std::vector<std::string>& args = {});
  // Runs `body` in a forked copy of this process; exit code 0 when it returns.
  static std::unique_ptr<ChildProcess> start_function(const std::function<void()>& body);

  ~ChildProcess();  // ends a child that still runs

  void write_input(const std::string& bytes);
  void close_input();
  // Reads output until it holds `text` (true) or `timeout_ms` passed (false).
  bool wait_for_output(const std::string& text, int timeout_ms);
  // True when, after `ms`, the child still runs and wrote nothing more.
  bool quiet_and_running_for(int ms);
  // Closes the input, reads the rest of the output and waits for the end: the exit code,
  // 128 + the signal for a child killed by one, or -1 when it did not end in `timeout_ms`.
  int finish(int timeout_ms = 30000);

  const std::string& output() const { return output_; }

 private:
  ChildProcess(pid_t pid, int input, int output) : pid_(pid), input_(input), output_fd_(output) {}
  // Reads what is available within `timeout_ms`; false at the end of the output.
  bool read_some(int timeout_ms);
  // Collects the exit status once the child has ended; true then.
  bool has_ended();

  pid_t pid_;
  int input_;
  int output_fd_;
  std::string output_;
  bool ended_ = false;
  int exit_code_ = -1;
};
