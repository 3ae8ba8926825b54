// The session's SQL mode: TABRELAY adds STRICT_ALL_TABLES to the server's modes on every
// connection and on every connection the client makes again, so that a WRITE the server
// would store as something else fails with 9/200; what the server's own modes allow stays
// allowed, and so does the zero date wherever the server's modes stored it (a server that is
// not strict keeps it with a warning, also under NO_ZERO_DATE). The tests set the global mode of a private server of their own (tests running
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
    set_record(k, n, date);
    file.call(0xF3);
    return file.status();
  }
  void set_record(const std::string& k, uint16_t n, uint32_t date) {
    std::copy(k.begin(), k.end(), file.record.begin());
    bytes::put_be16(file.record.data() + 2, n);
    packed::put(file.record.data() + 4, 8, date, false);
  }
  // REWRITE and DELETE of the record k, n, d.
  std::string rewrite(const std::string& k, uint16_t n, uint32_t date) {
    set_record(k, n, date);
    file.call(0xF4);
    return file.status();
  }
  std::string erase(const std::string& k) {
    set_record(k, 0, 0);
    file.call(0xF7);
    return file.status();
  }
  // The last CLOSE ends the connection: the next OPEN connects with the server's global mode
  // as it is then.
  void reopen() {
    file.close();
    open();
  }
  // The row of key k as "n d", empty when there is none.
  std::string row(const std::string& k) {
    return server_->value("SELECT CONCAT(n, ' ', d) FROM t WHERE k = '" + k + "'");
  }
  std::string session_mode() { return tabrelay_value("SELECT @@SESSION.sql_mode"); }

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

// MySQL 5.7's default modes without STRICT_TRANS_TABLES, which shops use to let old programs
// run, and the default of MariaDB here.
constexpr char kLenientWithNoZeroDate[] =
    "ONLY_FULL_GROUP_BY,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
    "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION";
constexpr char kServerDefault[] =
    "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION";

struct ZeroDateCase {
  const char* mode;
  const char* engine;
  const char* session_mode;  // what the session's mode becomes
};

// A server without a strict mode stores the zero date, which a COBOL date of spaces or zeros
// is sent as, also under NO_ZERO_DATE: the session drops NO_ZERO_DATE as it adds
// STRICT_ALL_TABLES, and WRITE, REWRITE and DELETE of such rows answer "00" with the rows as
// written, on every engine.
TEST_F(StrictSession, ZeroDateIsStoredWhereTheServersModesStoredIt) {
  const ZeroDateCase cases[] = {
      {"NO_ZERO_DATE", "InnoDB", "STRICT_ALL_TABLES"},
      {"NO_ZERO_DATE", "MyISAM", "STRICT_ALL_TABLES"},
      {kLenientWithNoZeroDate, "InnoDB",
       "ONLY_FULL_GROUP_BY,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
       "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION"},
      {kLenientWithNoZeroDate, "MyISAM",
       "ONLY_FULL_GROUP_BY,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
       "NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION"},
  };
  for (const ZeroDateCase& c : cases) {
    const std::string what = std::string(c.mode) + " on " + c.engine;
    ASSERT_TRUE(server_->exec(std::string("DELETE FROM t; ALTER TABLE t ENGINE=") + c.engine));
    set_global_mode(c.mode);
    reopen();
    EXPECT_EQ(session_mode(), c.session_mode) << what;
    EXPECT_EQ(write("z1", 5, 0), "00") << what << ": " << tabrelay_message();
    EXPECT_EQ(write("z2", 6, 20240115), "00") << what << ": " << tabrelay_message();
    EXPECT_EQ(row("z1"), "5 0000-00-00") << what;
    // A later record with the same key is still a duplicate.
    EXPECT_EQ(write("z1", 9, 20240115), "22") << what;
    EXPECT_EQ(row("z1"), "5 0000-00-00") << what;
    // REWRITE of another column of a row holding the zero date, and a date made zero.
    EXPECT_EQ(rewrite("z1", 7, 0), "00") << what << ": " << tabrelay_message();
    EXPECT_EQ(row("z1"), "7 0000-00-00") << what;
    EXPECT_EQ(rewrite("z2", 8, 0), "00") << what << ": " << tabrelay_message();
    EXPECT_EQ(row("z2"), "8 0000-00-00") << what;
    EXPECT_EQ(erase("z1"), "00") << what << ": " << tabrelay_message();
    EXPECT_EQ(row("z1"), "") << what;
    EXPECT_EQ(row("z2"), "8 0000-00-00") << what;
  }
}

// A server that is strict already keeps NO_ZERO_DATE: the zero date is refused by its own rule.
TEST_F(StrictSession, StrictServerKeepsItsNoZeroDate) {
  set_global_mode("STRICT_TRANS_TABLES,NO_ZERO_DATE");
  open();
  EXPECT_EQ(session_mode(), "STRICT_TRANS_TABLES,STRICT_ALL_TABLES,NO_ZERO_DATE");
  EXPECT_EQ(write("y1", 5, 0), extended(200));
  EXPECT_EQ(tabrelay_message().rfind("Incorrect date value: '0000-00-00'", 0), 0u)
      << tabrelay_message();
  EXPECT_EQ(row("y1"), "");
}

struct RefusedUnderMode {
  const char* mode;
  RefusedWrite write;
};

// What a strict session refuses stays refused whatever the server's modes: a value out of its
// column's range, an impossible date, and a date with a zero month under NO_ZERO_IN_DATE (which
// a lenient server stored as 0000-00-00), also where NO_ZERO_DATE was dropped.
TEST_F(StrictSession, ValuesTheServerWouldChangeAreRefusedUnderEveryMode) {
  const RefusedUnderMode cases[] = {
      {"", {"300", "r1", 300, 20240115, "Out of range value for column 'n'"}},
      {kServerDefault, {"300", "r2", 300, 20240115, "Out of range value for column 'n'"}},
      {kLenientWithNoZeroDate, {"300", "r3", 300, 20240115, "Out of range value for column 'n'"}},
      {"", {"2024-02-31", "r4", 1, 20240231, "Incorrect date value: '2024-02-31'"}},
      {kServerDefault, {"2024-02-31", "r5", 1, 20240231, "Incorrect date value: '2024-02-31'"}},
      {kLenientWithNoZeroDate,
       {"2024-02-31", "r6", 1, 20240231, "Incorrect date value: '2024-02-31'"}},
      {"NO_ZERO_IN_DATE", {"2024-00-15", "r7", 1, 20240015, "Incorrect date value: '2024-00-15'"}},
      {"STRICT_TRANS_TABLES,NO_ZERO_IN_DATE",
       {"2024-00-15", "r8", 1, 20240015, "Incorrect date value: '2024-00-15'"}},
      {kLenientWithNoZeroDate,
       {"2024-00-15", "r9", 1, 20240015, "Incorrect date value: '2024-00-15'"}},
  };
  for (const RefusedUnderMode& c : cases) {
    const std::string what = std::string(c.write.what) + " under '" + c.mode + "'";
    set_global_mode(c.mode);
    if (file.fcd().file_handle() == nullptr) open(); else reopen();
    EXPECT_EQ(write(c.write.key, c.write.n, c.write.date), extended(200)) << what;
    EXPECT_EQ(tabrelay_message().rfind(c.write.server_text, 0), 0u)
        << what << ": " << tabrelay_message();
    EXPECT_EQ(row(c.write.key), "") << what;
  }
}

}  // namespace
