// The sample application (build/bin/demo) against the test server: the transcript a newcomer
// sees, step by step, and what it leaves in the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "child_process.h"
#include "sql_shell.h"
#include "test_db.h"

namespace {

std::string demo_program() {
  return program_command(std::string(std::getenv("TEST_BIN_DIR")) + "/demo");
}
std::string settings_file() { return std::getenv("TEST_DB_SETTINGS"); }

TEST(DemoTranscript, ShowsEveryStepWithItsStatusAndStatement) {

  ASSERT_EQ(sql_shell(command_output(demo_program() + " --table-sql")), "");
  std::string out = command_output(demo_program() + " " + settings_file() + " 2>&1; echo exit=$?");
  SCOPED_TRACE(out);
  const char* expected[] = {
      // opened, four customers written
      R"(ABRE "@[^"]*@\*\*\*\*@[^"]*@demo_clientes" +status 00)",
      R"(WriteRecord 000102 +status 00 +done\n +SQL: INSERT)",
      // read by key; one that does not exist
      R"(ReadRandom key 0 code 000102 +status 00 +done\n +SQL: SELECT \* FROM[^\n]*LIMIT 1\n +record: 000102 \| BRUNO SOUZA +\| +-45\.10 \| 2019-11-30)",
      R"(ReadRandom key 0 code 000999 +status 23 +record not found)",
      // by name forwards, by code backwards
      R"(ANA PEREIRA[^\n]*\n[^\n]*ReadSeq[^\n]*\n[^\n]*\n +record: 000102 \| BRUNO[\s\S]*CARLA[\s\S]*DANIEL[^\n]*\n +ReadSeq +status 10)",
      R"(record: 000104[\s\S]*record: 000103[\s\S]*record: 000102[\s\S]*record: 000101[^\n]*\n +ReadPrevious +status 10)",
      // rewrite, duplicate, lock held by the second process, close
      R"(RewriteRecord balance 12000\.00 +status 00 +done\n +SQL: UPDATE)",
      R"(record: 000103 \| CARLA MENDES +\| +12000\.00)",
      R"(WriteRecord 000101 +status 22 +duplicate key)",
      R"(second process \(pid \d+\): ReadRandomLock of customer 000104 -> locked 00)",
      R"(ReadRandomLock key 0 code 000104 +status 9/068 record locked by another user[\s\S]*message: Registro bloqueado)",
      R"(CloseFile +status 00)",
      R"(Done\.\nexit=0)",
  };
  for (const char* pattern : expected)
    EXPECT_TRUE(std::regex_search(out, std::regex(pattern))) << pattern;
  EXPECT_EQ(out.find(test_db_settings().password), std::string::npos) << "password shown";
  EXPECT_EQ(sql_shell("SELECT codigo, saldo FROM demo_clientes ORDER BY codigo"),
            "000101\t2500.00\n000102\t-45.10\n000103\t12000.00\n000104\t0.00\n");
}

}  // namespace
