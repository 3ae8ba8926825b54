// The texts behind the statements, without a server: the key condition's pieces and their
// overflow marks, and record lock names.
#include <gtest/gtest.h>

#include <string>

#include "key_condition.h"
#include "record_locks.h"

namespace {

using namespace tabrelay;

// positioning_texts() is shared across tests, so SetUp empties the lists, flags and order list and
// resets relation and direction; without this, pieces from an earlier test would stay in the
// texts.
class KeyTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& t = positioning_texts();
    for (auto* text : {&t.column_list, &t.value_list, &t.column_condition, &t.equal_conditions})
      text->clear();
    t.order_list.clear();
    std::fill(std::begin(t.equal_flags), std::end(t.equal_flags), false);
    // The expected texts below are written against " >= " and " ASC".
    set_relation(" >= ");
    set_sort_direction(" ASC");
  }
  // Bound to the same shared object that SetUp clears.
  PositioningTexts& t = positioning_texts();
};

TEST_F(KeyTexts, TwoColumnKeyGivesEveryPiece) {
  // Flag index 0 belongs to sequence 1, so only `a` = 'P' is added to the row condition.
  t.equal_flags[0] = true;
  append_key_column(1, "a", "P");
  append_key_column(2, "b", "X");
  // Builds the tuple comparison from the columns appended so far and appends the equality tests
  // after it.
  finish_row_condition();
  EXPECT_EQ(t.order_list.view(), " `a` ASC,`b` ASC");
  EXPECT_EQ(t.column_condition.view(), " `a` >= 'P' AND `b` >= 'X'");
  EXPECT_EQ(t.row_condition.view(), "(`a`, `b`) >= ('P', 'X') AND `a` = 'P'");
  EXPECT_FALSE(t.row_condition.overflowed);
}

TEST_F(KeyTexts, SequenceNineNeverGetsAnEqualityTest) {
  std::fill(std::begin(t.equal_flags), std::end(t.equal_flags), true);
  append_key_column(9, "i", "9");
  EXPECT_EQ(t.equal_conditions.view(), "");
}

TEST_F(KeyTexts, ATextThatWouldBeCutIsMarkedAndKeepsOnlyWholePieces) {
  // 2046 characters plus two quotes is exactly 2048, the list's width.
  const std::string fits(2048 - 2, 'v');  // with its two quotes it fills the list's width
  append_key_column(1, "a", fits);
  EXPECT_FALSE(t.value_list.overflowed);
  EXPECT_EQ(t.value_list.view().size(), 2048u);
  // The quoted "w" and its separator cannot fit; the list is marked overflowed and keeps only its
  // earlier whole piece. column_condition carries values too and overflows, while column_list
  // holds only names.
  append_key_column(2, "b", "w");
  EXPECT_TRUE(t.value_list.overflowed);
  EXPECT_EQ(t.value_list.view().size(), 2048u);  // the piece that did not fit is not there
  EXPECT_TRUE(t.column_condition.overflowed);
  EXPECT_FALSE(t.column_list.overflowed);
  finish_row_condition();
  // The overflow mark carries into the row condition built from the marked pieces.
  EXPECT_TRUE(t.row_condition.overflowed);
}

TEST_F(KeyTexts, OrderListHoldsAtMost256Characters) {
  const std::string name(60, 'n');
  for (uint16_t k = 1; k <= 3; ++k) append_key_column(k, name, "1");
  // Each piece is space, backtick, 60 characters, backtick, " ASC" = 67, plus a comma between
  // pieces: three give 203 of 256, and a fourth would pass it.
  EXPECT_FALSE(t.order_list.overflowed);  // 3 x 67 characters
  append_key_column(4, name, "1");
  EXPECT_TRUE(t.order_list.overflowed);
}

struct LockNameCase {
  const char* label;
  std::string database, table, key, expected;
};

void PrintTo(const LockNameCase& c, std::ostream* os) { *os << c.label; }

class LockName : public ::testing::TestWithParam<LockNameCase> {};

TEST_P(LockName, JoinsDatabaseTableAndKey) {
  const LockNameCase& c = GetParam();
  // Fixed-width, zero-filled fields; copy adds no NUL, so the zeros mark where each text ends.
  char database[30] = {}, table[60] = {}, key[256] = {};
  c.database.copy(database, sizeof database);
  c.table.copy(table, sizeof table);
  c.key.copy(key, sizeof key);
  char name[kLockNameWidth];
  build_lock_name(name, database, table, key);
  const std::string built(name, kLockNameWidth);
  // The built name covers the full kLockNameWidth, with NULs after the joined text.
  EXPECT_EQ(built, c.expected + std::string(kLockNameWidth - c.expected.size(), '\0'));
}

// In CutAt128 the name stops at 128 characters: all 30 + 60 of database and table, then only 38 of
// the key's 100. An empty key adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockName,
    ::testing::Values(
        LockNameCase{"Plain", "tosk", "chave2", "PX", "toskchave2PX"},
        LockNameCase{"NoPrimaryKey", "tosk", "semchave", "", "tosksemchave"},
        LockNameCase{"CutAt128", std::string(30, 'd'), std::string(60, 't'), std::string(100, 'k'),
                     std::string(30, 'd') + std::string(60, 't') + std::string(38, 'k')}));

}  // namespace
