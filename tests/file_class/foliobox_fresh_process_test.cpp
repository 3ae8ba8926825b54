// RetErro and RetCmd in a fresh process, before anything was sent to TABRELAY: they hand back
// its message area and command text as they stand (blank, empty) instead of ending the run,
// and the library they load serves the requests that follow. Runs build/bin/
// foliobox_application, which reaches FOLIOBOX and TABRELAY only by name, against the server.
#include <gtest/gtest.h>

#include "program_run.h"
#include "sql_shell.h"

namespace {

const char* kTable = "fb_fresh";

class FolioboxFreshProcess : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_EQ(sql_shell(std::string("DROP TABLE IF EXISTS ") + kTable + "; CREATE TABLE " +
                        kTable +
                        " (codigo CHAR(6) NOT NULL, nome CHAR(20) NOT NULL, PRIMARY KEY (codigo))"
                        " CHARACTER SET latin1;"),
              "");
  }
};

TEST_P(FolioboxFreshProcess, RetErroAndRetCmdBeforeAnyRequestHandBackBlankAndEmpty) {
  const std::string mode = GetParam();
  ProgramRun run = run_program(built_program("foliobox_application"), {mode, kTable});
  SCOPED_TRACE(run.output);
  ASSERT_EQ(run.exit_code, 0);
  std::string expected = mode == "after-long-name" ? "ABRE long name 30\n" : "";
  expected +=
      "RetErro rc=0: 1024 spaces\n"
      "RetCmd rc=0: 64000 NULs\n"
      "ABRE table 00\n"
      "WriteRecord 00\n"
      "RetCmd rc=0: INSERT\n"
      "CloseFile 00\n";
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(sql_shell(std::string("SELECT codigo, nome FROM ") + kTable), "000007\tFRESH\n");
}

INSTANTIATE_TEST_SUITE_P(FirstCalls, FolioboxFreshProcess,
                         ::testing::Values("first", "after-long-name"),
                         [](const auto& info) {
                           return std::string(info.param) == "first" ? "AsTheFirstCalls"
                                                                    : "AfterARefusedLongName";
                         });

}  // namespace
