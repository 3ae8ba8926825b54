// READ: walks forwards and backwards over the result set of the last positioning, the
// change of direction, random reads and the rewriting of the operation code's second byte.
#include <algorithm>

#include "record_fixture.h"
#include "tabrelay_state.h"

namespace {

// Reads with `code` and returns the keys read until a status other than "00".
std::vector<std::string> walk(TabrelayFile& f, uint8_t code, int times) {
  std::vector<std::string> keys;
  for (int i = 0; i < times; ++i) {
    f.call(code);
    keys.push_back(f.status() == "00" ? RecordTest::chave2_key(f) : f.status());
  }
  return keys;
}

using Keys = std::vector<std::string>;

// A START, a walk past the last row in one direction ("10", then "23": no result set, the
// direction kept), then a walk the other way, which positions again from the record area.
// A walk sends a statement only where it positions.
// Every walk starts from the key a, b in the record area.
struct WalkCase {
  const char* label;
  const char* a;
  const char* b;
  uint8_t start_code;  // 0: none
  uint8_t read_code;
  Keys keys;
  size_t sent;  // statements sent during that walk
  uint8_t back_code;
  Keys back_keys;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.label; }

class ReadWalk : public RecordTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ReadWalk, PastTheEndThenBack) {
  const WalkCase& c = GetParam();
  TabrelayFile& f = open_chave2();
  set_chave2(f, c.a, c.b);
  if (c.start_code) f.call(c.start_code);
  log_statements();
  EXPECT_EQ(walk(f, c.read_code, 5), c.keys);
  EXPECT_EQ(statements_sent().size(), c.sent);
  EXPECT_EQ(walk(f, c.back_code, 2), c.back_keys);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, ReadWalk,
    ::testing::Values(
        WalkCase{"NextPastTheEnd", "P", "X", 0xEB,
                 0xF5, {"P,X", "P,Z", "Q,A", "10", "23"}, 0,
                 0xF9, {"Q,A", "P,Z"}},
        WalkCase{"PreviousPastTheStart", "P", "X", 0xFF,
                 0xF9, {"P,X", "P,A", "A,X", "10", "23"}, 0,
                 0xF5, {"A,X", "P,A"}},
        // x"F1" after a forward START positions again with x"FF" and walks backwards.
        WalkCase{"ReadPositionAfterForwardStart", "P", "X", 0xEB,
                 0xF1, {"P,X", "P,A", "A,X", "10", "23"}, 1,
                 0xD9, {"A,X", "P,A"}},
        // READ NEXT positions beyond the last key: the positioning's "23" ends the READ and
        // its empty result set is kept, so the next READ NEXT meets its end ("10").
        WalkCase{"NextBeyondTheLastKey", "Q", "B", 0,
                 0xF5, {"23", "10", "23", "23", "23"}, 1,
                 0xF9, {"Q,A", "P,Z"}}));

TEST_F(RecordTest, ChangingDirectionReturnsTheCurrentRecordFirst) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "A");
  f.call(0xEB);
  EXPECT_EQ(walk(f, 0xF5, 3), (Keys{"P,A", "P,X", "P,Z"}));
  EXPECT_EQ(walk(f, 0xF9, 3), (Keys{"P,Z", "P,X", "P,A"}));
  EXPECT_EQ(walk(f, 0xF5, 2), (Keys{"P,A", "P,X"}));
  // x"F1" reads backwards like READ PREVIOUS.
  EXPECT_EQ(walk(f, 0xF1, 2), (Keys{"P,X", "P,A"}));
}

TEST_F(RecordTest, ReadNextAsTheFirstOperationPositionsFromTheRecordArea) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "", "");
  EXPECT_EQ(walk(f, 0xF5, 2), (Keys{"A,X", "P,A"}));
  EXPECT_EQ(tabrelay_command(),
            "SELECT * FROM chave2 USE INDEX(`PRIMARY`) WHERE (`a`, `b`) >= (' ', ' ')"
            " ORDER BY  `a` ASC,`b` ASC");
}

// Every READ code in its class: next codes read on after a forward START, previous codes
// back after a backward one, random and direct codes the record named. The lock-class codes
// hold the lock of the record read, the others none; the caller's code is written back.
TEST_F(RecordTest, EveryReadCodeReadsInItsClass) {
  struct Class {
    std::vector<uint8_t> codes;
    uint8_t start;  // 0: none
    Keys keys;
  };
  const Class classes[] = {
      {{0xF5, 0x8D, 0xD8, 0xD9}, 0xEB, {"P,X", "P,Z"}},
      {{0xF9, 0x8C, 0xDE, 0xDF, 0xF1}, 0xFF, {"P,X", "P,A"}},
      {{0xF6, 0x8E, 0xDA, 0xDB, 0xC9, 0x8F, 0xD6, 0xD7}, 0, {"P,X", "P,X"}},
  };
  const std::vector<uint8_t> lock_class = {0xD8, 0xDE, 0xDA, 0xD6};
  TabrelayFile& f = open_chave2();
  for (const Class& c : classes) {
    for (uint8_t code : c.codes) {
      set_chave2(f, "P", "X");
      if (c.start) f.call(c.start);
      EXPECT_EQ(walk(f, code, 2), c.keys) << int(code);
      EXPECT_EQ(f.operation[1], code);
      std::string last = c.keys.back();
      last.erase(1, 1);
      const bool locks = std::count(lock_class.begin(), lock_class.end(), code) > 0;
      EXPECT_EQ(free_on_server(lock_of(last)), !locks) << int(code);
      f.call(0x0E);
    }
  }
}

TEST_F(RecordTest, RandomReadFetchesOneRow) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "Z");
  f.call(0xF6);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(f.record_text(), "P  Z  pz        ");
  EXPECT_EQ(tabrelay_command(),
            "SELECT * FROM chave2 USE INDEX(`PRIMARY`) WHERE (`a`, `b`) = ('P', 'Z')"
            " ORDER BY  `a` ASC,`b` ASC LIMIT 1");
  // READ NEXT right after a random read returns the same record again.
  EXPECT_EQ(walk(f, 0xF5, 2), (Keys{"P,Z", "Q,A"}));
}

TEST_F(RecordTest, RandomReadOfAMissingKey) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "Y", "antes");
  f.call(0xF6);
  EXPECT_EQ(f.status(), "23");
  EXPECT_EQ(tabrelay_message(), kNotFoundMessage);
  EXPECT_EQ(f.operation[1], 0xE9);
  EXPECT_EQ(f.record_text(), "P  Y  antes     ");
  // No result set is held: READ NEXT positions again.
  EXPECT_EQ(walk(f, 0xF5, 1), (Keys{"P,Z"}));
}

TEST_F(RecordTest, AutomaticLockingTakesTheLockAndLeavesD8) {
  files.push_back(std::make_unique<TabrelayFile>(test_db_file_name("chave2"), 16));
  TabrelayFile& f = *files.back();
  f.fcd().set_lock_mode(2);
  f.open(0x02);
  ASSERT_EQ(f.status(), "00");
  set_chave2(f, "P", "X");
  f.call(0xF5);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(f.operation[1], 0xD8);
  EXPECT_FALSE(free_on_server(lock_of("PX")));
  // A random read is locked too: the lock moves to its record.
  set_chave2(f, "Q", "A");
  f.call(0xF6);
  EXPECT_EQ(f.status(), "00");
  EXPECT_EQ(f.operation[1], 0xD8);
  EXPECT_TRUE(free_on_server(lock_of("PX")));
  EXPECT_FALSE(free_on_server(lock_of("QA")));
  // Lock mode 2 without open mode I-O locks nothing.
  files.push_back(std::make_unique<TabrelayFile>(test_db_file_name("chave2"), 16));
  TabrelayFile& input = *files.back();
  input.fcd().set_lock_mode(2);
  input.open(0x00);
  set_chave2(input, "P", "Z");
  input.call(0xF6);
  EXPECT_EQ(input.status(), "00");
  EXPECT_EQ(input.operation[1], 0xF6);
  EXPECT_TRUE(free_on_server(lock_of("PZ")));
}

// Only a READ that reaches a row touches the held lock: the end of the rows, a READ without
// result set, a failed positioning and a closed FCD leave it held.
TEST_F(RecordTest, AReadThatReachesNoRowKeepsTheHeldLock) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "Q", "A");
  f.call(0xEB);
  f.call(0xD8);
  ASSERT_EQ(f.status(), "00");
  auto still_held = [&](uint8_t code, const std::string& status) {
    f.call(code);
    EXPECT_EQ(f.status(), status) << int(code);
    EXPECT_FALSE(free_on_server(lock_of("QA"))) << int(code);
  };
  still_held(0xF5, "10");
  still_held(0xF5, "23");
  set_chave2(f, "P", "Y");
  still_held(0xF6, "23");  // the probe finds no row
  f.fcd().set_open_mode(tabrelay::kOpenModeClosed);
  still_held(0xF5, kStatusClosed);
  f.fcd().set_open_mode(0x02);
  // A READ that reaches a row without lock gives it up.
  EXPECT_EQ(walk(f, 0xF5, 1), (Keys{"P,Z"}));
  EXPECT_TRUE(free_on_server(lock_of("QA")));
}

TEST_F(RecordTest, ReadOnAClosedFcdChangesNothing) {
  TabrelayFile& f = open_chave2();
  char where[2048] = "`nome` = 'qa'";
  rts::call("MontaWhere", where);
  f.fcd().set_open_mode(tabrelay::kOpenModeClosed);
  f.call(0xF6);
  EXPECT_EQ(f.status(), kStatusClosed);
  EXPECT_EQ(f.operation[1], 0xF6);
  EXPECT_EQ(std::string(tabrelay::state().extra_where), where);  // still set
  f.fcd().set_open_mode(0x02);
}

// The client has no column lengths for the fetched row: "91" with its message and the record
// area as it was; a held lock is given up (its statements leave the message as it is), no
// lock is taken, and the result set stays held, positioned after the row.
TEST_F(RecordTest, MissingColumnLengthsGive91AndGiveUpTheHeldLock) {
  TabrelayFile& f = open_chave2();
  set_chave2(f, "P", "A");
  f.call(0xEB);
  auto& client = tabrelay::state().mysql;
  const auto real_lengths = client.fetch_lengths;
  const auto no_lengths = [](MYSQL_RES*) -> unsigned long* { return nullptr; };

  set_chave2(f, "P", "A", "antes");
  client.fetch_lengths = no_lengths;
  f.call(0xF5);  // row P,A
  client.fetch_lengths = real_lengths;
  EXPECT_EQ(f.status(), "91");
  EXPECT_EQ(tabrelay_message(), "Erro na montagem da estrutura da mascara (FD)");
  EXPECT_EQ(f.record_text(), "P  A  antes     ");
  EXPECT_EQ(f.operation[1], 0xF5);

  f.call(0xD8);  // row P,X, locked
  ASSERT_EQ(f.status(), "00");
  ASSERT_FALSE(free_on_server(lock_of("PX")));
  client.fetch_lengths = no_lengths;
  f.call(0xF5);  // row P,Z
  client.fetch_lengths = real_lengths;
  EXPECT_EQ(f.status(), "91");
  EXPECT_EQ(tabrelay_message(), "Erro na montagem da estrutura da mascara (FD)");
  EXPECT_EQ(chave2_key(f), "P,X");
  EXPECT_TRUE(free_on_server(lock_of("PX")));
  EXPECT_EQ(tabrelay_command(), "SELECT RELEASE_LOCK('" + lock_of("PX") + "')");

  EXPECT_EQ(walk(f, 0xF5, 2), (Keys{"Q,A", "10"}));
}

// The connection is lost for good: the server ends the session and the account is gone, so
// the client cannot make it again. Only a READ that sends a statement notices.
TEST_F(RecordTest, LostConnectionDuringRead) {
  TabrelayFile& f = open_losable("chave2", 16);
  set_chave2(f, "P", "A");
  f.call(0xEB);
  EXPECT_EQ(walk(f, 0xF5, 1), (Keys{"P,A"}));
  lose_connection();

  // The held result set needs no statement.
  EXPECT_EQ(walk(f, 0xF5, 1), (Keys{"P,X"}));
  // The lock test cannot be sent: the record counts as locked and stays pending.
  f.call(0xD8);
  EXPECT_EQ(f.status(), kStatusLocked);
  EXPECT_EQ(tabrelay_message(), kLockedMessage);
  EXPECT_EQ(chave2_key(f), "P,Z");
  // READ PREVIOUS positions: its SELECT cannot be sent.
  f.call(0xF9);
  EXPECT_EQ(f.status(), extended(201));
  EXPECT_EQ(tabrelay_message(), "");
  EXPECT_EQ(f.operation[1], 0xFF);
  EXPECT_EQ(chave2_key(f), "P,Z");
  // A random READ ends in the COUNT probe, which cannot be sent either: not "23".
  f.call(0xF6);
  EXPECT_EQ(f.status(), extended(201));
  EXPECT_EQ(tabrelay_message(), "Perdeu a conex\xE3o com o servidor");
  EXPECT_EQ(f.operation[1], 0xE9);
}

}  // namespace
