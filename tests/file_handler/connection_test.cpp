// Binding the client library and connecting: "51", refused connections, the registry opened
// with the connection, and the password kept out of every text the handler produces.
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "connection.h"
#include "db_fixture.h"
#include "rts_testing.h"
#include "tabrelay_state.h"

namespace {

using namespace tabrelay;

// The MySQL file name of a table of the test database, each field of which a test may change.
struct NameFields {
  std::string host, port, user, password, database, table;
  explicit NameFields(std::string t)
      : host(test_db_settings().host), port(test_db_settings().port), user(test_db_settings().user),
        password(test_db_settings().password), database(test_db_settings().database),
        table(std::move(t)) {}
  std::string name() const {
    return "@" + host + "@" + port + "@" + user + "@" + password + "@" + database + "@" + table;
  }
};

std::string name_with(const std::string& password, const std::string& port, const std::string& table) {
  NameFields f(table);
  f.password = password;
  f.port = port;
  return f.name();
}

TEST(Binding, MissingClientLibraryGives51UntilItCanBeLoaded) {
  WorkFolder folder;
  rts_test_set_library("libmysql", "/nonexistent/libmysqlclient_missing.so");
  TabrelayFile file(test_db_file_name("qualquer"), 2);
  file.open(0x00);
  EXPECT_EQ(file.status(), "51");
  EXPECT_EQ(tabrelay_message(), "Erro carregando (LIBMYSQL)");
  EXPECT_EQ(file.fcd().ownership(), kOwnershipMark);
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  EXPECT_EQ(state().binding_passed, ' ');
  file.open(0x00);
  EXPECT_EQ(file.status(), "51");
  file.call(0xF5);
  EXPECT_EQ(file.status(), "47");

  // Once the library is there, the next OPEN binds and connects.
  rts_test_set_library("libmysql", nullptr);
  SqlSession sql;
  sql.exec("DROP TABLE IF EXISTS qualquer");
  sql.exec("CREATE TABLE qualquer (x CHAR(2))");
  file.open(0x00);
  EXPECT_EQ(file.status(), "00") << tabrelay_message();
  EXPECT_EQ(state().binding_passed, '1');
}

TEST_F(DbTest, WrongPasswordGives9_027AndLogsTheClientsTextWithoutThePassword) {
  const std::string wrong = "Errada9Senha";
  TabrelayFile file(name_with(wrong, test_db_settings().port, "t"), 2);
  file.open(0x02);
  EXPECT_EQ(file.status(), extended(27));
  EXPECT_EQ(tabrelay_message(), "Device not available");
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  EXPECT_EQ(state().binding_passed, ' ');
  const std::string log = folder.read();
  EXPECT_NE(log.find("Access denied for user '" + test_db_settings().user + "'"), std::string::npos);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  EXPECT_EQ(log.find(wrong), std::string::npos);
  EXPECT_EQ(std::string(state().message, kMessageWidth).find(wrong), std::string::npos);
  EXPECT_EQ(std::string(state().command, kCommandWidth).find(wrong), std::string::npos);
  EXPECT_EQ(std::string(state().name.password, 12), std::string(12, ' '));

  // The next OPEN tries again, with the right name.
  create_table("depois", "x CHAR(2)");
  TabrelayFile right(test_db_file_name("depois"), 2);
  right.open(0x02);
  EXPECT_EQ(right.status(), "00") << tabrelay_message();
}

TEST_F(DbTest, ClosedPortGives9_027AndOneLogLine) {
  TabrelayFile file(name_with(test_db_settings().password, "1", "t"), 2);
  file.open(0x02);
  EXPECT_EQ(file.status(), extended(27));
  EXPECT_EQ(tabrelay_message(), "Device not available");
  const std::string log = folder.read();
  EXPECT_NE(log.find("Can't connect"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  EXPECT_EQ(log.find(test_db_settings().password), std::string::npos);
}

TEST_F(DbTest, RefusedConnectsGiveBackTheClientsMemory) {
  // The client library keeps memory for the connection object after a refused connect;
  // each new attempt closes what the last one left before it sets the object up again.
  TabrelayFile file(name_with(test_db_settings().password, "1", "t"), 2);
  rts::call("ConectaDB", file.fcd_bytes);
  ASSERT_EQ(state().status, status::kNoConnection);
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 200; ++i) rts::call("ConectaDB", file.fcd_bytes);
  EXPECT_LT(mallinfo2().uordblks - before, 16384u);  // about 360 bytes a try when kept
}

TEST_F(DbTest, ConectaDBLeavesNulsInTheMessageAreaAfterConnecting) {
  TabrelayFile file(test_db_file_name("t"), 2);
  set_status(status::kNotFound);
  rts::call("ConectaDB", file.fcd_bytes);
  EXPECT_EQ(state().status, status::kOk);
  EXPECT_EQ(std::string(state().message, kMessageWidth), std::string(kMessageWidth, '\0'));
  EXPECT_TRUE(connection_open());
  // The FCD is not written.
  EXPECT_EQ(file.status(), std::string(2, '\0'));
  EXPECT_EQ(std::string(state().name.password, 12), std::string(12, ' '));
}

TEST_F(DbTest, ConectaDBWithAnOpenFcdDoesNothing) {
  TabrelayFile file(test_db_file_name("t"), 2);
  unsigned char fake_block[PerTableBlock::kSize] = {};
  file.fcd().set_file_handle(fake_block);
  set_status(status::kNotFound);
  rts::call("CONECTADB", file.fcd_bytes);
  EXPECT_EQ(state().status, status::kOk);
  EXPECT_FALSE(connection_open());
}

TEST_F(DbTest, OpenOfAnOpenFcdBeforeAnyConnectionLeavesTheNextOpenToConnect) {
  create_table("ainda_nao", "x CHAR(2)");
  TabrelayFile stale(test_db_file_name("ainda_nao"), 2);
  unsigned char fake_block[PerTableBlock::kSize] = {};
  stale.fcd().set_file_handle(fake_block);
  stale.open(0x02);
  EXPECT_EQ(stale.status(), "00");
  EXPECT_EQ(tabrelay_message(), "Arquivo j\xE1 aberto");
  EXPECT_FALSE(connection_open());
  EXPECT_EQ(state().binding_passed, ' ');

  TabrelayFile file(test_db_file_name("ainda_nao"), 2);
  file.open(0x02);
  EXPECT_EQ(file.status(), "00") << tabrelay_message();
  EXPECT_EQ(state().binding_passed, '1');
}

TEST_F(DbTest, RegistryFailureLeavesTheFlagAndTheNextOpenConnectsAnew) {
  create_table("registro", "x CHAR(2)");
  TabrelayFile file(test_db_file_name("registro"), 2);
  auto connections = [&] {
    return std::stoi(*sql.value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '" +
                                test_db_settings().user + "'"));
  };
  const int before = connections();
  rts_test_fail_vfile_open("14");
  file.open(0x02);
  rts_test_fail_vfile_open(nullptr);
  EXPECT_EQ(file.status(), "92");
  EXPECT_EQ(tabrelay_message(), std::string("Backing-file failure: too many files") + '\0');
  EXPECT_EQ(state().binding_passed, ' ');
  EXPECT_EQ(file.fcd().file_handle(), nullptr);
  EXPECT_EQ(connections(), before + 1);

  file.open(0x02);
  EXPECT_EQ(file.status(), "00") << tabrelay_message();
  EXPECT_EQ(state().binding_passed, '1');
  // The first connection was closed before the second was made.
  EXPECT_EQ(connections(), before + 1);
}

TEST_F(DbTest, PasswordAppearsInNoStatementMessageLogOrCommandText) {
  const std::string& password = test_db_settings().password;
  create_table("senha", "x CHAR(2), PRIMARY KEY (x)");
  ASSERT_TRUE(sql.exec("TRUNCATE TABLE mysql.general_log"));
  ASSERT_TRUE(sql.exec("SET GLOBAL log_output = 'TABLE', GLOBAL general_log = 'ON'"));
  TabrelayFile file(test_db_file_name("senha"), 2);
  file.open(0x02);
  ASSERT_EQ(file.status(), "00");
  char bad[] = "SELEC broken";
  MYSQL_RES* result = nullptr;
  rts::call("MysqlQuery", bad, &result);
  std::vector<char> area(64000);
  rts::call("SalvaCmd", area.data());
  const std::string texts[] = {folder.read(), std::string(state().message, kMessageWidth),
                               std::string(state().command, kCommandWidth),
                               std::string(area.begin(), area.end())};
  for (const std::string& t : texts) EXPECT_EQ(t.find(password), std::string::npos);
  EXPECT_EQ(std::string(state().name.password, 12), std::string(12, ' '));
  // Nor did anything the server received (its general log holds every command).
  sql.exec("SET GLOBAL general_log = 'OFF'");
  auto logged = sql.rows("SELECT CONVERT(argument USING latin1) FROM mysql.general_log");
  EXPECT_GT(logged.size(), 3u);
  for (const auto& row : logged) EXPECT_EQ(row[0].find(password), std::string::npos) << row[0];
}

// A server that accepts the connection (the kernel completes it from the listen queue) but
// never says a word: OPEN gives up after the connect timeout with 9/027, as for a refused
// connection, instead of waiting for ever.
TEST_F(DbTest, SilentServerGives9_027WithinTheConnectTimeout) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  TabrelayFile file(name_with(test_db_settings().password, std::to_string(ntohs(address.sin_port)),
                              "t"),
                    2);
  const auto start = std::chrono::steady_clock::now();
  file.open(0x02);
  const auto waited = std::chrono::steady_clock::now() - start;
  close(listener);
  EXPECT_EQ(file.status(), extended(27));
  EXPECT_EQ(tabrelay_message(), "Device not available");
  EXPECT_GE(waited, std::chrono::seconds(kConnectTimeoutSeconds) - std::chrono::seconds(1));
  EXPECT_LT(waited, std::chrono::seconds(kConnectTimeoutSeconds + 5));
  EXPECT_EQ(state().binding_passed, ' ');
}

// Names that TABRELAY would cut into another name: a field longer than what is kept of it
// fails the first OPEN before anything is sent (no connection is made, nothing is logged),
// and nothing reaches the table the cut name would give. A table name that fits exactly,
// followed by spaces in the FCD's name, opens its own table as before.
struct CutName {
  const char* what;
  void (*change)(NameFields&);
  std::string status, message;
};

void PrintTo(const CutName& c, std::ostream* os) { *os << c.what; }

const std::string kTable60(60, 't'), kTable64(64, 't');
const std::string kDatabase30 = "base_de_nome_com_trinta_letras";

class NameCutIntoAnother : public DbTest, public ::testing::WithParamInterface<CutName> {
 protected:
  void SetUp() override {
    create_table(kTable60, "x CHAR(2) NOT NULL PRIMARY KEY");
    create_table(kTable64, "x CHAR(2) NOT NULL PRIMARY KEY");
    ASSERT_TRUE(sql.exec("CREATE DATABASE IF NOT EXISTS " + kDatabase30));
    ASSERT_TRUE(sql.exec("DROP TABLE IF EXISTS " + kDatabase30 + "." + kTable60));
    ASSERT_TRUE(sql.exec("CREATE TABLE " + kDatabase30 + "." + kTable60 + " (x CHAR(2))"));
  }
  void TearDown() override { sql.exec("DROP DATABASE IF EXISTS " + kDatabase30); }
  std::string rows_of(const std::string& table) {
    return sql.value("SELECT IFNULL(GROUP_CONCAT(x), '') FROM " + table).value_or("?");
  }
};

TEST_P(NameCutIntoAnother, FailsTheOpenBeforeAnythingIsSent) {
  const CutName& c = GetParam();
  ASSERT_EQ(kDatabase30.size(), 30u);
  NameFields fields(kTable60);
  c.change(fields);
  TabrelayFile file(fields.name(), 2);
  file.open(0x02);
  EXPECT_EQ(file.status(), c.status) << c.what;
  EXPECT_EQ(tabrelay_message(), c.message) << c.what;
  std::copy_n("ab", 2, file.record.begin());
  file.call(0xF3);
  if (c.status == "00") {
    EXPECT_EQ(file.status(), "00") << c.what << ": " << tabrelay_message();
    EXPECT_EQ(rows_of(kTable60), "ab") << c.what;
  } else {
    EXPECT_EQ(file.status(), "47") << c.what;
    EXPECT_FALSE(connection_open()) << c.what;
    EXPECT_EQ(folder.read(), "") << c.what;
    EXPECT_EQ(rows_of(kTable60), "") << c.what;
  }
  EXPECT_EQ(rows_of(kTable64), "") << c.what;
  EXPECT_EQ(rows_of(kDatabase30 + "." + kTable60), "") << c.what;
}

const std::string kNoDefinitionMessage = "N\xE3o encontrou difini\xE7\xE3o da tabela e seu campos.";

INSTANTIATE_TEST_SUITE_P(
    Cases, NameCutIntoAnother,
    ::testing::Values(
        CutName{"a 64-character table name beside its 60-character prefix",
                [](NameFields& f) { f.table = kTable64; }, extended(4), kNoDefinitionMessage},
        CutName{"a 31-character database name whose first 30 name a database",
                [](NameFields& f) { f.database = kDatabase30 + "x"; }, extended(27),
                "Device not available"},
        CutName{"a 13-character password whose first 12 are the password",
                [](NameFields& f) { f.password += "x"; }, extended(27), "Device not available"},
        CutName{"a port of six digits", [](NameFields& f) { f.port = "1" + f.port; },
                extended(27), "Device not available"},
        CutName{"a 60-character table name, then spaces",
                [](NameFields& f) { f.table += "    "; }, "00", ""}));

// One process works with one database of one server at a time: while a file is open, an OPEN
// whose host, port, user or database differs from the connection's fails before anything is
// sent. The password is not compared (it is not kept after connecting).
struct OtherField {
  const char* what;
  void (*change)(NameFields&);
  std::string status;
};

void PrintTo(const OtherField& c, std::ostream* os) { *os << c.what; }

class SecondNameWhileConnected : public DbTest, public ::testing::WithParamInterface<OtherField> {};

TEST_P(SecondNameWhileConnected, OpensOnlyWithTheConnectionsFields) {
  const OtherField& c = GetParam();
  create_table("conectada", "x CHAR(2)");
  TabrelayFile first(test_db_file_name("conectada"), 2);
  first.open(0x02);
  ASSERT_EQ(first.status(), "00") << tabrelay_message();
  const std::string command = tabrelay_command();
  const unsigned long session = state().mysql.thread_id(&state().connection);
  NameFields fields("conectada");
  c.change(fields);
  TabrelayFile second(fields.name(), 2);
  second.open(0x02);
  EXPECT_EQ(second.status(), c.status) << c.what;
  if (c.status != "00") {
    EXPECT_EQ(tabrelay_message(), "Device not available") << c.what;
    EXPECT_EQ(second.fcd().file_handle(), nullptr) << c.what;
    EXPECT_EQ(tabrelay_command(), command) << c.what;
  }
  EXPECT_EQ(state().mysql.thread_id(&state().connection), session) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondNameWhileConnected,
    ::testing::Values(
        OtherField{"another host", [](NameFields& f) { f.host = "localhost"; }, extended(27)},
        OtherField{"another port", [](NameFields& f) { f.port = "1"; }, extended(27)},
        OtherField{"another user", [](NameFields& f) { f.user = "ninguem"; }, extended(27)},
        OtherField{"another database", [](NameFields& f) { f.database = "outra"; }, extended(27)},
        OtherField{"another password", [](NameFields& f) { f.password = "errada"; }, "00"},
        OtherField{"the port with a leading zero",
                   [](NameFields& f) { f.port = "0" + f.port; }, "00"},
        OtherField{"the same fields, trailing spaces after the table",
                   [](NameFields& f) { f.table += "  "; }, "00"}));

// Two databases of one server, each with a table of the same name: the file of the second
// opens only once the first database's last file is closed, and each row lands in its own
// file's database.
TEST_F(DbTest, AnotherDatabaseOpensAfterTheLastCloseAndWritesToItsOwnTable) {
  const std::string other = test_db_settings().database + "_outra";
  ASSERT_TRUE(sql.exec("DROP DATABASE IF EXISTS " + other));
  ASSERT_TRUE(sql.exec("CREATE DATABASE " + other));
  ASSERT_TRUE(sql.exec("CREATE TABLE " + other + ".co (x CHAR(2) NOT NULL PRIMARY KEY)"));
  create_table("co", "x CHAR(2) NOT NULL PRIMARY KEY");
  auto rows = [&](const std::string& table) {
    return sql.value("SELECT IFNULL(GROUP_CONCAT(x ORDER BY x), '') FROM " + table).value_or("?");
  };
  auto write = [](TabrelayFile& f, const char* key) {
    std::copy_n(key, 2, f.record.begin());
    f.call(0xF3);
    return f.status();
  };
  TabrelayFile first(test_db_file_name("co"), 2);
  first.open(0x02);
  ASSERT_EQ(first.status(), "00") << tabrelay_message();
  NameFields fields("co");
  fields.database = other;
  TabrelayFile second(fields.name(), 2);
  second.open(0x02);
  EXPECT_EQ(second.status(), extended(27));
  EXPECT_EQ(tabrelay_message(), "Device not available");
  EXPECT_EQ(write(second, "b1"), "47");
  EXPECT_EQ(rows("co"), "");
  EXPECT_EQ(rows(other + ".co"), "");

  EXPECT_EQ(write(first, "a1"), "00") << tabrelay_message();
  first.close();
  ASSERT_EQ(first.status(), "00");
  EXPECT_FALSE(connection_open());
  second.open(0x02);
  EXPECT_EQ(second.status(), "00") << tabrelay_message();
  EXPECT_EQ(write(second, "b2"), "00") << tabrelay_message();
  EXPECT_EQ(rows("co"), "a1");
  EXPECT_EQ(rows(other + ".co"), "b2");
  second.close();
  sql.exec("DROP DATABASE " + other);
}

// A first OPEN that fails after connecting leaves the connection with no file open. It ties
// the process to nothing: the next OPEN of another database, or as another user, connects with
// its own fields as after the last CLOSE, and works in its own database as its own user.
struct FailedFirstOpen {
  const char* what;
  const char* table;
  size_t record_length;
  std::string status;
};

void PrintTo(const FailedFirstOpen& c, std::ostream* os) { *os << c.what; }

class AfterAFailedFirstOpen : public DbTest,
                              public ::testing::WithParamInterface<FailedFirstOpen> {
 protected:
  const std::string other_db = test_db_settings().database + "_apos_falha";
  const std::string accounts = "'so_grava'@'127.0.0.1', 'so_grava'@'localhost'";
  void SetUp() override {
    create_table("apos_falha", "x CHAR(2) NOT NULL PRIMARY KEY");
    create_table("apos_falha_oculta", "x CHAR(2) NOT NULL PRIMARY KEY, s CHAR(1) INVISIBLE");
    ASSERT_TRUE(sql.exec("DROP DATABASE IF EXISTS " + other_db));
    ASSERT_TRUE(sql.exec("CREATE DATABASE " + other_db));
    ASSERT_TRUE(sql.exec("CREATE TABLE " + other_db + ".apos_falha (x CHAR(2) NOT NULL PRIMARY KEY)"));
    sql.exec("DROP USER IF EXISTS " + accounts);
    for (const char* host : {"127.0.0.1", "localhost"}) {
      const std::string account = std::string("'so_grava'@'") + host + "'";
      ASSERT_TRUE(sql.exec("CREATE USER " + account + " IDENTIFIED BY 'senha'"));
      ASSERT_TRUE(sql.exec("GRANT INSERT ON `" + test_db_settings().database +
                           "`.apos_falha TO " + account));
    }
  }
  void TearDown() override {
    sql.exec("DROP DATABASE IF EXISTS " + other_db);
    sql.exec("DROP USER IF EXISTS " + accounts);
  }
  // The first OPEN, in the test database as the test's user, fails as the case says.
  void fail_first_open() {
    const FailedFirstOpen& c = GetParam();
    TabrelayFile first(NameFields(c.table).name(), c.record_length);
    first.open(0x02);
    ASSERT_EQ(first.status(), c.status) << tabrelay_message();
    ASSERT_EQ(state().open_file_count, 0);
  }
  std::string rows(const std::string& table) {
    return sql.value("SELECT IFNULL(GROUP_CONCAT(x ORDER BY x), '') FROM " + table).value_or("?");
  }
  static std::string current_user() {
    const std::string user = tabrelay_value("SELECT CURRENT_USER()");
    return user.substr(0, user.find('@'));
  }
  static std::string write(TabrelayFile& f, const char* key) {
    std::copy_n(key, 2, f.record.begin());
    f.call(0xF3);
    return f.status();
  }
};

TEST_P(AfterAFailedFirstOpen, AnotherDatabaseOrUserConnectsWithItsOwnFields) {
  fail_first_open();
  const std::string logged = folder.read();
  NameFields in_other_db("apos_falha");
  in_other_db.database = other_db;
  TabrelayFile second(in_other_db.name(), 2);
  second.open(0x02);
  ASSERT_EQ(second.status(), "00") << tabrelay_message();
  EXPECT_EQ(folder.read(), logged) << "the OPEN that connects anew logs nothing";
  EXPECT_EQ(write(second, "b1"), "00") << tabrelay_message();
  EXPECT_EQ(rows(other_db + ".apos_falha"), "b1");
  EXPECT_EQ(rows("apos_falha"), "");
  second.close();

  fail_first_open();
  NameFields as_other_user("apos_falha");
  as_other_user.user = "so_grava";
  as_other_user.password = "senha";
  TabrelayFile third(as_other_user.name(), 2);
  third.open(0x01);
  ASSERT_EQ(third.status(), "00") << tabrelay_message();
  EXPECT_EQ(current_user(), "so_grava");
  EXPECT_EQ(write(third, "c1"), "00") << tabrelay_message();
  EXPECT_EQ(rows("apos_falha"), "c1");
  EXPECT_EQ(rows(other_db + ".apos_falha"), "b1");
  third.close();
  EXPECT_FALSE(connection_open());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AfterAFailedFirstOpen,
    ::testing::Values(FailedFirstOpen{"a missing table", "nao_existe_apos_falha", 2, extended(4)},
                      FailedFirstOpen{"a record length other than the table's", "apos_falha", 3,
                                      "39"},
                      FailedFirstOpen{"a table with an invisible column", "apos_falha_oculta", 3,
                                      "95"}));

}  // namespace
