// scripts/i386-runner, which runs a program of the build and first prints how it ran, in a
// binfmt_misc of its own: a user and mount namespace in which the test registers handlers
// without touching the machine's. The script and scripts/run-i386 run from copies beside a
// CMakeCache.txt that sets the build's emulator, or sets none, as each case needs. Where the
// kernel gives no such binfmt_misc, or qemu-i386 is missing for a case that runs it, the case
// is skipped.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_process.h"

namespace {

const std::string kQemu = "/usr/bin/qemu-i386";
const std::string kUnknown = "unknown (the program was not seen running)";

// A line that registers a handler named `name` for i386 ELF programs (executables and shared
// objects) that hands them to `interpreter`.
std::string register_i386(const std::string& name, const std::string& interpreter) {
  return "echo ':" + name +
         R"(:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:)"
         R"(\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:)" +
         interpreter + ":' > register\n";
}

std::string handled_by(const std::string& interpreter) {
  return "through " + interpreter + " (the kernel's binfmt_misc handler)";
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// In the namespace, with $1 the scripts folder, $2 the program, $3 the build's emulator as
// CMakeCache.txt holds it, $4 the folder where binfmt_misc is mounted and $5 a folder of the
// test's own: mounts binfmt_misc, runs the case's setup there, runs the copied script on the
// program (two arguments, its input held open until the script has printed its line), then
// starts the program directly and notes what the kernel started for it ("failed" when it
// could not). Prints "status:", "kernel:", the script's errors and its output. Exit code 77:
// no binfmt_misc of its own could be had.
const char kScript[] = R"sh(
mkdir -p "$4" && mount -t binfmt_misc binfmt_misc "$4" 2>/dev/null || exit 77
cd "$4" || exit 1
SETUP
cd "$5" || exit 1
mkdir -p tree/scripts tree/build && cp "$1/i386-runner" "$1/run-i386" tree/scripts/ || exit 1
echo "CMAKE_CROSSCOMPILING_EMULATOR:STRING=$3" > tree/build/CMakeCache.txt
mkfifo input held || exit 1
tree/scripts/i386-runner "$2" one "two words" <input >out 2>err & runner=$!
exec 5>input
for i in $(seq 600); do [ -e out ] && [ "$(wc -l <out)" -gt 0 ] && break; sleep 0.05; done
exec 5>&-
wait $runner; echo "status:$?"

"$2" <held >/dev/null 2>&1 & pid=$!
exec 6>held
shell=$(readlink /proc/$$/exe)
kernel=failed
for i in $(seq 200); do
  exe=$(readlink /proc/$pid/exe) || break
  [ "$exe" = "$shell" ] || { kernel=$exe; break; }
  sleep 0.05
done
exec 6>&-
wait $pid
echo "kernel:$kernel"
echo "--- errors"; cat err
echo "--- output"; cat out
)sh";

struct Case {
  const char* name;
  std::string binfmt_misc;  // where it is mounted; {dir}: the test's folder
  std::string setup;        // shell lines run there
  std::string emulator;     // CMakeCache.txt's CMAKE_CROSSCOMPILING_EMULATOR
  std::string expected;     // the line; empty: as the kernel runs the program itself
};

const std::string kProcFolder = "/proc/sys/fs/binfmt_misc";
const std::string kBuildEmulator = kQemu + ";-L;/";
// A copy of qemu-i386, so that two handlers name different interpreters.
const std::string kCopy = "mkdir {dir}/copy && cp " + kQemu + " {dir}/copy/\n";

// Without a handler or an emulator, the line is "natively" where the kernel runs i386 programs
// and "unknown (...)" with a failing status where it cannot start them.
const Case kCases[] = {
    {"NoHandlerNoEmulator", kProcFolder, "", "", ""},
    {"NoHandlerTheBuildsEmulator", kProcFolder, "", kBuildEmulator, "through " + kQemu + " -L /"},
    {"HandlerWhereBinfmtMiscIsNotMountedInProc", "{dir}/elsewhere",
     // Where the machine's own binfmt_misc shows there, a tmpfs over it hides it.
     register_i386("i386", kQemu) + "[ ! -e " + kProcFolder + "/register ] || mount -t tmpfs none " +
         kProcFolder + " || exit 1\n[ ! -e " + kProcFolder + "/register ] || exit 1\n",
     "",
     handled_by(kQemu)},
    {"TwoHandlersTheOneRegisteredLastSortsLast", kProcFolder,
     kCopy + register_i386("a", kQemu) + register_i386("b", "{dir}/copy/qemu-i386"), "",
     handled_by("{dir}/copy/qemu-i386")},
    {"TwoHandlersTheOneRegisteredLastSortsFirst", kProcFolder,
     kCopy + register_i386("b", "{dir}/copy/qemu-i386") + register_i386("a", kQemu), "",
     handled_by(kQemu)},
    {"HandlerAndTheBuildsEmulator", kProcFolder, kCopy + register_i386("b", "{dir}/copy/qemu-i386"),
     kBuildEmulator, "through " + kQemu + " -L /"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class I386Runner : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "i386_runner_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
    dir_ = real;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
};

// The text after "`key`:" on its line of `output`.
std::string field(const std::string& output, const std::string& key) {
  const size_t at = output.find(key + ":");
  if (at == std::string::npos) return "(none)";
  const size_t start = at + key.size() + 1;
  return output.substr(start, output.find('\n', start) - start);
}

TEST_P(I386Runner, PrintsHowTheProgramRanThenItsOutputAndStatus) {
  const Case& c = GetParam();
  if ((!c.setup.empty() || !c.emulator.empty()) && access(kQemu.c_str(), X_OK) != 0) {
    GTEST_SKIP() << kQemu << " is not installed";
  }
  char program[PATH_MAX];
  ASSERT_NE(realpath(I386_WAITER, program), nullptr);
  const std::string script = replace_all(kScript, "SETUP", replace_all(c.setup, "{dir}", dir_));
  const std::string binfmt_misc = replace_all(c.binfmt_misc, "{dir}", dir_);
  auto child = ChildProcess::start_function([&] {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    execl("/usr/bin/unshare", "unshare", "--user", "--map-root-user", "--mount", "bash", "-c",
          script.c_str(), "bash", SCRIPTS_DIR, program, c.emulator.c_str(), binfmt_misc.c_str(),
          dir_.c_str(), static_cast<char*>(nullptr));
    _exit(77);
  });
  const int code = child->finish(120000);
  const std::string& result = child->output();
  if (code == 77) GTEST_SKIP() << "the kernel gives no binfmt_misc of one's own here";
  ASSERT_EQ(code, 0) << result;

  const std::string marker = "--- output\n";
  const size_t output_at = result.find(marker);
  ASSERT_NE(output_at, std::string::npos) << result;
  const std::string output = result.substr(output_at + marker.size());
  const std::string line = output.substr(0, output.find('\n'));
  const std::string kernel = field(result, "kernel");
  const std::string as_the_kernel_runs_it = kernel == program    ? "natively"
                                            : kernel == "failed" ? kUnknown
                                                                 : handled_by(kernel);
  // Where the build sets no emulator, the line says what the kernel started for the program.
  if (c.emulator.empty()) {
    EXPECT_EQ(line, as_the_kernel_runs_it) << result;
  }
  if (!c.expected.empty()) {
    EXPECT_EQ(line, replace_all(c.expected, "{dir}", dir_)) << result;
  }
  if (line == kUnknown) {
    // The program did not start: nothing of it came through, and its failure did.
    EXPECT_EQ(output, line + "\n") << result;
    EXPECT_NE(field(result, "status"), "0") << result;
  } else {
    EXPECT_EQ(output, line + "\none\ntwo words\n") << result;
    EXPECT_EQ(field(result, "status"), "3") << result;
  }
}

// Named as the script's path reads (scripts/I386Runner...), which `ctest -R scripts` selects.
INSTANTIATE_TEST_SUITE_P(scripts, I386Runner, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
