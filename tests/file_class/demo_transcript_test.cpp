// The sample application (build/bin/demo) against the test server: the transcript a newcomer
// sees, step by step, and what it leaves in the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "child_process.h"
#include "program_run.h"
#include "sql_shell.h"
#include "temp_tree.h"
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
      // one found by name: START equal on the alternate key, then READ NEXT
      R"(StartEqualKey key 1 name = BRUNO SOUZA +status 00 +done\n +SQL: SELECT \* FROM[^\n]*WHERE \(`nome`\) = \('BRUNO SOUZA'\)[^\n]*\n +ReadSeq +status 00 +done\n[^\n]*\n +record: 000102 \| BRUNO SOUZA)",
      // rewrite; commit and rollback send nothing and the rewrite stays
      R"(RewriteRecord balance 12000\.00 +status 00 +done\n +SQL: UPDATE)",
      R"(record: 000103 \| CARLA MENDES +\| +12000\.00)",
      R"(Commitall +status 00 +done\n +SQL: \(none sent\))",
      R"(Rollbackall key 0 \(key not read\) +status 00 +done\n +SQL: \(none sent\))",
      R"(ReadRandom key 1 name CARLA MENDES +status 00 +done\n +SQL: SELECT[^\n]*\n +record: 000103 \| CARLA MENDES +\| +12000\.00)",
      // duplicate, lock held by the second process, close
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

// Settings whose MySQL file name is longer than ABRE's 60 characters (or that hold an "@" in
// a field) would have the demo write into another table: a 61-character name, cut at 60,
// names demo_cliente. Such settings are refused before anything is opened or written; the
// trap table stays empty and demo_clientes is not made.
TEST(DemoTranscript, RefusesSettingsWhoseFileNameDoesNotFitIn60Characters) {
  const TestDbSettings& s = test_db_settings();
  const size_t without_database = test_db_file_name("demo_clientes").size() - s.database.size();
  ASSERT_LT(without_database + 9, 61u);
  const std::string database = "fb_long_" + std::string(61 - without_database - 8, 'x');
  ASSERT_EQ(sql_shell("DROP DATABASE IF EXISTS " + database + "; CREATE DATABASE " + database +
                      " CHARACTER SET latin1; CREATE TABLE " + database +
                      ".demo_cliente (codigo CHAR(6) NOT NULL, nome CHAR(30) NOT NULL,"
                      " saldo DECIMAL(9,2) NOT NULL, desde DATE NOT NULL, PRIMARY KEY (codigo),"
                      " KEY idx_nome (nome)) CHARACTER SET latin1;"),
            "");
  TempTree folder;
  int made = 0;
  auto settings = [&](const std::string& db, const std::string& password) {
    std::string name = "settings_" + std::to_string(++made);
    std::string path = folder / name;
    folder.write_file(name,
                      "host=" + s.host + "\nport=" + s.port + "\nuser=" + s.user +
                          "\npassword=" + password + "\ndatabase=" + db + "\n");
    return path;
  };

  const std::string long_settings = settings(database, s.password);
  ProgramRun run = run_program(built_program("demo"), {long_settings});
  SCOPED_TRACE(run.output);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.output.find("settings refused, nothing opened or written: the MySQL file name @" +
                            s.host + "@" + s.port + "@" + s.user + "@****@" + database +
                            "@demo_clientes has 61 characters; FOLIOBOX's file name takes at "
                            "most 60 (host, port, user, password and database together at most "
                            "41)"),
            std::string::npos);
  EXPECT_EQ(run.output.find(s.password), std::string::npos) << "password shown";
  EXPECT_EQ(run.output.find("ABRE"), std::string::npos);
  EXPECT_EQ(sql_shell("SELECT COUNT(*) FROM " + database + ".demo_cliente"), "0\n");
  EXPECT_EQ(sql_shell("SHOW TABLES FROM " + database), "demo_cliente\n");

  // What scripts/demo asks before it makes the table anew: the same answer; one character
  // less fits, and an "@" inside a field is refused whatever the length.
  struct Case {
    std::string settings;
    int exit_code;
  } cases[] = {
      {long_settings, 2},
      {settings(database.substr(1), s.password), 0},
      {settings(s.database, "pass@word"), 2},
  };
  for (const Case& c : cases) {
    ProgramRun check = run_program(built_program("demo"), {"--check-settings", c.settings});
    EXPECT_EQ(check.exit_code, c.exit_code) << c.settings << "\n" << check.output;
  }
  EXPECT_EQ(sql_shell("DROP DATABASE " + database), "");
}

}  // namespace
