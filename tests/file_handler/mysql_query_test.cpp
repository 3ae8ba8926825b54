// MysqlQuery and the error check against the server; the service entries' copies.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "connection.h"
#include "db_fixture.h"
#include "private_server.h"
#include "tabrelay_state.h"

namespace {

using namespace tabrelay;

// Runs MysqlQuery on `statement` copied into a 64000-byte area (like the command text).
struct Query {
  std::vector<char> area = std::vector<char>(64000, '\0');
  MYSQL_RES* result = reinterpret_cast<MYSQL_RES*>(0x1);  // must be overwritten

  explicit Query(const std::string& statement) { std::copy(statement.begin(), statement.end(), area.begin()); }
  void run() { rts::call("MysqlQuery", area.data(), &result); }
  void run(int32_t length) { rts::call("MysqlQuery", area.data(), &result, &length); }
  // The first value of the first row; frees the result.
  std::string first_value() {
    auto& m = state().mysql;
    if (!result) return "<no result>";
    MYSQL_ROW row = m.fetch_row(result);
    std::string value = row && row[0] ? row[0] : "<none>";
    m.free_result(result);
    result = nullptr;
    return value;
  }
};

class MysqlQuery : public DbTest {
 protected:
  void SetUp() override {
    create_table("consulta", "k CHAR(3) NOT NULL, v CHAR(5), PRIMARY KEY (k)");
    file.open(0x02);
    ASSERT_EQ(file.status(), "00") << tabrelay_message();
  }
  TabrelayFile file{test_db_file_name("consulta"), 8};
};

TEST_F(MysqlQuery, SyntaxErrorGives9_200TheServersTextAndTwoLogLines) {
  Query q("SELEC * FROM consulta");
  q.run();
  EXPECT_EQ(state().status, status::kSqlError);
  const std::string message = tabrelay_message();
  EXPECT_EQ(message.rfind("You have an error in your SQL syntax", 0), 0u) << message;
  EXPECT_EQ(q.result, nullptr);
  EXPECT_EQ(folder.read(), folder.read().substr(0, 17) + message + "\r\n" +
                               folder.read().substr(0, 17) + "SELEC * FROM consulta\r\n");
  // The application's own area is left as it was: the log got a copy.
  EXPECT_EQ(std::string(q.area.data(), 23), std::string("SELEC * FROM consulta\0\0", 23));
}

TEST_F(MysqlQuery, DuplicateKeyGives22ABlankMessageAndNoLogLine) {
  Query first("INSERT INTO consulta VALUES ('a', 'um')");
  first.run();
  ASSERT_EQ(state().status, status::kOk);
  Query again("INSERT INTO consulta VALUES ('a', 'dois')");
  again.run();
  EXPECT_EQ(state().status, status::kDuplicate);
  EXPECT_EQ(tabrelay_message(), "");
  EXPECT_EQ(folder.read(), "");
  EXPECT_EQ(sql.value("SELECT v FROM consulta WHERE k = 'a'"), "um");
}

TEST_F(MysqlQuery, StatementsWithoutRowsGiveANullResult) {
  for (const char* statement : {"INSERT INTO consulta VALUES ('b', 'um')",
                                "UPDATE consulta SET v = 'dois' WHERE k = 'b'",
                                "DELETE FROM consulta WHERE k = 'b'"}) {
    Query q(statement);
    q.run();
    EXPECT_EQ(state().status, status::kOk) << statement << ": " << tabrelay_message();
    EXPECT_EQ(q.result, nullptr) << statement;
  }
  EXPECT_EQ(sql.value("SELECT COUNT(*) FROM consulta"), "0");
}

TEST_F(MysqlQuery, KilledConnectionIsMadeAgainBeforeTheNextStatement) {
  Query id("SELECT CONNECTION_ID()");
  id.run();
  const std::string before = id.first_value();
  ASSERT_TRUE(sql.exec("KILL " + before)) << sql.last_error();
  Query again("SELECT CONNECTION_ID()");
  again.run();
  EXPECT_EQ(state().status, status::kOk) << tabrelay_message();
  const std::string after = again.first_value();
  EXPECT_NE(after, before);
  EXPECT_NE(after, "<no result>");
}

TEST_F(MysqlQuery, LengthSendsExactlyThatManyBytes) {
  Query q("SELECT 'abc' garbage that is not sent");
  q.run(12);
  EXPECT_EQ(state().status, status::kOk) << tabrelay_message();
  EXPECT_EQ(q.first_value(), "abc");
  Query nul(std::string("SELECT 'xy'\0 garbage", 20));
  nul.run();
  EXPECT_EQ(state().status, status::kOk) << tabrelay_message();
  EXPECT_EQ(nul.first_value(), "xy");
  // With the length, the NUL and what follows are sent too.
  Query whole(std::string("SELECT 'xy'\0 garbage", 20));
  whole.run(20);
  EXPECT_EQ(state().status, status::kSqlError);
}

TEST_F(MysqlQuery, ClearsTheExtraTextsFirst) {
  std::string where(2048, 'w'), order(1024, 'o');
  rts::call("MontaWhere", where.data());
  rts::call("MontaOrder", order.data());
  Query q("SELECT 1");
  q.run();
  q.first_value();
  EXPECT_EQ(state().extra_where[0], '\0');
  EXPECT_EQ(state().extra_where[1], 'w');
  EXPECT_EQ(std::string(state().extra_order, 1024), std::string(1024, ' '));
}

TEST_F(MysqlQuery, ReadClearsAnExtraWhereTextBeforeItIsUsed) {
  ASSERT_TRUE(sql.exec("INSERT INTO consulta VALUES ('a', 'um'), ('b', 'dois')"));
  char where[2048] = "`k` = 'a'";
  rts::call("MontaWhere", where);
  std::copy_n("b       ", 8, file.record.begin());
  file.call(0xF5);  // READ NEXT positions from the record area
  EXPECT_EQ(file.status(), "00") << tabrelay_message();
  EXPECT_EQ(file.record_text(), "b  dois ");
  EXPECT_EQ(tabrelay_command().find("'a'"), std::string::npos) << tabrelay_command();
}

TEST_F(MysqlQuery, SalvaCmdReturnsTheCommandTextAndLogsIt) {
  // The command text holds the last statement the handler built: OPEN's SHOW INDEX.
  const std::string show = "SHOW INDEX FROM consulta FROM " + test_db_settings().database;
  std::vector<char> area(64000, 'x');
  rts::call("RetornaCmd", area.data());
  EXPECT_EQ(std::string(area.data(), show.size() + 1), show + '\0');
  EXPECT_EQ(area.back(), '\0');
  EXPECT_EQ(rts::call("SalvaCmd", area.data()), 0);
  EXPECT_EQ(folder.read().substr(17), show + "\r\n");
}

// A server that went away after the connection was made: nothing is sent, nothing logged
// but the client's text.
TEST(MysqlQueryServer, StoppedServerGives9_201AndSendsNothing) {
  WorkFolder folder;
  PrivateServer server(folder);
  ASSERT_TRUE(server.started());
  TabrelayFile file(server.file_name("t"), 2);
  rts::call("ConectaDB", file.fcd_bytes);
  ASSERT_EQ(state().status, status::kOk) << tabrelay_message();
  ASSERT_TRUE(server.stop());

  Query q("SELECT 1");
  q.run();
  EXPECT_EQ(state().status, status::kConnectionLost);
  EXPECT_EQ(tabrelay_message(), "Perdeu a conex\xE3o com o servidor");
  EXPECT_EQ(q.result, reinterpret_cast<MYSQL_RES*>(0x1));  // left as passed
  const std::string log = folder.read();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;  // the client's text only
  EXPECT_EQ(log.find("SELECT 1"), std::string::npos);
}

// Two pages: the statement at the end of the first, the second made unreadable; or one
// page made read-only after the statement is written. Unmapped at the end of the test.
class GuardedArea {
 public:
  GuardedArea() : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    base_ = static_cast<char*>(
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~GuardedArea() { munmap(base_, 2 * page_); }
  // The bytes end where the unreadable page begins.
  char* at_page_end(const std::string& bytes) {
    char* start = base_ + page_ - bytes.size();
    std::copy(bytes.begin(), bytes.end(), start);
    mprotect(base_ + page_, page_, PROT_NONE);
    return start;
  }
  // The bytes at the start of a page that can only be read.
  char* read_only(const std::string& bytes) {
    std::copy(bytes.begin(), bytes.end(), base_);
    mprotect(base_, 2 * page_, PROT_READ);
    return base_;
  }

 private:
  size_t page_;
  char* base_;
};

// A failing statement in the application's own memory: the log gets exactly the bytes that
// were sent, from a copy, and the application's area is never written (it may end at an
// unreadable page or lie in read-only memory, and what follows a statement given by its
// length may be anything, a password included).
TEST_F(MysqlQuery, FailingStatementInTheCallersMemoryIsLoggedFromACopy) {
  struct Case {
    const char* what;
    std::string bytes;  // the area's contents
    int32_t length;     // -1: two parameters, the statement ends at its NUL
    bool at_page_end;   // else read-only
    std::string sent;
  } cases[] = {
      {"by length, area ending at an unreadable page", "SELEC 1 FROM consulta", 21, true,
       "SELEC 1 FROM consulta"},
      {"by length, secret bytes after it", "SELEC 2 FROM consulta senha=Segredo1", 21, true,
       "SELEC 2 FROM consulta"},
      {"by length, read-only", "SELEC 3 FROM consulta", 21, false, "SELEC 3 FROM consulta"},
      {"to its NUL, read-only", std::string("SELEC 4 FROM consulta\0", 22), -1, false,
       "SELEC 4 FROM consulta"},
      {"to its NUL at the page end", std::string("SELEC 5 FROM consulta\0", 22), -1, true,
       "SELEC 5 FROM consulta"},
      {"length 0: to its NUL, at the page end", std::string("SELEC 6 FROM consulta\0", 22), 0, true,
       "SELEC 6 FROM consulta"},
  };
  for (const Case& c : cases) {
    std::remove((folder.path() / "LogTosk.Log").c_str());
    GuardedArea guarded;
    char* statement = c.at_page_end ? guarded.at_page_end(c.bytes) : guarded.read_only(c.bytes);
    MYSQL_RES* result = nullptr;
    if (c.length < 0) {
      rts::call("MysqlQuery", statement, &result);
    } else {
      int32_t length = c.length;
      rts::call("MysqlQuery", statement, &result, &length);
    }
    EXPECT_EQ(state().status, status::kSqlError) << c.what;
    EXPECT_EQ(std::string(statement, c.bytes.size()), c.bytes) << c.what;
    const std::string log = folder.read();
    const size_t second = log.find("\r\n") + 2;
    ASSERT_NE(second, std::string::npos + 2) << c.what;
    EXPECT_EQ(log.substr(second + 17), c.sent + "\r\n") << c.what;
  }
}

// A negative length would reach the client library as a length of about 4 GB (-1 as "up to
// the NUL"): it would read on past the statement into whatever memory follows it. Each is
// refused before anything is sent, with the statement ending at an unreadable page.
TEST_F(MysqlQuery, NegativeLengthIsRefusedAndNothingIsSent) {
  const std::string insert = "INSERT INTO consulta VALUES ('n', 'neg')";
  for (const int32_t length : {-1, -2, INT32_MIN}) {
    std::remove((folder.path() / "LogTosk.Log").c_str());
    GuardedArea guarded;
    char* statement = guarded.at_page_end(insert);
    MYSQL_RES* result = reinterpret_cast<MYSQL_RES*>(0x1);
    int32_t given = length;
    rts::call("MysqlQuery", statement, &result, &given);
    EXPECT_EQ(state().status, status::kSqlError) << length;
    EXPECT_EQ(tabrelay_message(), "Comando SQL com tamanho negativo, n\xE3o enviado") << length;
    EXPECT_EQ(result, nullptr) << length;
    EXPECT_EQ(folder.read().substr(17), "Comando SQL com tamanho negativo, n\xE3o enviado\r\n") << length;
    EXPECT_EQ(sql.value("SELECT COUNT(*) FROM consulta"), "0") << length;

    // MysqlQuery leaves the status word as it found it when a statement succeeds; the
    // message area is cleared and the result holds the row.
    Query next("SELECT COUNT(*) FROM consulta");
    next.run();
    EXPECT_EQ(tabrelay_message(), "") << length;
    EXPECT_EQ(next.first_value(), "0") << length;
  }
  // Length 0 is not refused: the statement is sent up to its first NUL, as when the length is
  // left out, and runs. The status word is set first, since the refusals above left 9/200.
  set_status(status::kOk);
  Query by_nul("SELECT 1");
  by_nul.run(0);
  EXPECT_EQ(state().status, status::kOk) << tabrelay_message();
  EXPECT_EQ(tabrelay_message(), "");
  EXPECT_EQ(by_nul.first_value(), "1");
}

TEST(MysqlQueryNoConnection, AnswersConnectionLostWithoutCallingTheClient) {
  WorkFolder folder;
  Query q("SELECT 1");
  q.run();
  EXPECT_EQ(state().status, status::kConnectionLost);
  EXPECT_EQ(tabrelay_message(), "Perdeu a conex\xE3o com o servidor");
  EXPECT_EQ(q.result, reinterpret_cast<MYSQL_RES*>(0x1));
}

}  // namespace
