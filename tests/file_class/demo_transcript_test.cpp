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

// TABRELAY connects with the first 30 characters of the host, the user and the database, the
// first 12 of the password and five digits of the port. A longer field would have the demo
// write elsewhere although the whole name fits in 60 characters: a 31-character database
// name reaches the database named by its first 30. Such settings are refused, naming the
// field and its limit, and nothing reaches that database; the same settings with the
// 30-character name run the demo there. (Host and port are left blank, so that the name
// fits: the client then connects through the server's socket, named by MYSQL_UNIX_PORT.)
TEST(DemoTranscript, RefusesAFieldLongerThanTabrelayKeeps) {
  const TestDbSettings& s = test_db_settings();
  const std::string prefix = "fb_prefixo_" + std::string(19, 'x');
  const std::string longer = prefix + "y";
  ASSERT_EQ(prefix.size(), 30u);
  const std::string table_sql = command_output(demo_program() + " --table-sql");
  ASSERT_EQ(sql_shell("DROP DATABASE IF EXISTS " + prefix + "; CREATE DATABASE " + prefix +
                      " CHARACTER SET latin1; DROP USER IF EXISTS fb@localhost;"
                      " CREATE USER fb@localhost; GRANT ALL ON " + prefix +
                      ".* TO fb@localhost; GRANT ALL ON " + longer + ".* TO fb@localhost"),
            "");
  ASSERT_EQ(sql_shell("USE " + prefix + "; " + table_sql), "");
  TempTree folder;
  auto settings = [&](const std::string& host, const std::string& port, const std::string& user,
                      const std::string& password, const std::string& database) {
    const std::string name = "settings_" + database + "_" + std::to_string(password.size()) +
                             "_" + std::to_string(host.size()) + std::to_string(user.size()) +
                             std::to_string(port.size());
    folder.write_file(name, "host=" + host + "\nport=" + port + "\nuser=" + user +
                                "\npassword=" + password + "\ndatabase=" + database + "\n");
    return folder / name;
  };
  setenv("MYSQL_UNIX_PORT", s.socket.c_str(), 1);
  const std::string rows_in_prefix = "SELECT COUNT(*) FROM " + prefix + ".demo_clientes";

  ProgramRun fits = run_program(built_program("demo"), {settings("", "", "fb", "", prefix)});
  EXPECT_EQ(fits.exit_code, 0) << fits.output;
  EXPECT_EQ(sql_shell(rows_in_prefix), "4\n") << "the settings reach the server";
  ASSERT_EQ(sql_shell("USE " + prefix + "; " + table_sql), "");

  ProgramRun refused = run_program(built_program("demo"), {settings("", "", "fb", "", longer)});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.output.find("settings refused, nothing opened or written: the database has "
                                "31 characters; the MySQL file name's database field keeps at "
                                "most 30, and a longer one would connect elsewhere"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(sql_shell(rows_in_prefix), "0\n") << "nothing written into " << prefix;
  unsetenv("MYSQL_UNIX_PORT");

  // What scripts/demo asks before it makes the table anew: each field at its limit fits, one
  // character more is refused by name; the password is never shown.
  struct Case {
    std::string settings, refusal;
  } cases[] = {
      {settings("", "", "fb", "senha1234567", "d"), ""},
      {settings("", "", "fb", "senha1234567x", "d"), "the password has 13 characters"},
      {settings(std::string(30, 'h'), "", "u", "", "d"), ""},
      {settings(std::string(31, 'h'), "", "u", "", "d"), "the host has 31 characters"},
      {settings("h", "", std::string(30, 'u'), "", "d"), ""},
      {settings("h", "", std::string(31, 'u'), "", "d"), "the user has 31 characters"},
      {settings("h", "33060", "u", "", "d"), ""},
      {settings("h", "133060", "u", "", "d"), "the port has 6 characters"},
  };
  for (const Case& c : cases) {
    ProgramRun check = run_program(built_program("demo"), {"--check-settings", c.settings});
    EXPECT_EQ(check.exit_code, c.refusal.empty() ? 0 : 2) << c.settings << "\n" << check.output;
    if (!c.refusal.empty()) {
      EXPECT_NE(check.output.find(c.refusal), std::string::npos) << check.output;
    }
    EXPECT_EQ(check.output.find("senha1234567"), std::string::npos) << "password shown";
  }
  EXPECT_EQ(sql_shell("DROP USER fb@localhost; DROP DATABASE " + prefix), "");
}

// A key given on more than one line: the demo took the last line, scripts/demo (which makes
// the table) the first, so the table was made anew in one database and the customers written
// into another. Such settings are refused, naming the key and never showing a password, before
// anything is opened: with two database lines, neither database gets a row. Each key given
// once is taken; lines whose key differs in case or by blanks name no key the demo reads, as
// for scripts/demo, and are no second line.
TEST(DemoTranscript, RefusesAKeyGivenOnMoreThanOneLine) {
  const TestDbSettings& s = test_db_settings();
  const std::string first = "fb_dupla_a", second = "fb_dupla_b";
  ASSERT_LE(test_db_file_name("demo_clientes").size() - s.database.size() + first.size(), 60u);
  const std::string table_sql = command_output(demo_program() + " --table-sql");
  for (const std::string& db : {first, second})
    ASSERT_EQ(sql_shell("DROP DATABASE IF EXISTS " + db + "; CREATE DATABASE " + db +
                        " CHARACTER SET latin1; USE " + db + "; " + table_sql),
              "");
  TempTree folder;
  const std::string connection =
      "host=" + s.host + "\nport=" + s.port + "\nuser=" + s.user + "\npassword=" + s.password + "\n";
  folder.write_file("two_databases", connection + "database=" + first + "\ndatabase=" + second + "\n");
  ProgramRun run = run_program(built_program("demo"), {folder / "two_databases"});
  EXPECT_EQ(run.exit_code, 2) << run.output;
  EXPECT_NE(run.output.find("settings refused, nothing opened or written: the key database is "
                            "given on more than one line"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("ABRE"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(s.password), std::string::npos) << "password shown";
  for (const std::string& db : {first, second})
    EXPECT_EQ(sql_shell("SELECT COUNT(*) FROM " + db + ".demo_clientes"), "0\n") << db;
  EXPECT_EQ(sql_shell("DROP DATABASE " + first + "; DROP DATABASE " + second), "");

  // What scripts/demo asks before it makes the table anew.
  const std::string once = "host=h\nport=33060\nuser=u\npassword=senha1\ndatabase=d\n";
  struct Case {
    std::string more_lines, repeated;  // the key refused, "" when the settings are taken
  } cases[] = {
      {"", ""},
      {"host=h2\n", "host"},
      {"port=33061\n", "port"},
      {"user=u2\n", "user"},
      {"password=senha2\n", "password"},
      {"database=d2\n", "database"},
      {"database=d\n", "database"},  // the same value again
      {"Database=d2\nDATABASE=d3\n", ""},
      {" database=d2\ndatabase =d3\n\tdatabase=d4\n", ""},
      {"Password=senha2\npassword =senha3\n", ""},
  };
  int made = 0;
  for (const Case& c : cases) {
    const std::string name = "settings_" + std::to_string(++made);
    folder.write_file(name, once + c.more_lines);
    ProgramRun check = run_program(built_program("demo"), {"--check-settings", folder / name});
    SCOPED_TRACE(c.more_lines + check.output);
    EXPECT_EQ(check.exit_code, c.repeated.empty() ? 0 : 2);
    if (!c.repeated.empty()) {
      EXPECT_NE(check.output.find("the key " + c.repeated + " is given on more than one line"),
                std::string::npos);
    }
    EXPECT_EQ(check.output.find("senha"), std::string::npos) << "password shown";
  }
}

}  // namespace
