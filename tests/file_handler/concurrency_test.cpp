// Several users of one table at once, each in a process of its own (forked before this
// process opens any file, so that every child makes its own connection): record locks that
// protect read-increment-rewrite, a lock lost with a killed connection, a table whose
// definition another user changes while it is open, invisible columns, and a first index
// that cannot name one row.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "connection.h"
#include "first_index.h"
#include "per_table_block.h"
#include "private_server.h"
#include "record_fixture.h"
#include "tabrelay_state.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string kLockLostMessage = "Perdeu a conex\xE3o com o servidor; bloqueio do registro perdido";

// A file status as text: "00", or "9/068" for an extended one.
std::string status_text(const TabrelayFile& f) {
  const std::string s = f.status();
  if (s[0] != '9' || (s[1] >= '0' && s[1] <= '9')) return s;
  char text[8];
  std::snprintf(text, sizeof text, "9/%03u", static_cast<unsigned char>(s[1]));
  return text;
}

// In a child: waits for one line on standard input.
void wait_for_line() {
  char c;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
}

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// contador: id INT UNSIGNED (5 bytes, big-endian) primary key, n INT UNSIGNED (5 bytes).
class ConcurrencyTest : public RecordTest {
 public:
  void SetUp() override {
    RecordTest::SetUp();
    ASSERT_EQ(tabrelay::state().binding_passed, ' ') << "a file of an earlier test is still open";
    for (const char* sql : {
             "DROP TABLE IF EXISTS contador",
             "CREATE TABLE contador (id INT UNSIGNED NOT NULL PRIMARY KEY,"
             " n INT UNSIGNED NOT NULL)",
             "INSERT INTO contador VALUES (1, 0), (2, 0), (3, 0)",
         })
      ASSERT_TRUE(other.exec(sql)) << sql << ": " << other.last_error();
  }

  static constexpr size_t kCounterLength = 10;
  static void set_id(TabrelayFile& f, uint64_t id) { bytes::put_be(f.record.data(), 5, id); }
  static uint64_t counter(TabrelayFile& f) { return bytes::get_be(f.record.data() + 5, 5); }
  static void set_counter(TabrelayFile& f, uint64_t n) { bytes::put_be(f.record.data() + 5, 5, n); }

  // The server's id of this process's TABRELAY session, asked through MysqlQuery.
  static std::string tabrelay_session() {
    char statement[] = "SELECT CONNECTION_ID()";
    MYSQL_RES* result = nullptr;
    rts::call("MysqlQuery", statement, &result);
    if (result == nullptr) return "";
    MYSQL_ROW row = tabrelay::state().mysql.fetch_row(result);
    const std::string id = row && row[0] ? row[0] : "";
    tabrelay::state().mysql.free_result(result);
    return id;
  }
  // Ends the server session `id` from outside, as an administrator would, and waits until the
  // server has let it go.
  void kill_session(unsigned long id) {
    ASSERT_TRUE(other.exec("KILL " + std::to_string(id))) << other.last_error();
    const std::string left =
        "SELECT ID FROM information_schema.processlist WHERE ID = " + std::to_string(id);
    for (int i = 0; i < 250 && other.value(left).has_value(); ++i) usleep(20000);
    ASSERT_FALSE(other.value(left).has_value());
  }
  // contador's rows, "id:n;" each.
  std::string counters() {
    std::string rows;
    for (auto& r : other.rows("SELECT id, n FROM contador ORDER BY id"))
      rows += r[0] + ":" + r[1] + ";";
    return rows;
  }
  // Ends TABRELAY's session so.
  void kill_tabrelay_session() {
    const std::string id = tabrelay_session();
    ASSERT_FALSE(id.empty());
    kill_session(std::stoul(id));
  }

  // A child process that runs `body` on a file of contador of its own.
  static std::unique_ptr<ChildProcess> user(const std::function<void(TabrelayFile&)>& body) {
    return ChildProcess::start_function([body] {
      TabrelayFile f(test_db_file_name("contador"), kCounterLength);
      f.open(0x02);
      if (f.status() != "00") {
        say("open " + status_text(f));
        return;
      }
      body(f);
      f.close();
    });
  }
};

// Each process increments the counters of three hot records under their locks; whatever
// the interleaving, no increment answered "00" is lost.
TEST_F(ConcurrencyTest, LockedIncrementsOfHotRecordsAreNeverLost) {
  constexpr int kProcesses = 4;
  constexpr int kIncrements = 12;
  std::vector<std::unique_ptr<ChildProcess>> users;
  for (int p = 0; p < kProcesses; ++p)
    users.push_back(user([p](TabrelayFile& f) {
      int done = 0, refused = 0;
      for (int i = 0; i < kIncrements; ++i) {
        set_id(f, static_cast<uint64_t>((p + i) % 3 + 1));
        f.call(0xDA);
        for (int tries = 0; f.status() == kStatusLocked && tries < 5000; ++tries) {
          usleep(1000);
          f.call(0xDA);
        }
        if (f.status() != "00") {
          ++refused;
          continue;
        }
        set_counter(f, counter(f) + 1);
        f.call(0xF4);
        if (f.status() == "00") ++done;
      }
      say("done " + std::to_string(done) + " refused " + std::to_string(refused));
    }));
  int answered_00 = 0;
  for (auto& u : users) {
    ASSERT_TRUE(u->wait_for_output("\n", 120000)) << u->output();
    EXPECT_EQ(u->finish(), 0);
    int done = 0, refused = 0;
    ASSERT_EQ(std::sscanf(u->output().c_str(), "done %d refused %d", &done, &refused), 2)
        << u->output();
    EXPECT_EQ(refused, 0);
    answered_00 += done;
  }
  EXPECT_EQ(answered_00, kProcesses * kIncrements);
  EXPECT_EQ(other.value("SELECT SUM(n) FROM contador"), std::to_string(answered_00));
}

// B finds the record locked by A and keeps the refused row pending; A rewrites the record and
// so unlocks it; B's retry takes the lock and hands back A's value, not the row it had.
TEST_F(ConcurrencyTest, RetryAfterARefusedLockHandsBackTheOtherUsersValue) {
  auto b = user([](TabrelayFile& f) {
    wait_for_line();
    set_id(f, 1);
    f.call(0xEB);
    f.call(0xD8);
    say("B1 " + status_text(f));
    wait_for_line();
    f.call(0xD8);
    say("B2 " + status_text(f) + " id " + std::to_string(bytes::get_be(f.record.data(), 5)) +
        " n " + std::to_string(counter(f)));
  });
  TabrelayFile& a = open("contador", kCounterLength);
  set_id(a, 1);
  a.call(0xDA);
  ASSERT_EQ(a.status(), "00");
  b->write_input("\n");
  ASSERT_TRUE(b->wait_for_output("B1 9/068\n", 30000)) << b->output();
  set_counter(a, 41);
  a.call(0xF4);
  ASSERT_EQ(a.status(), "00");
  b->write_input("\n");
  EXPECT_TRUE(b->wait_for_output("B2 00 id 1 n 41\n", 30000)) << b->output();
  EXPECT_EQ(b->finish(), 0);
}

// A record lock binds only READ WITH LOCK: while A holds the lock of record 1, B's READ WITH
// LOCK answers 9/068, but B's READ without lock reads the row and B's REWRITE overwrites it with
// "00".
TEST_F(ConcurrencyTest, ARecordLockBindsOnlyReadWithLock) {
  auto b = user([](TabrelayFile& f) {
    wait_for_line();
    set_id(f, 1);
    f.call(0xDA);
    std::string line = "lock " + status_text(f);
    set_id(f, 1);
    f.call(0xF6);
    line += " read " + status_text(f) + " n " + std::to_string(counter(f));
    set_counter(f, 7);
    f.call(0xF4);
    say(line + " rewrite " + status_text(f));
  });
  TabrelayFile& a = open("contador", kCounterLength);
  set_id(a, 1);
  a.call(0xDA);
  ASSERT_EQ(a.status(), "00");
  b->write_input("\n");
  EXPECT_TRUE(b->wait_for_output("lock 9/068 read 00 n 0 rewrite 00\n", 30000)) << b->output();
  EXPECT_EQ(b->finish(), 0);
  EXPECT_EQ(other.value("SELECT n FROM contador WHERE id = 1"), "7");
}

// The holder's connection is killed; TABRELAY makes a new session, which holds none of the
// locks. Another process meanwhile locks and rewrites the record:
// the first holder's REWRITE reports the lost lock and changes nothing.
TEST_F(ConcurrencyTest, ALockLostWithAKilledConnectionIsReportedAndChangesNothing) {
  auto b = user([](TabrelayFile& f) {
    wait_for_line();
    set_id(f, 2);
    f.call(0xDA);
    std::string read = status_text(f);
    set_counter(f, 7);
    f.call(0xF4);
    say("B " + read + " " + status_text(f));
  });
  TabrelayFile& a = open("contador", kCounterLength);
  set_id(a, 2);
  a.call(0xDA);
  ASSERT_EQ(a.status(), "00");
  kill_tabrelay_session();

  b->write_input("\n");
  ASSERT_TRUE(b->wait_for_output("B 00 00\n", 30000)) << b->output();
  EXPECT_EQ(b->finish(), 0);

  set_counter(a, 1);
  a.call(0xF4);
  EXPECT_EQ(status_text(a), "9/201");
  EXPECT_EQ(tabrelay_message(), kLockLostMessage);
  EXPECT_EQ(other.value("SELECT n FROM contador WHERE id = 2"), "7");
  EXPECT_FALSE(tabrelay::PerTableBlock::at(a.fcd().file_handle())->holds_lock());
  // The stale lock is forgotten: the next locked read takes it on the new session.
  a.call(0xDA);
  EXPECT_EQ(a.status(), "00");
  EXPECT_EQ(counter(a), 7u);
  EXPECT_FALSE(free_on_server(test_db_settings().database + "contador2"));
}

// The first statement of an OPEN of another table (the field list) finds the session
// killed: the OPEN makes a new session and succeeds, and the lock that the first file held
// is lost with the old session: its REWRITE answers 9/201 and changes nothing.
TEST_F(ConcurrencyTest, AnOpenAfterTheSessionWasKilledMakesANewSession) {
  TabrelayFile& a = open("contador", kCounterLength);
  set_id(a, 1);
  a.call(0xDA);
  ASSERT_EQ(a.status(), "00");
  kill_tabrelay_session();
  TabrelayFile& other_table = open_chave2();
  EXPECT_EQ(other_table.status(), "00") << tabrelay_message();
  set_counter(a, 9);
  a.call(0xF4);
  EXPECT_EQ(status_text(a), "9/201");
  EXPECT_EQ(tabrelay_message(), kLockLostMessage);
  EXPECT_EQ(counters(), "1:0;2:0;3:0;");
}

// The same loss seen by UNLOCK and by a READ that would keep the lock of the same record.
TEST_F(ConcurrencyTest, UnlockAndARereadAfterALostLockReportIt) {
  TabrelayFile& a = open("contador", kCounterLength);
  set_id(a, 3);
  a.call(0xDA);
  ASSERT_EQ(a.status(), "00");
  kill_tabrelay_session();
  a.call(0x0E);
  EXPECT_EQ(status_text(a), "9/201");
  EXPECT_EQ(tabrelay_message(), kLockLostMessage);
  a.call(0x0E);  // reported once: nothing is held any more
  EXPECT_EQ(a.status(), "00");

  a.call(0xDA);
  ASSERT_EQ(a.status(), "00");
  kill_tabrelay_session();
  a.call(0xDA);  // the same record: its positioning finds the new session
  EXPECT_EQ(status_text(a), "9/201");
  EXPECT_EQ(tabrelay_message(), kLockLostMessage);
  a.call(0xDA);
  EXPECT_EQ(a.status(), "00");
  EXPECT_FALSE(free_on_server(test_db_settings().database + "contador3"));
}

// While it lives, `action` runs once inside MysqlQuery, before the first statement that
// starts with `prefix` reaches the server: right after the ping that the server answered
// before it (AfterPing; the statement is one built in TABRELAY's command text), before
// anything else looks at the session; or as the statement is handed to the client library
// (AsHanded), after every check of TABRELAY's. The hook replaces the client's functions in
// TABRELAY's binding and puts them back at the end.
class BeforeStatement {
 public:
  enum Moment { AfterPing, AsHanded };
  BeforeStatement(std::string prefix, std::function<void(MYSQL*)> action,
                  Moment moment = AfterPing) {
    tabrelay::MysqlClient& client = tabrelay::state().mysql;
    real_ping_ = client.ping;
    real_query_ = client.query;
    real_length_query_ = client.real_query;
    prefix_ = std::move(prefix);
    action_ = std::move(action);
    moment_ = moment;
    client.ping = [](MYSQL* m) {
      const int answer = real_ping_(m);
      if (answer == 0 && moment_ == AfterPing) fire(m, tabrelay::state().command);
      return answer;
    };
    client.query = [](MYSQL* m, const char* q) {
      if (moment_ == AsHanded) fire(m, q);
      return real_query_(m, q);
    };
    client.real_query = [](MYSQL* m, const char* q, unsigned long n) {
      if (moment_ == AsHanded) fire(m, std::string_view(q, n));
      return real_length_query_(m, q, n);
    };
  }
  ~BeforeStatement() {
    tabrelay::MysqlClient& client = tabrelay::state().mysql;
    client.ping = real_ping_;
    client.query = real_query_;
    client.real_query = real_length_query_;
    action_ = nullptr;
  }
  BeforeStatement(const BeforeStatement&) = delete;
  BeforeStatement& operator=(const BeforeStatement&) = delete;

 private:
  static void fire(MYSQL* m, std::string_view statement) {
    if (!action_ || statement.substr(0, prefix_.size()) != prefix_) return;
    auto action = std::move(action_);
    action_ = nullptr;
    action(m);
  }
  static inline decltype(&::mysql_ping) real_ping_ = nullptr;
  static inline decltype(&::mysql_query) real_query_ = nullptr;
  static inline decltype(&::mysql_real_query) real_length_query_ = nullptr;
  static inline std::string prefix_;
  static inline std::function<void(MYSQL*)> action_;
  static inline Moment moment_ = AfterPing;
};

// Whether the server session `id` shows a statement starting with `prefix`, asked until it does
// (true) or about 10 s passed.
bool session_runs(SqlSession& session, unsigned long id, const std::string& prefix) {
  const std::string query = "SELECT COUNT(*) FROM information_schema.processlist WHERE ID = " +
                            std::to_string(id) + " AND INFO LIKE '" + prefix + "%'";
  for (int i = 0; i < 500; ++i) {
    if (session.value(query) == std::string("1")) return true;
    usleep(20000);
  }
  return false;
}

// Another user takes the record's lock between TABRELAY's lock test and its take, and a
// DBA's KILL QUERY ends the take while it waits (GET_LOCK then answers NULL): the READ ends
// as when the lock test finds the lock in use, 9/068 with the row kept pending, and no lock
// is held. Once the other user lets go, the next READ WITH LOCK takes the same record.
TEST_F(ConcurrencyTest, ATakeEndedByKillQueryReportsTheRecordLocked) {
  const std::string name = test_db_settings().database + "contador2";
  TabrelayFile& a = open("contador", kCounterLength);
  set_id(a, 2);
  a.call(0xEB);
  ASSERT_EQ(a.status(), "00");
  std::unique_ptr<ChildProcess> dba;
  {
    BeforeStatement take("SELECT GET_LOCK(", [&](MYSQL* m) {
      ASSERT_EQ(other.value("SELECT GET_LOCK('" + name + "', 0)"), std::string("1"));
      const unsigned long session = tabrelay::state().mysql.thread_id(m);
      dba = ChildProcess::start_function([session] {
        SqlSession admin;
        if (session_runs(admin, session, "SELECT GET_LOCK(") &&
            admin.exec("KILL QUERY " + std::to_string(session)))
          say("killed");
      });
    });
    a.call(0xD8);
  }
  ASSERT_NE(dba, nullptr);
  EXPECT_TRUE(dba->wait_for_output("killed\n", 30000)) << dba->output();
  EXPECT_EQ(dba->finish(), 0);
  EXPECT_EQ(status_text(a), "9/068");
  EXPECT_EQ(tabrelay_message(), kLockedMessage);
  EXPECT_EQ(bytes::get_be(a.record.data(), 5), 2u);
  EXPECT_EQ(other.value("SELECT IS_USED_LOCK('" + name + "') = CONNECTION_ID()"), "1");
  EXPECT_FALSE(tabrelay::PerTableBlock::at(a.fcd().file_handle())->holds_lock());

  ASSERT_EQ(other.value("SELECT RELEASE_LOCK('" + name + "')"), std::string("1"));
  a.call(0xD8);  // the pending row is offered again
  EXPECT_EQ(a.status(), "00");
  EXPECT_EQ(bytes::get_be(a.record.data(), 5), 2u);
  EXPECT_FALSE(free_on_server(name));
}

// TABRELAY's session is killed after MysqlQuery's ping and before the change statement.
// A statement that relies on the record lock is not sent on the new session that TABRELAY
// then makes: 9/201, and the row stays as the other user, who took the freed lock,
// left it. A statement that relies on no lock is sent once on the new session: "00". In
// both the next operation connects again. The same holds when the session is found gone only
// as the statement is handed to the client, which then has no socket left and writes nothing
// (its "Server has gone away").
struct LostSessionCase {
  const char* label;
  uint8_t read;       // how A read record 2 before the change (0: not read)
  uint8_t change;     // REWRITE (n := 1), DELETE, or WRITE of (4, 5)
  const char* verb;   // the change statement's first word
  std::string status;
  const char* rows;   // contador afterwards, "id:n;" each
  size_t arrived;     // statements starting with `verb` that reached the server (B's too)
  bool as_handed = false;  // killed as the statement is handed to the client, not after the ping
};

void PrintTo(const LostSessionCase& c, std::ostream* os) { *os << c.label; }

class LostSession : public ConcurrencyTest, public ::testing::WithParamInterface<LostSessionCase> {};

TEST_P(LostSession, AChangeRelyingOnTheLockIsNeverSentOnANewSession) {
  const LostSessionCase& c = GetParam();
  const bool locked = c.read == 0xDA;
  // B, the other user: locks record 2, rewrites it to 7 and keeps its lock until told.
  std::unique_ptr<ChildProcess> b;
  if (locked) b = user([](TabrelayFile& f) {
    wait_for_line();
    set_id(f, 2);
    f.call(0xDA);
    const std::string read = status_text(f);
    set_counter(f, 7);
    f.call(0xF4);
    const std::string rewrite = status_text(f);
    f.call(0xDA);
    say("B " + read + " " + rewrite + " " + status_text(f));
    wait_for_line();
  });
  TabrelayFile& a = open("contador", kCounterLength);
  set_id(a, 2);
  if (c.read) {
    a.call(c.read);
    ASSERT_EQ(a.status(), "00");
  }
  set_counter(a, 1);
  if (c.change == 0xF3) {
    set_id(a, 4);
    set_counter(a, 5);
  }
  log_statements();
  {
    BeforeStatement kill(c.verb, [&](MYSQL* m) {
      kill_session(tabrelay::state().mysql.thread_id(m));
      // The client finds the session gone and closes its socket.
      if (c.as_handed) EXPECT_NE(tabrelay::state().mysql.ping(m), 0);
      if (!locked) return;
      b->write_input("\n");
      ASSERT_TRUE(b->wait_for_output("B 00 00 00\n", 30000)) << b->output();
    }, c.as_handed ? BeforeStatement::AsHanded : BeforeStatement::AfterPing);
    a.call(c.change);
  }
  EXPECT_EQ(status_text(a), c.status) << tabrelay_message();
  if (locked) {
    EXPECT_EQ(tabrelay_message(), kLockLostMessage);
  }
  EXPECT_EQ(counters(), c.rows);
  size_t arrived = 0;
  for (const std::string& statement : statements_sent())
    if (statement.rfind(c.verb, 0) == 0) ++arrived;
  EXPECT_EQ(arrived, c.arrived);

  // The next operation connects again; B's lock is respected, then taken once B ends.
  set_id(a, 2);
  a.call(0xDA);
  EXPECT_EQ(status_text(a), locked ? "9/068" : c.change == 0xF7 ? "23" : "00");
  if (locked) {
    b->write_input("\n");
    EXPECT_EQ(b->finish(), 0);
    a.call(0xDA);
    EXPECT_EQ(a.status(), "00");
    EXPECT_EQ(counter(a), 7u);
    EXPECT_FALSE(free_on_server(test_db_settings().database + "contador2"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LostSession,
    ::testing::Values(
        LostSessionCase{"RewriteUnderLock", 0xDA, 0xF4, "UPDATE", "9/201", "1:0;2:7;3:0;", 1},
        LostSessionCase{"DeleteUnderLock", 0xDA, 0xF7, "DELETE", "9/201", "1:0;2:7;3:0;", 0},
        LostSessionCase{"RewriteWithoutLock", 0xF6, 0xF4, "UPDATE", "00", "1:0;2:1;3:0;", 1},
        LostSessionCase{"DeleteWithoutLock", 0xF6, 0xF7, "DELETE", "00", "1:0;3:0;", 1},
        LostSessionCase{"Write", 0, 0xF3, "INSERT", "00", "1:0;2:0;3:0;4:5;", 1},
        LostSessionCase{"RewriteUnderLockAsHanded", 0xDA, 0xF4, "UPDATE", "9/201", "1:0;2:7;3:0;",
                        1, true},
        LostSessionCase{"WriteAsHanded", 0, 0xF3, "INSERT", "00", "1:0;2:0;3:0;4:5;", 1, true}));

// The server answers A's REWRITE or DELETE under its lock, or A's WRITE of another record
// while it holds that lock; then the session is lost before the lock's release. The change is on the server, so the operation keeps the status the
// change gave ("00"); the release's failure is logged and the lock is gone with the session.
// The session is lost for good here: A's account is dropped as it is killed, so no new
// session can be made until it exists again. When instead the session is killed while the
// change runs (it waits for a row that the other user holds), the change's answer is lost:
// 9/201 with the lock lost, and the row stays as it was. Either way the next operation
// makes a new session.
struct ReleaseLostCase {
  const char* label;
  uint8_t change;      // REWRITE (n := 1) or DELETE of record 2, read with lock before, or
                       // WRITE of record 4 (n = 1)
  bool reply_lost;     // killed while the change runs, rather than after its answer
  std::string status;
  const char* rows;    // contador afterwards, "id:n;" each
  size_t arrived;      // A's change statements that reached the server
};

void PrintTo(const ReleaseLostCase& c, std::ostream* os) { *os << c.label; }

class ReleaseLost : public ConcurrencyTest,
                    public ::testing::WithParamInterface<ReleaseLostCase> {};

TEST_P(ReleaseLost, TheChangesOwnAnswerStands) {
  const ReleaseLostCase& c = GetParam();
  const std::string verb = c.change == 0xF4 ? "UPDATE" : c.change == 0xF3 ? "INSERT" : "DELETE";
  TabrelayFile& a = c.reply_lost ? open("contador", kCounterLength)
                                 : open_losable("contador", kCounterLength);
  set_id(a, 2);
  a.call(0xDA);
  ASSERT_EQ(a.status(), "00");
  set_counter(a, 1);
  if (c.change == 0xF3) set_id(a, 4);
  const std::string next_lock = test_db_settings().database + (c.change == 0xF3 ? "contador4" : "contador2");
  log_statements();
  std::unique_ptr<ChildProcess> dba;
  {
    BeforeStatement lose(c.reply_lost ? verb : "SELECT IS_FREE_LOCK(", [&](MYSQL* m) {
      if (!c.reply_lost) {
        lose_connection();
        return;
      }
      // The other user holds the row, so the change waits until the DBA kills A's session.
      ASSERT_TRUE(other.exec("BEGIN"));
      ASSERT_TRUE(other.exec("SELECT n FROM contador WHERE id = 2 FOR UPDATE"));
      const unsigned long session = tabrelay::state().mysql.thread_id(m);
      dba = ChildProcess::start_function([session, verb] {
        SqlSession admin;
        if (session_runs(admin, session, verb) && admin.exec("KILL " + std::to_string(session)))
          say("killed");
      });
    });
    a.call(c.change);
  }
  if (dba) {
    EXPECT_TRUE(dba->wait_for_output("killed\n", 30000)) << dba->output();
    EXPECT_EQ(dba->finish(), 0);
    ASSERT_TRUE(other.exec("ROLLBACK"));
  }
  EXPECT_EQ(status_text(a), c.status) << tabrelay_message();
  EXPECT_EQ(tabrelay_message(), c.status == "00" ? "" : kLockLostMessage);
  EXPECT_EQ(counters(), c.rows);
  size_t arrived = 0;
  for (const std::string& statement : statements_sent())
    if (statement.rfind(verb, 0) == 0) ++arrived;
  EXPECT_EQ(arrived, c.arrived);
  const std::string log = folder.read();
  if (!c.reply_lost) {  // the release failed, and only the release
    EXPECT_NE(log.find("Access denied"), std::string::npos) << log;
    EXPECT_EQ(log.find(verb), std::string::npos) << log;
  }
  EXPECT_FALSE(tabrelay::PerTableBlock::at(a.fcd().file_handle())->holds_lock());
  EXPECT_TRUE(free_on_server(test_db_settings().database + "contador2"));

  // The next operation makes a new session and takes the lock there.
  if (!c.reply_lost) create_account("perdida", "senha");
  a.call(0xDA);
  EXPECT_EQ(status_text(a), c.change == 0xF7 && !c.reply_lost ? "23" : "00") << tabrelay_message();
  if (a.status() == "00") {
    EXPECT_FALSE(free_on_server(next_lock));
  }
  a.close();
  if (!c.reply_lost) other.exec("DROP USER 'perdida'@'127.0.0.1', 'perdida'@'localhost'");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReleaseLost,
    ::testing::Values(
        ReleaseLostCase{"RewriteAnsweredThenSessionLost", 0xF4, false, "00", "1:0;2:1;3:0;", 1},
        ReleaseLostCase{"DeleteAnsweredThenSessionLost", 0xF7, false, "00", "1:0;3:0;", 1},
        ReleaseLostCase{"WriteAnsweredThenSessionLost", 0xF3, false, "00", "1:0;2:0;3:0;4:1;", 1},
        ReleaseLostCase{"RewriteReplyLost", 0xF4, true, "9/201", "1:0;2:0;3:0;", 1},
        ReleaseLostCase{"DeleteReplyLost", 0xF7, true, "9/201", "1:0;2:0;3:0;", 1}));

// A server of the test's own that restarts under A. contador as above; B, the other user, is
// a process forked before A connects, which opens the file when told.
class RestartedServer : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(server.exec("CREATE TABLE contador (id INT UNSIGNED NOT NULL PRIMARY KEY,"
                            " n INT UNSIGNED NOT NULL)"));
    ASSERT_TRUE(server.exec("INSERT INTO contador VALUES (1, 0), (2, 0), (3, 0)"));
  }
  void TearDown() override {
    if (a.fcd().file_handle() != nullptr) a.close();
  }

  std::string counters() const {
    return server.value("SELECT GROUP_CONCAT(CONCAT(id, ':', n) ORDER BY id SEPARATOR ';')"
                        " FROM contador");
  }
  // How many of the statements that the server session `id` sent since the general log
  // began match the LIKE pattern `pattern`.
  std::string sent_by(unsigned long id, const std::string& pattern) const {
    return server.value("SELECT COUNT(*) FROM mysql.general_log WHERE command_type = 'Query'"
                        " AND thread_id = " + std::to_string(id) + " AND argument LIKE '" +
                        pattern + "'");
  }
  static void set_id(TabrelayFile& f, uint64_t id) { bytes::put_be(f.record.data(), 5, id); }
  static uint64_t counter(TabrelayFile& f) { return bytes::get_be(f.record.data() + 5, 5); }
  static void set_counter(TabrelayFile& f, uint64_t n) { bytes::put_be(f.record.data() + 5, 5, n); }

  WorkFolder folder;
  PrivateServer server{folder};
  TabrelayFile a{server.file_name("contador"), 10};
};

// A holds record 2's lock; the server restarts, and the session that A's next operation
// makes gets the old session's connection id (the server numbers its sessions from the same
// start after each start, and A's is its first both times). The lock is lost all the same:
// the operation answers 9/201 with the lock lost, and A sends no change and no lock statement
// on the new session. B meanwhile takes the lock, reads the row and rewrites it; the row is as
// B left it. A's next READ WITH LOCK takes the lock anew on the server.
struct RestartCase {
  const char* label;
  uint8_t operation;  // REWRITE (n := 1), DELETE, READ WITH LOCK or UNLOCK of record 2
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.label; }

class SessionWithTheOldId : public RestartedServer,
                            public ::testing::WithParamInterface<RestartCase> {};

TEST_P(SessionWithTheOldId, LosesEveryLockOfTheOldSession) {
  const RestartCase& c = GetParam();
  const std::string name = server.file_name("contador");
  auto b = ChildProcess::start_function([name] {
    TabrelayFile f(name, 10);
    wait_for_line();
    f.open(0x02);
    set_id(f, 2);
    f.call(0xDA);
    say("B " + status_text(f) + " n " + std::to_string(counter(f)));
    wait_for_line();
    set_counter(f, 7);
    f.call(0xF4);
    say("B " + status_text(f));
    wait_for_line();
    f.close();
  });
  ASSERT_TRUE(server.restart());  // A's session is the first of this start
  a.open(0x02);
  ASSERT_EQ(a.status(), "00") << tabrelay_message();
  const unsigned long old_id = tabrelay::state().mysql.thread_id(&tabrelay::state().connection);
  set_id(a, 2);
  a.call(0xDA);
  ASSERT_EQ(a.status(), "00");
  ASSERT_TRUE(server.restart("--general-log=1 --log-output=TABLE"));

  unsigned long new_id = 0;
  {
    // Right after the first ping that a session answers, B takes the lock and reads.
    BeforeStatement between("", [&](MYSQL* m) {
      new_id = tabrelay::state().mysql.thread_id(m);
      b->write_input("\n");
      ASSERT_TRUE(b->wait_for_output("B 00 n 0\n", 30000)) << b->output();
    });
    set_id(a, 2);
    set_counter(a, 1);
    a.call(c.operation);
  }
  ASSERT_EQ(new_id, old_id) << "the new session was to get the old session's id";
  EXPECT_EQ(status_text(a), "9/201");
  EXPECT_EQ(tabrelay_message(), kLockLostMessage);
  EXPECT_EQ(sent_by(new_id, "UPDATE%"), "0");
  EXPECT_EQ(sent_by(new_id, "DELETE%"), "0");
  EXPECT_EQ(sent_by(new_id, "%\\_LOCK(%"), "0");
  b->write_input("\n");
  ASSERT_TRUE(b->wait_for_output("n 0\nB 00\n", 30000)) << b->output();
  EXPECT_EQ(counters(), "1:0;2:7;3:0");

  b->write_input("\n");
  EXPECT_EQ(b->finish(), 0);
  set_id(a, 2);
  a.call(0xDA);
  EXPECT_EQ(a.status(), "00") << tabrelay_message();
  EXPECT_EQ(counter(a), 7u);
  EXPECT_EQ(sent_by(new_id, "SELECT GET\\_LOCK(%"), "1");
  EXPECT_EQ(server.value("SELECT IS_USED_LOCK(CONCAT(DATABASE(), 'contador2'))"),
            std::to_string(new_id));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SessionWithTheOldId,
    ::testing::Values(RestartCase{"Rewrite", 0xF4}, RestartCase{"Delete", 0xF7},
                      RestartCase{"ReadWithLock", 0xDA}, RestartCase{"Unlock", 0x0E}));

// The server answers A's REWRITE or DELETE under its lock and then stops, before the lock's
// release: the change keeps its "00", is on the server once, and the release's failure is
// logged. Once the server is back, the next operation makes a new session.
class ServerStoppedBeforeTheRelease : public RestartedServer,
                                      public ::testing::WithParamInterface<uint8_t> {};

TEST_P(ServerStoppedBeforeTheRelease, TheChangeKeepsItsStatus) {
  const uint8_t change = GetParam();
  const std::string logged = "--general-log=1 --log-output=TABLE";
  ASSERT_TRUE(server.restart(logged));
  a.open(0x02);
  ASSERT_EQ(a.status(), "00") << tabrelay_message();
  const unsigned long id = tabrelay::state().mysql.thread_id(&tabrelay::state().connection);
  set_id(a, 2);
  a.call(0xDA);
  ASSERT_EQ(a.status(), "00");
  {
    BeforeStatement stop("SELECT IS_FREE_LOCK(", [&](MYSQL*) { ASSERT_TRUE(server.halt()); });
    set_counter(a, 1);
    a.call(change);
  }
  EXPECT_EQ(a.status(), "00") << tabrelay_message();
  EXPECT_EQ(tabrelay_message(), "");
  const std::string log = folder.read();
  EXPECT_NE(log.find("Can't connect"), std::string::npos) << log;
  EXPECT_EQ(log.find(change == 0xF4 ? "UPDATE" : "DELETE"), std::string::npos) << log;

  ASSERT_TRUE(server.restart(logged));
  EXPECT_EQ(counters(), change == 0xF4 ? "1:0;2:1;3:0" : "1:0;3:0");
  EXPECT_EQ(sent_by(id, change == 0xF4 ? "UPDATE%" : "DELETE%"), "1");
  set_id(a, change == 0xF4 ? 2 : 3);
  a.call(0xDA);
  EXPECT_EQ(a.status(), "00") << tabrelay_message();
  EXPECT_EQ(counter(a), change == 0xF4 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Changes, ServerStoppedBeforeTheRelease,
                         ::testing::Values(uint8_t{0xF4}, uint8_t{0xF7}),
                         [](const auto& info) {
                           return std::string(info.param == 0xF4 ? "Rewrite" : "Delete");
                         });

// mutavel: id INT UNSIGNED (5) primary key, nome CHAR(6), cidade CHAR(6): 17 bytes.
struct DefinitionChange {
  const char* label;
  const char* alter;
  std::string write_status;  // WRITE of (2, bia, sp) after the change
  const char* row_2;         // what the table then holds for id 2 (all its columns)
};

void PrintTo(const DefinitionChange& c, std::ostream* os) { *os << c.label; }

class ChangedDefinition : public RecordTest, public ::testing::WithParamInterface<DefinitionChange> {};

TEST_P(ChangedDefinition, ReadRefusesAndWriteStoresNothingInAWrongColumn) {
  const DefinitionChange& c = GetParam();
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS mutavel"));
  ASSERT_TRUE(other.exec("CREATE TABLE mutavel (id INT UNSIGNED NOT NULL PRIMARY KEY,"
                         " nome CHAR(6) NOT NULL, cidade CHAR(6) NOT NULL)"));
  ASSERT_TRUE(other.exec("INSERT INTO mutavel VALUES (1, 'ana', 'rio')"));
  TabrelayFile& f = open("mutavel", 17);
  ASSERT_TRUE(other.exec(std::string("ALTER TABLE mutavel ") + c.alter)) << other.last_error();

  const std::string changed = "Estrutura da Tabela mudou desde a abertura, feche e abra o arquivo (mutavel).";
  std::fill(f.record.begin(), f.record.end(), 'Z');
  bytes::put_be(f.record.data(), 5, 1);
  const std::string before = f.record_text();
  for (uint8_t code : {0xF6, 0xDA, 0xEB}) {
    f.call(code);
    EXPECT_EQ(f.status(), "95") << int(code);
    EXPECT_EQ(tabrelay_message(), changed) << int(code);
    EXPECT_EQ(f.record_text(), before) << int(code);
  }
  f.call(0xF5);  // the START kept no result set
  EXPECT_EQ(f.status(), "23");
  EXPECT_EQ(f.record_text(), before);

  bytes::put_be(f.record.data(), 5, 2);
  const std::string values = pad("bia", 6) + pad("sp", 6);
  std::copy(values.begin(), values.end(), f.record.begin() + 5);
  f.call(0xF3);
  EXPECT_EQ(status_text(f), c.write_status);
  std::string row;
  for (auto& r : other.rows("SELECT * FROM mutavel WHERE id = 2"))
    for (auto& v : r) row += v + ";";
  EXPECT_EQ(row, c.row_2);
  f.close();
  ASSERT_TRUE(other.exec("DROP TABLE mutavel"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedDefinition,
    ::testing::Values(
        DefinitionChange{"ColumnDropped", "DROP COLUMN cidade", "9/200", ""},
        DefinitionChange{"ColumnAddedBeforeAnother",
                         "ADD COLUMN extra CHAR(6) NOT NULL DEFAULT 'xx' AFTER id", "00",
                         "2;xx;bia;sp;"},
        DefinitionChange{"DroppedAndAddedSameCount",
                         "DROP COLUMN cidade, ADD COLUMN outra INT NOT NULL DEFAULT 5", "9/200",
                         ""}));

// Reopened after every FCD closed, the file reads the new definition.
TEST_F(RecordTest, ReopeningReadsTheChangedDefinition) {
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS mutavel"));
  ASSERT_TRUE(other.exec("CREATE TABLE mutavel (id INT UNSIGNED NOT NULL PRIMARY KEY,"
                         " nome CHAR(6) NOT NULL)"));
  ASSERT_TRUE(other.exec("INSERT INTO mutavel VALUES (1, 'ana')"));
  TabrelayFile& f = open("mutavel", 11);
  ASSERT_TRUE(other.exec("ALTER TABLE mutavel ADD COLUMN uf CHAR(2) NOT NULL DEFAULT 'RJ'"));
  bytes::put_be(f.record.data(), 5, 1);
  f.call(0xF6);
  EXPECT_EQ(f.status(), "95");
  f.close();
  TabrelayFile& g = open("mutavel", 13);
  bytes::put_be(g.record.data(), 5, 1);
  g.call(0xF6);
  EXPECT_EQ(g.status(), "00");
  EXPECT_EQ(g.record_text().substr(5), "ana   RJ");
  g.close();
  ASSERT_TRUE(other.exec("DROP TABLE mutavel"));
}

// SELECT * leaves an invisible column out, so its rows would shift into the wrong fields.
TEST_F(RecordTest, InvisibleColumnIsRefusedAtOpen) {
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS oculta"));
  ASSERT_TRUE(other.exec("CREATE TABLE oculta (id INT UNSIGNED NOT NULL PRIMARY KEY,"
                         " segredo CHAR(3) INVISIBLE, nome CHAR(4) NOT NULL)"));
  expect_open_refuses("oculta", 12, "segredo");
  ASSERT_TRUE(other.exec("DROP TABLE oculta"));
}

// The field list also holds the columns that the server keeps for itself and the column list
// does not show: DB_ROW_HASH_1 for a UNIQUE key on a long text or blob. SELECT * does not
// deliver them either, so OPEN refuses the table as it refuses an invisible column, naming
// the first such column of the field list (hash columns come after every other), and asks
// the server nothing more for it than the column list.
struct HiddenColumnCase {
  const char* label;
  const char* columns;
  size_t record_length;  // every column of the field list, hidden ones too
  const char* named;
};

void PrintTo(const HiddenColumnCase& c, std::ostream* os) { *os << c.label; }

class HiddenColumn : public RecordTest, public ::testing::WithParamInterface<HiddenColumnCase> {};

TEST_P(HiddenColumn, IsRefusedAtOpenNamingTheFirst) {
  const HiddenColumnCase& c = GetParam();
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS unica"));
  ASSERT_TRUE(other.exec(std::string("CREATE TABLE unica (") + c.columns + ")"))
      << other.last_error();
  log_statements();
  files.push_back(std::make_unique<TabrelayFile>(test_db_file_name("unica"), c.record_length));
  TabrelayFile& f = *files.back();
  f.open(0x02);
  EXPECT_EQ(f.status(), "95");
  EXPECT_EQ(tabrelay_message(),
            std::string("N\xE3o consegue definir estrutura da Tabela, coluna (") + c.named + ").");
  EXPECT_EQ(f.fcd().file_handle(), nullptr);
  EXPECT_EQ(f.fcd().open_mode(), tabrelay::kOpenModeClosed);
  // The session's mode, set as the connection is made, then the one request of the OPEN.
  EXPECT_EQ(statements_sent(),
            (std::vector<std::string>{tabrelay::kSessionModeCommand, "SHOW COLUMNS FROM `unica`"}));
  ASSERT_TRUE(other.exec("DROP TABLE unica"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenColumn,
    ::testing::Values(
        HiddenColumnCase{"HashOfUniqueText",
                         "a CHAR(4) NOT NULL PRIMARY KEY, b TEXT(200), UNIQUE KEY ub (b)", 263,
                         "DB_ROW_HASH_1"},
        HiddenColumnCase{"HashesOfTwoUniqueKeys",
                         "a CHAR(4) NOT NULL PRIMARY KEY, b TEXT(200), c TINYBLOB,"
                         " UNIQUE KEY ub (b), UNIQUE KEY uc (c)",
                         522, "DB_ROW_HASH_1"},
        HiddenColumnCase{"InvisibleBeforeHash",
                         "a CHAR(4) NOT NULL PRIMARY KEY, s CHAR(3) INVISIBLE, b TEXT(200),"
                         " UNIQUE KEY ub (b)",
                         266, "s"}));

// A common grant for an audit or log table: INSERT alone. OPEN asks the server only what
// that right lets a user see (the field list, the column list, SHOW INDEX), so such a user
// opens the table OUTPUT and writes; a table of the same grant with an invisible column is
// still refused at OPEN.
TEST_F(RecordTest, UserThatMayOnlyInsertOpensOutputAndWrites) {
  const std::string db = "`" + test_db_settings().database + "`";
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS registro, oculta"));
  ASSERT_TRUE(other.exec("CREATE TABLE registro (id INT UNSIGNED NOT NULL PRIMARY KEY,"
                         " txt CHAR(4) NOT NULL)"));
  ASSERT_TRUE(other.exec("CREATE TABLE oculta (id INT UNSIGNED NOT NULL PRIMARY KEY,"
                         " segredo CHAR(3) INVISIBLE, nome CHAR(4) NOT NULL)"));
  const std::string accounts = "'so_insere'@'127.0.0.1', 'so_insere'@'localhost'";
  ASSERT_TRUE(other.exec("DROP USER IF EXISTS " + accounts));
  for (const char* host : {"127.0.0.1", "localhost"}) {
    const std::string account = std::string("'so_insere'@'") + host + "'";
    ASSERT_TRUE(other.exec("CREATE USER " + account + " IDENTIFIED BY 'senha'"));
    for (const char* table : {"registro", "oculta"})
      ASSERT_TRUE(other.exec("GRANT INSERT ON " + db + "." + table + " TO " + account));
  }

  TabrelayFile& f = file_as("so_insere", "senha", "registro", 9);
  f.open(0x01);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  bytes::put_be(f.record.data(), 5, 7);
  std::copy_n("novo", 4, f.record.begin() + 5);
  f.call(0xF3);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  const auto rows = other.rows("SELECT id, txt FROM registro");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0] + "," + rows[0][1], "7,novo");

  TabrelayFile& g = file_as("so_insere", "senha", "oculta", 12);
  g.open(0x01);
  EXPECT_EQ(g.status(), "95");
  EXPECT_EQ(tabrelay_message(), "N\xE3o consegue definir estrutura da Tabela, coluna (segredo).");
  EXPECT_EQ(g.fcd().file_handle(), nullptr);
  f.close();
  EXPECT_EQ(f.status(), "00");
  EXPECT_TRUE(other.exec("DROP USER " + accounts));
  ASSERT_TRUE(other.exec("DROP TABLE registro, oculta"));
}

// REWRITE and DELETE find their row through the first index. When it is not unique, the
// record (aaaa, 2) cannot be told from (aaaa, 1): both are refused and no row changes. A
// unique first index without a primary key serves as before.
struct FirstIndexCase {
  const char* label;
  const char* index;
  std::string status;
  const char* rows_after_rewrite;
};

void PrintTo(const FirstIndexCase& c, std::ostream* os) { *os << c.label; }

class FirstIndex : public RecordTest, public ::testing::WithParamInterface<FirstIndexCase> {};

TEST_P(FirstIndex, RewriteAndDeleteOfTheSecondRowSharingTheKey) {
  const FirstIndexCase& c = GetParam();
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS dupla"));
  ASSERT_TRUE(other.exec(std::string("CREATE TABLE dupla (c CHAR(4) NOT NULL,"
                                     " n INT UNSIGNED NOT NULL, ") + c.index + ")"));
  ASSERT_TRUE(other.exec("INSERT INTO dupla VALUES ('aaaa', 1), ('bbbb', 3)"));
  if (c.status != "00") {
    ASSERT_TRUE(other.exec("INSERT INTO dupla VALUES ('aaaa', 2)"));
  }
  TabrelayFile& f = open("dupla", 9);
  // The table is kept as one whose first index is not unique while it is open, and only then.
  EXPECT_EQ(tabrelay::non_unique_first_index_count(), c.status == "00" ? 0u : 1u);
  std::copy_n("aaaa", 4, f.record.begin());
  f.call(0xEB);
  f.call(0xF5);
  if (c.status != "00") f.call(0xF5);  // the second row with the key
  ASSERT_EQ(f.status(), "00");
  bytes::put_be(f.record.data() + 4, 5, 9);
  f.call(0xF4);
  EXPECT_EQ(f.status(), c.status);
  if (c.status != "00") {
    EXPECT_EQ(tabrelay_message(),
              "Tabela sem chave \xFAnica para identificar o registro (dupla).");
  }
  std::string rows;
  for (auto& r : other.rows("SELECT c, n FROM dupla ORDER BY c, n")) rows += r[0] + r[1] + ";";
  EXPECT_EQ(rows, c.rows_after_rewrite);
  f.call(0xF7);
  EXPECT_EQ(f.status(), c.status);
  EXPECT_EQ(count("dupla WHERE c = 'aaaa'"), c.status == "00" ? "0" : "2");
  f.close();
  EXPECT_EQ(tabrelay::non_unique_first_index_count(), 0u) << "forgotten at the last CLOSE";
  ASSERT_TRUE(other.exec("DROP TABLE dupla"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstIndex,
    ::testing::Values(FirstIndexCase{"NotUnique", "INDEX por_c (c)", "95", "aaaa1;aaaa2;bbbb3;"},
                      FirstIndexCase{"UniqueWithoutPrimaryKey", "UNIQUE INDEX por_c (c)", "00",
                                     "aaaa9;bbbb3;"}));

}  // namespace
