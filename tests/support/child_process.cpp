/*
 * Starts a program or a function in a forked child whose standard input and output are pipes held
 * by a ChildProcess, and lets a test feed input and read output against deadlines. fork_with_pipes
 * does the forking and wiring for both start_program and start_function. Output is collected by
 * read_some into output_, which wait_for_output, quiet_and_running_for and finish all call.
 * has_ended reaps the child once and caches the exit code, which finish and the destructor rely
 * on.
 */
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
  // The time left is clamped at 0 so that poll never gets a negative timeout, which would mean
  // waiting forever.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Forks with stdin and stdout on pipes; in the child runs `body`, which must not return.
void fork_with_pipes(const std::function<void()>& body, pid_t& pid, int& input, int& output) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::abort();
  // A test runner may start this process with standard input or output closed; the pipes
  // then must not take those numbers, which the child is about to replace.
  for (int* fd : {&in[0], &in[1], &out[0], &out[1]}) {
    // F_DUPFD_CLOEXEC with a lowest number of 3 keeps every pipe end off 0, 1 and 2 and marks it
    // close-on-exec. The copies that dup2 makes on 0 and 1 in the child lose that flag and stay
    // open across exec.
    int moved = fcntl(*fd, F_DUPFD_CLOEXEC, 3);
    close(*fd);
    *fd = moved;
  }
  // Input written after the child ended must not end this process.
  signal(SIGPIPE, SIG_IGN);
  // Buffered stdio output is flushed before fork; otherwise both processes would later write the
  // same pending bytes.
  std::fflush(nullptr);
  pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    body();
    // Reached only when body returns, for example when exec failed; 127 then becomes the exit
    // code.
    _exit(127);
  }
  // The parent closes the child's ends so that the output pipe reports end of file once the child,
  // and anything it started, has closed its standard output.
  close(in[0]);
  close(out[1]);
  input = in[1];
  output = out[0];
}

}  // namespace

void exec_program(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>("qemu-i386"), const_cast<char*>("-L"),
                          const_cast<char*>("/"), const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The slice from index 3 is program, args and the terminating nullptr. For program "w" and args
  // {"a"}, execv gets {"w", "a", nullptr}, and the emulator gets {"qemu-i386", "-L", "/", "w",
  // "a", nullptr}.
  execv(program.c_str(), argv.data() + 3);
  // A host that cannot run the program's machine code runs it through the emulator.
  if (errno == ENOEXEC) execvp("qemu-i386", argv.data());
}

std::string program_command(const std::string& program) {
  const std::string emulator = TEST_EMULATOR;
  return emulator.empty() ? program : emulator + " " + program;
}

std::unique_ptr<ChildProcess> ChildProcess::start_program(const std::string& program,
                                                          const Options& options,
                                                          const std::vector<std::string>& args) {
  pid_t pid;
  int input, output;
  fork_with_pipes(
      [&] {
        // These distinct exit codes tell a test which step failed: 126 for the folder, 125 for
        // dropping privileges, and 127 when exec fails.
        if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
        if (options.unprivileged && geteuid() == 0) {
          // Supplementary groups and the group id are dropped before the user id, because once
          // setuid gives up root, setgid would no longer be permitted.
          if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
        }
        exec_program(program, args);
      },
      pid, input, output);
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, input, output));
}

std::unique_ptr<ChildProcess> ChildProcess::start_function(const std::function<void()>& body) {
  pid_t pid;
  int input, output;
  fork_with_pipes(
      [&] {
        body();
        std::fflush(nullptr);
        // _exit skips the atexit handlers and static destructors of this forked copy. stdio is
        // flushed just before it, so body's output is not lost.
        _exit(0);
      },
      pid, input, output);
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, input, output));
}

ChildProcess::~ChildProcess() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) close(input_);
  close(output_fd_);
}

void ChildProcess::write_input(const std::string& bytes) {
  // Short writes and errors are ignored. Because SIGPIPE is ignored, writing to a child that has
  // ended returns an error here instead of killing this process.
  if (input_ >= 0 && !bytes.empty()) (void)!write(input_, bytes.data(), bytes.size());
}

void ChildProcess::close_input() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool ChildProcess::read_some(int timeout_ms) {
  pollfd p{output_fd_, POLLIN, 0};
  // A timeout, or a poll failure, counts as not yet at the end. Only a read of 0 bytes or an error
  // returns false.
  if (poll(&p, 1, timeout_ms) <= 0) return true;
  char buffer[4096];
  ssize_t n = read(output_fd_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool ChildProcess::wait_for_output(const std::string& text, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (output_.find(text) == std::string::npos) {
    if (remaining_ms(deadline) == 0 || !read_some(remaining_ms(deadline))) return false;
  }
  return true;
}

bool ChildProcess::quiet_and_running_for(int ms) {
  size_t before = output_.size();
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (remaining_ms(deadline) > 0)
    if (!read_some(remaining_ms(deadline))) break;
  return output_.size() == before && !has_ended();
}

bool ChildProcess::has_ended() {
  int status = 0;
  if (!ended_ && waitpid(pid_, &status, WNOHANG) == pid_) {
    ended_ = true;
    // The code is 128 plus the signal for a killed child, so SIGKILL (9) gives 137.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return ended_;
}

int ChildProcess::finish(int timeout_ms) {
  // The input is closed first, so a child that reads until end of input, such as one draining
  // stdin, can end.
  close_input();
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (remaining_ms(deadline) > 0 && read_some(remaining_ms(deadline))) {
  }
  while (!has_ended()) {
    if (remaining_ms(deadline) == 0) return -1;
    // The output is already drained, so this polls for the exit every 10 ms until the deadline.
    usleep(10000);
  }
  return exit_code_;
}
