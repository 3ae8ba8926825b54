// Tables and files for the record-operation tests: each test gets freshly made tables on the
// test server, a second connection (another user) and files that are closed again at the
// end of the test, so that the process's one connection is closed between tests.
//
//   chave2    a CHAR(3), b CHAR(3), nome CHAR(10); primary key (a, b), index por_nome (nome)
//             record: a(3) b(3) nome(10) = 16 bytes
//   conta     id INT UNSIGNED (10 digits, 5 bytes big-endian), nome VARCHAR(10); primary key id,
//             unique index por_nome (nome)
//             record: id(5) nome(10) = 15 bytes
//   semchave  c CHAR(4) with an index, no primary key; record 4 bytes
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "rts.h"
#include "sql_session.h"
#include "tabrelay_file.h"
#include "test_db.h"
#include "work_folder.h"

inline std::string extended(unsigned char n) { return std::string("9") + char(n); }
inline const std::string kStatusLocked = extended(68);
inline const std::string kStatusClosed = extended(2);
inline const std::string kStatusSqlError = extended(200);
inline const std::string kNotFoundMessage = "Registro n\xE3o encontrado";
inline const std::string kLockedMessage = "Registro bloqueado";
inline const std::string kTooLongMessage = "Comando SQL longo demais, n\xE3o enviado";

class RecordTest : public ::testing::Test {
 public:
  void SetUp() override {
    for (const char* sql : {
             "DROP TABLE IF EXISTS chave2, conta, semchave, longa, larga",
             "CREATE TABLE chave2 (a CHAR(3) NOT NULL, b CHAR(3) NOT NULL, nome CHAR(10) NOT NULL,"
             " PRIMARY KEY (a, b), INDEX por_nome (nome))",
             "INSERT INTO chave2 VALUES ('A','X','ax'),('P','A','pa'),('P','X','px'),"
             "('P','Z','pz'),('Q','A','qa')",
             "CREATE TABLE conta (id INT UNSIGNED NOT NULL, nome VARCHAR(10) NOT NULL,"
             " PRIMARY KEY (id), UNIQUE INDEX por_nome (nome))",
             "INSERT INTO conta VALUES (1,'um'),(3,'tres')",
             "CREATE TABLE semchave (c CHAR(4) NOT NULL, INDEX por_c (c))",
             "INSERT INTO semchave VALUES ('aaaa'),('bbbb')",
         })
      ASSERT_TRUE(other.exec(sql)) << sql << ": " << other.last_error();
  }
  void TearDown() override {
    for (auto& f : files)
      if (f->fcd().file_handle() != nullptr) f->close();
    if (logging_) other.exec("SET GLOBAL general_log = 0");
  }

  // The statements that every connection but the other user's sends from now on are kept in
  // the server's general log; statements_sent() returns those sent since the last call.
  void log_statements() {
    ASSERT_TRUE(other.exec("SET GLOBAL log_output = 'TABLE'"));
    ASSERT_TRUE(other.exec("SET GLOBAL general_log = 1"));
    logging_ = true;
    statements_sent();
  }
  std::vector<std::string> statements_sent() {
    std::vector<std::string> out;
    for (auto& r : other.rows("SELECT argument FROM mysql.general_log WHERE command_type = 'Query'"
                              " AND thread_id <> CONNECTION_ID()"))
      out.push_back(r[0]);
    other.exec("TRUNCATE mysql.general_log");
    return out;
  }

  // A file on `table` of the test database, opened with `mode` (I-O by default).
  TabrelayFile& open(const std::string& table, size_t record_length, uint8_t mode = 0x02) {
    files.push_back(std::make_unique<TabrelayFile>(test_db_file_name(table), record_length));
    TabrelayFile& f = *files.back();
    f.open(mode);
    EXPECT_EQ(f.status(), "00") << tabrelay_message();
    return f;
  }
  TabrelayFile& open_chave2(uint8_t mode = 0x02) { return open("chave2", 16, mode); }
  // A first OPEN of `table` that refuses its column `column`: "95" with the message naming
  // it, and the FCD left closed.
  void expect_open_refuses(const std::string& table, size_t record_length,
                           const std::string& column) {
    files.push_back(std::make_unique<TabrelayFile>(test_db_file_name(table), record_length));
    TabrelayFile& f = *files.back();
    f.open(0x02);
    EXPECT_EQ(f.status(), "95");
    EXPECT_EQ(tabrelay_message(), "N\xE3o consegue definir estrutura da Tabela, coluna (" +
                                      column + ").");
    EXPECT_EQ(f.fcd().file_handle(), nullptr);
    EXPECT_EQ(f.fcd().open_mode(), tabrelay::kOpenModeClosed);
  }
  TabrelayFile& open_conta(uint8_t mode = 0x02) { return open("conta", 15, mode); }

  // Record of chave2 / conta.
  static void set_chave2(TabrelayFile& f, const std::string& a, const std::string& b,
                         const std::string& nome = "") {
    std::string r = pad(a, 3) + pad(b, 3) + pad(nome, 10);
    std::copy(r.begin(), r.end(), f.record.begin());
  }
  static std::string chave2_key(TabrelayFile& f) {
    return trim(f.record_text().substr(0, 3)) + "," + trim(f.record_text().substr(3, 3));
  }
  static void set_conta(TabrelayFile& f, uint64_t id, const std::string& nome) {
    bytes::put_be(f.record.data(), 5, id);
    std::string n = pad(nome, 10);
    std::copy(n.begin(), n.end(), f.record.begin() + 5);
  }

  static std::string pad(const std::string& s, size_t n) { return (s + std::string(n, ' ')).substr(0, n); }
  static std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // A second account on the test database, for both host forms the client may connect
  // from; returns the list of its accounts (for DROP USER).
  std::string create_account(const std::string& user, const std::string& password) {
    const std::string accounts = "'" + user + "'@'127.0.0.1', '" + user + "'@'localhost'";
    EXPECT_TRUE(other.exec("DROP USER IF EXISTS " + accounts));
    for (const std::string host : {"127.0.0.1", "localhost"}) {
      const std::string account = "'" + user + "'@'" + host + "'";
      EXPECT_TRUE(other.exec("CREATE USER " + account + " IDENTIFIED BY '" + password + "'"));
      EXPECT_TRUE(other.exec("GRANT ALL ON `" + test_db_settings().database + "`.* TO " + account));
    }
    return accounts;
  }
  // A file on `table` opened through that account (not yet opened).
  TabrelayFile& file_as(const std::string& user, const std::string& password,
                        const std::string& table, size_t record_length) {
    const auto& db = test_db_settings();
    files.push_back(std::make_unique<TabrelayFile>(
        "@" + db.host + "@" + db.port + "@" + user + "@" + password + "@" + db.database + "@" +
            table,
        record_length));
    return *files.back();
  }
  // A file on `table`, opened I-O through an account of its own whose connection
  // lose_connection() can end.
  TabrelayFile& open_losable(const std::string& table, size_t record_length) {
    losable_accounts_ = create_account("perdida", "senha");
    TabrelayFile& f = file_as("perdida", "senha", table, record_length);
    f.open(0x02);
    EXPECT_EQ(f.status(), "00") << tabrelay_message();
    return f;
  }
  // Ends that file's session for good: its accounts are dropped first, so the client cannot
  // connect again.
  void lose_connection() {
    const std::string session =
        "SELECT ID FROM information_schema.processlist WHERE user = 'perdida'";
    const auto id = other.value(session);
    ASSERT_TRUE(id.has_value());
    ASSERT_TRUE(other.exec("DROP USER " + losable_accounts_));
    ASSERT_TRUE(other.exec("KILL " + *id));
    for (int i = 0; i < 50 && other.value(session).has_value(); ++i) usleep(20000);
  }

  // The lock name of a chave2 record as the other user names it.
  static std::string lock_of(const std::string& key) {
    return test_db_settings().database + "chave2" + key;
  }
  // The statement that reads a chave2 record again once its lock is held ("PX": P, X).
  static std::string reread_of(const std::string& key) {
    return "SELECT * FROM chave2 WHERE  `a` = '" + key.substr(0, 1) + "' AND `b` = '" +
           key.substr(1, 1) + "' LIMIT 1";
  }
  bool free_on_server(const std::string& name) {
    return other.value("SELECT IS_FREE_LOCK('" + name + "')") == std::string("1");
  }
  std::string count(const std::string& table) {
    return other.value("SELECT COUNT(*) FROM " + table).value_or("?");
  }

  WorkFolder folder;
  SqlSession other;
  std::vector<std::unique_ptr<TabrelayFile>> files;

 private:
  std::string losable_accounts_;
  bool logging_ = false;
};
