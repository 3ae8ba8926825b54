// The session's SQL mode: TABRELAY adds STRICT_ALL_TABLES to the server's modes on every
// connection and on every connection the client makes again, so that a WRITE the server
// would store as something else fails with 9/200; what the server's own modes allow stays
// allowed. The tests set the global mode of a private server of their own (tests running
// beside them on the shared server keep theirs) and put it back afterwards.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "bytes.h"
#include "db_fixture.h"
#include "packed.h"
#include "private_server.h"
#include "tabrelay_state.h"

namespace {

using namespace tabrelay;

// t: k CHAR(2) key, n TINYINT(3) UNSIGNED (2 bytes big-endian), d DATE (packed yyyymmdd).
constexpr size_t kRecordLength = 9;

class StrictSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_folder_ = std::make_unique<WorkFolder>();
    server_ = std::make_unique<PrivateServer>(*server_folder_);
  }
  static void TearDownTestSuite() {
    server_.reset();
    server_folder_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(server_->started());
    ASSERT_TRUE(server_->exec("DROP TABLE IF EXISTS t; CREATE TABLE t (k CHAR(2) NOT NULL "
                              "PRIMARY KEY, n TINYINT(3) UNSIGNED NOT NULL, d DATE NOT NULL)"));
    global_mode_ = server_->value("SELECT @@GLOBAL.sql_mode");
  }
  void TearDown() override {
    server_->exec("SET GLOBAL sql_mode = '" + global_mode_ + "'");
  }

  // The server's global mode for the connections made from now on.
  void set_global_mode(const std::string& mode) {
    ASSERT_TRUE(server_->exec("SET GLOBAL sql_mode = '" + mode + "'"));
  }
  void open() {
    file.open(0x02);
    ASSERT_EQ(file.status(), "00") << tabrelay_message();
  }
  // WRITE of the record k, n, d (d as yyyymmdd).
  std::string write(const std::string& k, uint16_t n, uint32_t date) {
    std::copy(k.begin(), k.end(), file.record.begin());
    bytes::put_be16(file.record.data() + 2, n);
    packed::put(file.record.data() + 4, 8, date, false);
    file.call(0xF3);
    return file.status();
  }
  // The row of key k as "n d", empty when there is none.
  std::string row(const std::string& k) {
    return server_->value("SELECT CONCAT(n, ' ', d) FROM t WHERE k = '" + k + "'");
  }
  std::string session_mode() {
    char statement[] = "SELECT @@SESSION.sql_mode";
    MYSQL_RES* result = nullptr;
    rts::call("MysqlQuery", statement, &result);
    if (!result) return "<no result>";
    MYSQL_ROW r = state().mysql.fetch_row(result);
    std::string mode = r && r[0] ? r[0] : "<none>";
    state().mysql.free_result(result);
    return mode;
  }

  static inline std::unique_ptr<WorkFolder> server_folder_;
  static inline std::unique_ptr<PrivateServer> server_;
  std::string global_mode_;
  WorkFolder folder;
  TabrelayFile file{server_->file_name("t"), kRecordLength};
};

struct RefusedWrite {
  const char* what;
  const char* key;
  uint16_t n;
  uint32_t date;
  const char* server_text;  // the start of the server's message
};

// Under the permissive mode '' the server would store 255 and 0000-00-00 and answer "00".
TEST_F(StrictSession, WritesTheServerWouldChangeFailWith9_200AndStoreNothing) {
  set_global_mode("");
  open();
  EXPECT_EQ(session_mode(), "STRICT_ALL_TABLES");
  const RefusedWrite cases[] = {
      {"300 into TINYINT(3) UNSIGNED", "a1", 300, 20240115, "Out of range value for column 'n'"},
      {"the date 2024-02-31", "a2", 1, 20240231, "Incorrect date value: '2024-02-31'"},
  };
  for (const RefusedWrite& c : cases) {
    const size_t log_before = folder.read().size();
    EXPECT_EQ(write(c.key, c.n, c.date), extended(200)) << c.what;
    EXPECT_EQ(tabrelay_message().rfind(c.server_text, 0), 0u) << c.what << ": " << tabrelay_message();
    EXPECT_EQ(row(c.key), "") << c.what;
    // Logged like every failed statement: the server's text, then the statement.
    const std::string logged = folder.read().substr(log_before);
    EXPECT_NE(logged.find(tabrelay_message() + "\r\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("INSERT INTO `t`"), std::string::npos) << logged;
  }
  // Values that fit are written as they are.
  EXPECT_EQ(write("a3", 255, 20240229), "00") << tabrelay_message();
  EXPECT_EQ(row("a3"), "255 2024-02-29");
}

// TABRELAY makes a new session for a killed one; the new session is strict too.
TEST_F(StrictSession, ConnectionMadeAgainIsStrictToo) {
  set_global_mode("");
  open();
  const unsigned long before = state().mysql.thread_id(&state().connection);
  ASSERT_TRUE(server_->exec("KILL " + std::to_string(before)));
  EXPECT_EQ(write("b1", 300, 20240115), extended(200));
  EXPECT_EQ(tabrelay_message().rfind("Out of range value for column 'n'", 0), 0u)
      << tabrelay_message();
  EXPECT_NE(state().mysql.thread_id(&state().connection), before);
  EXPECT_EQ(row("b1"), "");
  EXPECT_EQ(session_mode(), "STRICT_ALL_TABLES");
}

// ALLOW_INVALID_DATES without NO_ZERO_DATE: an impossible date and the zero date are the
// server's own choice and are stored as written.
TEST_F(StrictSession, WhatTheServersModesAllowIsStoredAsWritten) {
  set_global_mode("ALLOW_INVALID_DATES");
  open();
  EXPECT_EQ(session_mode(), "STRICT_ALL_TABLES,ALLOW_INVALID_DATES");  // the server's order
  EXPECT_EQ(write("c1", 7, 20240230), "00") << tabrelay_message();
  EXPECT_EQ(row("c1"), "7 2024-02-30");
  EXPECT_EQ(write("c2", 8, 0), "00") << tabrelay_message();
  EXPECT_EQ(row("c2"), "8 0000-00-00");
}

}  // namespace
