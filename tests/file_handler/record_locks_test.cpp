// Record locks: named locks on the server, seen from another connection; a record locked
// elsewhere, moving a lock, UNLOCK, a table without a primary key, a lock the server dropped.
#include <algorithm>

#include "record_fixture.h"
#include "tabrelay_state.h"

namespace {

TEST_F(RecordTest, RecordLockedElsewhereIsReportedAndOfferedAgain) {
  ASSERT_EQ(other.value("SELECT GET_LOCK('" + lock_of("PX") + "', 0)"), std::string("1"));
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "A");
  f.call(0xEB);
  f.call(0xD8);
  EXPECT_EQ(f.status(), "00");  // P,A
  f.call(0xD8);
  EXPECT_EQ(f.status(), kStatusLocked);
  EXPECT_EQ(tabrelay_message(), kLockedMessage);
  EXPECT_EQ(chave2_key(f), "P,X");  // the record is in the area
  EXPECT_TRUE(free_on_server(lock_of("PA")));  // the lock on P,A was given up
  f.call(0xD8);
  EXPECT_EQ(f.status(), kStatusLocked);
  EXPECT_EQ(chave2_key(f), "P,X");
  ASSERT_EQ(other.value("SELECT RELEASE_LOCK('" + lock_of("PX") + "')"), std::string("1"));
  f.call(0xD8);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(chave2_key(f), "P,X");
  EXPECT_FALSE(free_on_server(lock_of("PX")));
  f.call(0xD8);
  EXPECT_EQ(chave2_key(f), "P,Z");
}

// All files of the process share one connection: a record locked through one FCD is locked
// for every other FCD of the process too.
TEST_F(RecordTest, RecordLockedThroughAnotherFcdOfTheProcess) {
  TabrelayFile& holder = open_chave2();
  TabrelayFile& f = open_chave2();
  set_chave2(holder, "P", "X");
  holder.call(0xDA);
  ASSERT_EQ(holder.status(), "00");
  set_chave2(f, "P", "X");
  f.call(0xDA);
  EXPECT_EQ(f.status(), kStatusLocked);
  EXPECT_EQ(tabrelay_message(), kLockedMessage);
  EXPECT_EQ(f.record_text(), "P  X  px        ");
  f.call(0xF6);  // without lock the record is read
  EXPECT_EQ(f.status(), "00");
  holder.call(0x0E);
  f.call(0xDA);
  EXPECT_EQ(f.status(), "00");
  EXPECT_FALSE(free_on_server(lock_of("PX")));
}

TEST_F(RecordTest, ReadWithoutLockTakesThePendingRecordOnceThenMovesOn) {
  ASSERT_EQ(other.value("SELECT GET_LOCK('" + lock_of("PX") + "', 0)"), std::string("1"));
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  f.call(0xEB);
  f.call(0xD8);
  EXPECT_EQ(f.status(), kStatusLocked);
  f.call(0xF5);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(chave2_key(f), "P,X");
  f.call(0xF5);
  EXPECT_EQ(chave2_key(f), "P,Z");
}

TEST_F(RecordTest, MovingALockAlongThreeRecordsFreesEachPreviousOne) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "A");
  f.call(0xEB);
  log_statements();
  std::string previous;
  for (const char* key : {"PA", "PX", "PZ"}) {
    f.call(0xD8);
    ASSERT_EQ(f.status(), "00");
    std::vector<std::string> expected;
    if (!previous.empty())
      expected = {"SELECT IS_FREE_LOCK('" + lock_of(previous) + "')",
                  "SELECT RELEASE_LOCK('" + lock_of(previous) + "')"};
    expected.push_back("SELECT IS_FREE_LOCK('" + lock_of(key) + "')");
    expected.push_back("SELECT GET_LOCK('" + lock_of(key) + "',1000)");
    // The row as it stands now that the lock is held.
    expected.push_back(reread_of(key));
    EXPECT_EQ(statements_sent(), expected) << key;
    EXPECT_FALSE(free_on_server(lock_of(key))) << key;
    if (!previous.empty()) {
      EXPECT_TRUE(free_on_server(lock_of(previous))) << previous;
    }
    previous = key;
  }
  EXPECT_EQ(tabrelay_command(), reread_of("PZ"));
  // A read with the kept-lock code gives the lock up and takes none.
  f.call(0xD9);
  EXPECT_EQ(chave2_key(f), "Q,A");
  EXPECT_TRUE(free_on_server(lock_of("PZ")));
  EXPECT_TRUE(free_on_server(lock_of("QA")));
}

TEST_F(RecordTest, RereadingTheLockedRecordSendsNothing) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  f.call(0xDA);
  ASSERT_EQ(f.status(), "00");
  log_statements();
  f.call(0xDA);
  EXPECT_EQ(f.status(), "00");
  const std::string condition = " USE INDEX(`PRIMARY`) WHERE (`a`, `b`) = ('P', 'X')";
  EXPECT_EQ(statements_sent(),  // the positioning alone
            (std::vector<std::string>{
                "SELECT COUNT(*) FROM chave2" + condition,
                "SELECT * FROM chave2" + condition + " ORDER BY  `a` ASC,`b` ASC LIMIT 1"}));
  EXPECT_FALSE(free_on_server(lock_of("PX")));
}

TEST_F(RecordTest, TableWithoutPrimaryKeySharesOneLockName) {
  TabrelayFile& f = open("semchave", 4);
  const std::string name = test_db_settings().database + "semchave";
  std::copy_n("    ", 4, f.record.begin());
  f.call(0xEB);
  f.call(0xD8);
  EXPECT_EQ(f.record_text(), "aaaa");
  EXPECT_EQ(tabrelay_command(), "SELECT GET_LOCK('" + name + "',1000)");
  f.call(0xD8);
  EXPECT_EQ(f.record_text(), "bbbb");
  EXPECT_EQ(f.status(), "00");
  EXPECT_FALSE(free_on_server(name));
}

TEST_F(RecordTest, UnlockWithAndWithoutALock) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  f.call(0xF6);
  log_statements();
  f.call(0x0E);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(statements_sent(), std::vector<std::string>{});
  f.call(0xDA);
  ASSERT_FALSE(free_on_server(lock_of("PX")));
  statements_sent();
  f.call(0x0F);
  EXPECT_EQ(f.status(), "00");
  EXPECT_TRUE(free_on_server(lock_of("PX")));
  EXPECT_EQ(statements_sent(), (std::vector<std::string>{
                                   "SELECT IS_FREE_LOCK('" + lock_of("PX") + "')",
                                   "SELECT RELEASE_LOCK('" + lock_of("PX") + "')"}));
}

TEST_F(RecordTest, ALockTheServerDroppedIsForgottenWithoutARelease) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "X");
  f.call(0xDA);
  ASSERT_FALSE(free_on_server(lock_of("PX")));
  // The handler's own connection gives the lock up behind the FCD's back.
  char statement[128];
  std::snprintf(statement, sizeof statement, "SELECT RELEASE_LOCK('%s')", lock_of("PX").c_str());
  MYSQL_RES* result = nullptr;
  rts::call("MysqlQuery", statement, &result);
  ASSERT_NE(result, nullptr);
  tabrelay::state().mysql.free_result(result);
  log_statements();
  f.call(0x0E);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(statements_sent(),
            std::vector<std::string>{"SELECT IS_FREE_LOCK('" + lock_of("PX") + "')"});
  f.call(0x0E);  // no lock held any more: nothing sent
  EXPECT_EQ(statements_sent(), std::vector<std::string>{});
}


// Database, table and key value together longer than a lock name: the name is cut at 128
// characters, and the server takes the cut name.
TEST_F(RecordTest, ALongLockNameIsCutAt128) {
  const std::string table(60, 't');
  const std::string key(80, 'k');
  ASSERT_TRUE(other.exec("DROP TABLE IF EXISTS " + table));
  ASSERT_TRUE(other.exec("CREATE TABLE " + table + " (k CHAR(80) NOT NULL PRIMARY KEY)"));
  ASSERT_TRUE(other.exec("INSERT INTO " + table + " VALUES ('" + key + "')"));
  TabrelayFile& f = open(table, 80);
  std::copy(key.begin(), key.end(), f.record.begin());
  log_statements();
  f.call(0xDA);
  EXPECT_EQ(f.status(), "00") << tabrelay_message();
  const std::string name = (test_db_settings().database + table + key).substr(0, 128);
  const auto sent = statements_sent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "SELECT GET_LOCK('" + name + "',1000)"), sent.end());
  EXPECT_FALSE(free_on_server(name));
  f.close();
  ASSERT_TRUE(other.exec("DROP TABLE " + table));
}

}  // namespace
