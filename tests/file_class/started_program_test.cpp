// A program that holds a record lock starts another program through KITBAG's Executar and
// then ends without closing its file, by STOP RUN or killed: the started program inherits no
// descriptor but 0, 1 and 2, so the program's connection, its server session and its record
// lock end with the program, while the started one runs on. Runs build/bin/
// foliobox_application, which reaches FOLIOBOX, TABRELAY and KITBAG only by name, against the
// server; the record is then locked by another user.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "program_run.h"
#include "sql_shell.h"

namespace {

namespace fs = std::filesystem;

const char* kTable = "fb_started";

struct Ending {
  const char* name;
  bool killed;  // else the program ends by STOP RUN
};
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class StartedProgram : public ::testing::TestWithParam<Ending> {
 protected:
  void SetUp() override {
    ASSERT_EQ(sql_shell(std::string("DROP TABLE IF EXISTS ") + kTable + "; CREATE TABLE " +
                        kTable +
                        " (codigo CHAR(6) NOT NULL, nome CHAR(20) NOT NULL, PRIMARY KEY (codigo))"
                        " CHARACTER SET latin1; INSERT INTO " + kTable +
                        " VALUES (\"000001\", \"ANA\");"),
              "");
    listing_ = fs::temp_directory_path() /
               ("started_" + std::to_string(getpid()) + "_" + GetParam().name);
  }
  void TearDown() override {
    if (started_pid_ > 0) kill(started_pid_, SIGKILL);
    fs::remove(listing_);
  }

  // Another user asks for the record's lock, waiting up to `seconds`: "1\n" when it got it
  // (its session then ends, and the lock with it), "0\n" when the wait ran out.
  static std::string take_record_lock(int seconds) {
    return sql_shell("SELECT GET_LOCK(\"" + test_db_settings().database + kTable + "000001\", " +
                     std::to_string(seconds) + ")");
  }

  // The descriptors that the started program found open, once it wrote them (its process id
  // first, kept for the end of the test).
  std::vector<std::string> started_program_descriptors() {
    for (int i = 0; i < 200 && !fs::exists(listing_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(listing_);
    std::vector<std::string> numbers;
    if (!(in >> started_pid_)) return {"no listing"};
    for (std::string n; in >> n;) numbers.push_back(n);
    return numbers;
  }

  fs::path listing_;
  pid_t started_pid_ = 0;
};

TEST_P(StartedProgram, TheRecordLockEndsWithTheProgramThatStartedAnother) {
  const Ending& ending = GetParam();
  auto program = ChildProcess::start_program(
      built_program("foliobox_application"), {},
      {"lock-and-start", kTable, ending.killed ? "wait" : "stop",
       std::string(HOLD_DESCRIPTORS_PROGRAM) + " " + listing_.string() + " 30"});
  const std::string started = "ABRE table 00\nReadRandomLock 00\nExecutar\n";
  ASSERT_TRUE(program->wait_for_output(started, 60000)) << program->output();

  EXPECT_EQ(started_program_descriptors(), (std::vector<std::string>{"0", "1", "2"}));
  if (ending.killed) {
    ASSERT_TRUE(program->wait_for_output("waiting\n", 10000)) << program->output();
    EXPECT_EQ(take_record_lock(0), "0\n") << "the program holds the record";
    program.reset();  // killed
  } else {
    EXPECT_EQ(program->finish(), 0);
    EXPECT_EQ(program->output(), started);
  }
  ASSERT_GT(started_pid_, 0);
  ASSERT_EQ(kill(started_pid_, 0), 0) << "the started program still runs";
  EXPECT_EQ(take_record_lock(3), "1\n") << "the record is still locked";
}

INSTANTIATE_TEST_SUITE_P(Endings, StartedProgram,
                         ::testing::Values(Ending{"StopRun", false}, Ending{"Killed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
