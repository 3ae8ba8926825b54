// CLOSE: two FCDs on one table, the ownership marker, the record lock released before
// anything is freed, and the process's connection closed with the last MySQL file and made
// again by the next OPEN.
#include <unistd.h>

#include "record_fixture.h"
#include "rts_testing.h"

namespace {

// The server forgets a closed session a moment after the client has gone.
std::string settled(SqlSession& other, const std::string& sql, const std::string& expected) {
  std::string value;
  for (int i = 0; i < 50; ++i) {
    value = other.value(sql).value_or("");
    if (value == expected) break;
    usleep(20000);
  }
  return value;
}

TEST_F(RecordTest, TwoFcdsOnOneTableTheLastClearsTheMarker) {
  TabrelayFile& first = open_chave2();
  TabrelayFile& second = open_chave2();
  set_chave2(first, "P", "A");
  first.call(0xEB);  // a result set left unread
  first.close();
  EXPECT_EQ(first.status(), "00");
  EXPECT_EQ(tabrelay_message(), "N\xE3o implementado.");  // no statement was sent
  EXPECT_EQ(first.fcd().ownership(), tabrelay::kOwnershipMark);
  EXPECT_EQ(first.fcd().file_handle(), nullptr);
  EXPECT_EQ(first.fcd().open_mode(), tabrelay::kOpenModeClosed);
  first.call(0xF5);
  EXPECT_EQ(first.status(), "47");
  // The other FCD still reads the table.
  set_chave2(second, "Q", "A");
  second.call(0xF6);
  EXPECT_EQ(second.status(), "00");
  second.close();
  EXPECT_EQ(second.status(), "00");
  EXPECT_EQ(tabrelay_message(), "");  // the error check after closing the connection
  EXPECT_EQ(second.fcd().ownership(), 0x00);
  EXPECT_EQ(second.fcd().file_handle(), nullptr);
  // Without the marker the FCD is no longer this handler's: a READ is passed on.
  FhredirRecording recording;
  second.call(0xF5);
  EXPECT_EQ(recording.calls().size(), 1u);
}

TEST_F(RecordTest, CloseReleasesTheLockOnTheServer) {
  TabrelayFile& f = open_chave2();
  TabrelayFile& keeps_connection = open("conta", 15);
  set_chave2(f, "P", "X");
  f.call(0xDA);
  ASSERT_FALSE(free_on_server(lock_of("PX")));
  log_statements();
  f.close();
  EXPECT_EQ(f.status(), "00");
  EXPECT_TRUE(free_on_server(lock_of("PX")));
  EXPECT_EQ(statements_sent(), (std::vector<std::string>{
                                   "SELECT IS_FREE_LOCK('" + lock_of("PX") + "')",
                                   "SELECT RELEASE_LOCK('" + lock_of("PX") + "')"}));
  EXPECT_EQ(tabrelay_message(), "");  // the lock statements' error check
  keeps_connection.close();
}

TEST_F(RecordTest, LastCloseEndsTheConnectionAndTheNextOpenMakesItAgain) {
  const std::string sessions =
      "SELECT COUNT(*) FROM information_schema.processlist WHERE user = '" +
      test_db_settings().user + "'";
  TabrelayFile& f = open_chave2();
  EXPECT_EQ(other.value(sessions), std::string("2"));
  f.close();
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(settled(other, sessions, "1"), "1");
  f.open(0x02);
  ASSERT_EQ(f.status(), "00");
  EXPECT_EQ(other.value(sessions), std::string("2"));
  set_chave2(f, "A", "X");
  f.call(0xF6);
  EXPECT_EQ(f.status(), "00");
}

// The connection made again after the last CLOSE comes from the name being opened, not from
// the one the process first connected with.
TEST_F(RecordTest, NextOpenConnectsFromItsOwnName) {
  const std::string accounts = create_account("segunda", "senha2");
  const std::string sessions =
      "SELECT COUNT(*) FROM information_schema.processlist WHERE user = 'segunda'";
  open_chave2().close();
  TabrelayFile& f = file_as("segunda", "senha2", "chave2", 16);
  f.open(0x02);
  ASSERT_EQ(f.status(), "00") << tabrelay_message();
  EXPECT_EQ(other.value(sessions), std::string("1"));
  f.close();
  EXPECT_EQ(settled(other, sessions, "0"), "0");
  ASSERT_TRUE(other.exec("DROP USER " + accounts));
}


// A lock that cannot be released because the connection is gone: CLOSE completes all the
// same, and the next OPEN connects again. The failed release reports 9/201; the error check
// after closing the connection then finds the client's last error (the refused new session)
// and reports it as 9/200 with its text.
TEST_F(RecordTest, CloseCompletesWhenTheLockCannotBeReleased) {
  TabrelayFile& f = open_losable("chave2", 16);
  set_chave2(f, "P", "X");
  f.call(0xDA);
  ASSERT_EQ(f.status(), "00");
  lose_connection();
  f.close();
  EXPECT_EQ(f.status(), kStatusSqlError);
  EXPECT_NE(tabrelay_message().find("Access denied"), std::string::npos) << tabrelay_message();
  EXPECT_EQ(f.fcd().file_handle(), nullptr);
  EXPECT_EQ(f.fcd().open_mode(), tabrelay::kOpenModeClosed);
  EXPECT_EQ(f.fcd().ownership(), 0x00);
  EXPECT_TRUE(free_on_server(lock_of("PX")));  // the server dropped it with the session
  TabrelayFile& again = open_chave2();
  set_chave2(again, "P", "X");
  again.call(0xDA);
  EXPECT_EQ(again.status(), "00");
}

}  // namespace
