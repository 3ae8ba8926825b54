// Binding the client library and connecting: "51", refused connections, the registry opened
// with the connection, and the password kept out of every text the handler produces.
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "connection.h"
#include "db_fixture.h"
#include "rts_testing.h"
#include "tabrelay_state.h"

namespace {

using namespace tabrelay;

std::string name_with(const std::string& password, const std::string& port, const std::string& table) {
  const auto& s = test_db_settings();
  return "@" + s.host + "@" + port + "@" + s.user + "@" + password + "@" + s.database + "@" + table;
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

}  // namespace
