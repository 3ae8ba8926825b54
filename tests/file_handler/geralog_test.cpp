// The log writer: line format, the caller's area, the length cap, appending, a folder where
// nothing can be written, and several processes logging at once.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "rts.h"
#include "rts_testing.h"
#include "win32_files.h"
#include "work_folder.h"

namespace {

int32_t geralog(char* text) { return rts::call("GERALOG", text); }

// A text area: the text, its NUL, one more byte, and filler after that.
std::vector<char> area_with(const std::string& text, size_t size = 0) {
  std::vector<char> area(size ? size : text.size() + 8, '#');
  std::copy(text.begin(), text.end(), area.begin());
  area[text.size()] = '\0';
  return area;
}

class Geralog : public ::testing::Test {
 protected:
  void SetUp() override { rts_test_set_clock("20130305140759"); }
  void TearDown() override { rts_test_set_clock(nullptr); }
  WorkFolder folder;
};

TEST_F(Geralog, FirstLineCreatesTheFileWithPrefixTextAndLineEnd) {
  auto area = area_with("Registro");
  EXPECT_EQ(geralog(area.data()), 0);
  EXPECT_EQ(folder.read(), "05/03/2013 14 07 Registro\r\n");
  // CR over the NUL, LF after it, the rest of the area untouched.
  EXPECT_EQ(std::string(area.data(), 11), "Registro\r\n#");
}

TEST_F(Geralog, EmptyTextGivesPrefixAndLineEnd) {
  char area[4] = {'\0', 'x', 'y', 'z'};
  geralog(area);
  EXPECT_EQ(folder.read(), "05/03/2013 14 07 \r\n");
  EXPECT_EQ(folder.read().size(), 19u);
  EXPECT_EQ(std::string(area, 4), "\r\nyz");
}

TEST_F(Geralog, TextWithoutNulIsCutAt63997Characters) {
  std::vector<char> area(64000, 'a');
  geralog(area.data());
  const std::string log = folder.read();
  ASSERT_EQ(log.size(), 17u + 63997u + 2u);
  EXPECT_EQ(log.substr(17, 63997), std::string(63997, 'a'));
  EXPECT_EQ(log.substr(17 + 63997), "\r\n");
  EXPECT_EQ(area[63997], '\r');  // position 63998
  EXPECT_EQ(area[63998], '\n');  // position 63999
  EXPECT_EQ(area[63999], 'a');
}

TEST_F(Geralog, AppendsAfterWhatTheFileHolds) {
  {
    std::ofstream out(folder.path() / "LogTosk.Log", std::ios::binary);
    out << "old contents without line end";
  }
  auto first = area_with("um");
  auto second = area_with("dois");
  geralog(first.data());
  geralog(second.data());
  EXPECT_EQ(folder.read(),
            "old contents without line end05/03/2013 14 07 um\r\n05/03/2013 14 07 dois\r\n");
}

TEST(GeralogFolder, NothingIsWrittenWhereNoFileCanBeMade) {
  // The current folder is removed while the process stays in it: no file can be created.
  WorkFolder folder;
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  std::filesystem::remove(folder.path() / "gone");
  auto area = area_with("perdida");
  EXPECT_EQ(geralog(area.data()), 0);
  EXPECT_EQ(std::string(area.data(), 9), "perdida\r\n");
  std::filesystem::current_path(folder.path());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "LogTosk.Log"));
}

TEST(GeralogFolder, NothingIsWrittenWhenTheNameIsTakenByAFolder) {
  WorkFolder folder;
  std::filesystem::create_directory("LogTosk.Log");
  auto area = area_with("perdida");
  EXPECT_EQ(geralog(area.data()), 0);
  EXPECT_EQ(std::string(area.data(), 9), "perdida\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "LogTosk.Log"));
}

// The log name taken by something other than a regular file: the line is lost and the call
// returns at once (in a child, so that a call that hangs fails the row instead of the test
// program); a symbolic link to a file is followed and appended to.
struct LogNameCase {
  const char* name;
  void (*make)(const std::filesystem::path& log);
  std::string target_after;  // what "target" holds afterwards; empty: no such file
};

TEST(GeralogFolder, ALogThatIsNotARegularFileNeverHoldsTheCallUp) {
  namespace fs = std::filesystem;
  const LogNameCase cases[] = {
      {"FIFO without a reader", [](const fs::path& log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); },
       ""},
      {"folder", [](const fs::path& log) { fs::create_directory(log); }, ""},
      {"symbolic link to a file",
       [](const fs::path& log) {
         std::ofstream(log.parent_path() / "target", std::ios::binary) << "old\r\n";
         fs::create_symlink("target", log);
       },
       "old\r\n05/03/2013 14 07 linha\r\n"},
  };
  for (const LogNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder folder;
    c.make(folder.path() / "LogTosk.Log");
    auto child = ChildProcess::start_function([] {
      rts_test_set_clock("20130305140759");
      auto area = area_with("linha");
      std::printf("%d %.7s", geralog(area.data()), area.data());
    });
    EXPECT_EQ(child->finish(5000), 0) << "not answered";
    EXPECT_EQ(child->output(), "0 linha\r\n");
    EXPECT_EQ(folder.read("target"), c.target_after);
  }
}

TEST(GeralogProcesses, WaitsWhileAnotherProcessHoldsTheFileThenWrites) {
  WorkFolder folder;
  auto child = ChildProcess::start_function([] {
    char go[8];
    if (!std::fgets(go, sizeof go, stdin)) return;
    auto area = area_with("esperou");
    geralog(area.data());
    std::fputs("done\n", stdout);
    std::fflush(stdout);
  });
  // This process holds the log without sharing before the child starts logging.
  HANDLE held = CreateFileA("LogTosk.Log", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  child->write_input("go\n");
  EXPECT_TRUE(child->quiet_and_running_for(300));
  EXPECT_EQ(folder.read(), "");
  CloseHandle(held);
  EXPECT_TRUE(child->wait_for_output("done", 10000));
  EXPECT_EQ(child->finish(), 0);
  const std::string log = folder.read();
  ASSERT_EQ(log.size(), 17u + 7u + 2u) << log;
  EXPECT_EQ(log.substr(17), "esperou\r\n");
}

TEST(GeralogProcesses, TwoProcessesLoggingAtOnceNeitherMixNorLoseLines) {
  WorkFolder folder;
  constexpr int kLines = 400;
  std::vector<pid_t> children;
  for (char who : {'A', 'B'}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0; i < kLines; ++i) {
        // Long lines make a torn or interleaved write visible.
        std::string text = std::string(1, who) + std::to_string(i) + ":" + std::string(3000, who);
        auto area = area_with(text);
        geralog(area.data());
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::istringstream log(folder.read());
  std::set<std::string> seen;
  std::string line;
  int count = 0;
  while (std::getline(log, line)) {
    ++count;
    ASSERT_GE(line.size(), 17u + 2u);
    ASSERT_EQ(line.back(), '\r');
    const std::string text = line.substr(17, line.size() - 18);
    const char who = text[0];
    const size_t colon = text.find(':');
    ASSERT_NE(colon, std::string::npos);
    EXPECT_EQ(text.substr(colon + 1), std::string(3000, who)) << "mixed line " << count;
    seen.insert(text.substr(0, colon));
  }
  EXPECT_EQ(count, 2 * kLines);
  EXPECT_EQ(seen.size(), 2u * kLines);
}

// While another process holds the log, the waiting writer retries without limit but pauses
// between attempts: it uses little processor time however long the holder keeps the file.
TEST(GeralogProcesses, WaitingForTheHolderUsesLittleProcessorTime) {
  WorkFolder folder;
  auto child = ChildProcess::start_function([] {
    char go[8];
    if (!std::fgets(go, sizeof go, stdin)) return;
    timespec before{}, after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    auto area = area_with("esperou");
    geralog(area.data());
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const long used_ms = (after.tv_sec - before.tv_sec) * 1000 +
                         (after.tv_nsec - before.tv_nsec) / 1000000;
    std::printf("done %ld\n", used_ms);
    std::fflush(stdout);
  });
  HANDLE held = CreateFileA("LogTosk.Log", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  child->write_input("go\n");
  constexpr int kHeldMs = 1500;
  EXPECT_TRUE(child->quiet_and_running_for(kHeldMs));
  CloseHandle(held);
  EXPECT_TRUE(child->wait_for_output("\n", 10000));
  EXPECT_EQ(child->finish(), 0);
  long used_ms = -1;
  ASSERT_EQ(std::sscanf(child->output().c_str(), "done %ld", &used_ms), 1) << child->output();
  EXPECT_LT(used_ms, kHeldMs / 5) << "processor time while waiting " << kHeldMs << " ms";
  EXPECT_EQ(folder.read().substr(17), "esperou\r\n");
}

}  // namespace
