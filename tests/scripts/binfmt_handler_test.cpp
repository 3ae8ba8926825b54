// scripts/binfmt-handler, which names the interpreter to which the kernel hands a program, in a
// binfmt_misc of its own: a user and mount namespace in which the test registers handlers
// without touching the machine's. Where the kernel gives no such binfmt_misc, the test is
// skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"

namespace {

// A handler for i386 ELF programs (executables and shared objects), one for 32-bit ARM ones and
// one for files with an extension.
const std::string kI386Handler =
    R"(echo ':i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:)"
    R"(\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:)"
    R"(/usr/bin/qemu-i386:' > register)";
const std::string kArmHandler =
    R"(echo ':arm:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x28\x00:)"
    R"(\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:)"
    R"(/usr/bin/qemu-arm:' > register)";
const std::string kExtensionHandler = "echo ':text:E::txt::/bin/cat:' > register";
// A handler without a mask (every byte of its magic compared), as registered for interpreted
// byte code.
const std::string kUnmaskedHandler = R"(echo ':bytecode:M::\xa7\x0d\x0d\x0a::/usr/bin/true:' > register)";

struct Result {
  int exit_code;
  std::string output;
};

// Runs `setup` (shell lines, in the namespace's binfmt_misc folder), then the script on
// `program`; prints "answer:" and what it said and, when it named an interpreter that exists,
// "ran:" and the program the kernel really started for `program`. Exit code 77: no binfmt_misc
// of its own could be had.
Result in_own_binfmt_misc(const std::string& setup, const std::string& program) {
  const std::string script =
      "mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || exit 77\n"
      "cd /proc/sys/fs/binfmt_misc\n" + setup + "\n"
      "answer=$(\"$1\" \"$2\") || exit 1\n"
      "echo \"answer:$answer\"\n"
      "if [ -n \"$answer\" ] && [ -x \"$answer\" ]; then\n"
      "  \"$2\" & pid=$!\n"
      "  shell=$(readlink /proc/$$/exe)\n"
      "  for i in $(seq 200); do\n"
      "    exe=$(readlink /proc/$pid/exe); [ \"$exe\" = \"$shell\" ] || break; sleep 0.05\n"
      "  done\n"
      "  echo \"ran:$exe\"; kill $pid\n"
      "fi\n";
  auto child = ChildProcess::start_function([&] {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    const std::string handler = SCRIPTS_DIR "/binfmt-handler";
    execl("/usr/bin/unshare", "unshare", "--user", "--map-root-user", "--mount", "bash", "-c",
          script.c_str(), "bash", handler.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(77);
  });
  const int code = child->finish(60000);
  return {code, child->output()};
}

TEST(BinfmtHandler, NamesTheInterpreterTheKernelHandsTheProgramTo) {
  const std::string i386 = I386_SLEEPER, host = "/bin/sh";
  const struct Case {
    const char* what;
    std::string setup;
    std::string program;
    const char* answer;
  } cases[] = {
      {"no handler", "", i386, ""},
      {"an enabled i386 handler takes an i386 program", kI386Handler, i386, "/usr/bin/qemu-i386"},
      {"beside handlers for ARM and for an extension", kArmHandler + "\n" + kExtensionHandler + "\n" + kI386Handler,
       i386, "/usr/bin/qemu-i386"},
      {"after a handler without a mask", kUnmaskedHandler + "\n" + kI386Handler, i386, "/usr/bin/qemu-i386"},
      {"only handlers for ARM and for an extension", kArmHandler + "\n" + kExtensionHandler, i386, ""},
      {"the i386 handler disabled", kI386Handler + "\necho 0 > i386", i386, ""},
      {"binfmt_misc disabled as a whole", kI386Handler + "\necho 0 > status", i386, ""},
      {"a program of the host's own machine", kI386Handler, host, ""},
  };
  for (const Case& c : cases) {
    const Result result = in_own_binfmt_misc(c.setup, c.program);
    if (result.exit_code == 77) {
      GTEST_SKIP() << "the kernel gives no binfmt_misc of one's own here";
    }
    ASSERT_EQ(result.exit_code, 0) << c.what << "\n" << result.output;
    EXPECT_EQ(result.output.substr(0, result.output.find('\n')), std::string("answer:") + c.answer) << c.what;
    // Where the interpreter is installed, it is the program the kernel started.
    const size_t ran = result.output.find("ran:");
    if (ran != std::string::npos) {
      EXPECT_EQ(result.output.substr(ran), std::string("ran:") + c.answer + "\n") << c.what;
    }
  }
}

}  // namespace
