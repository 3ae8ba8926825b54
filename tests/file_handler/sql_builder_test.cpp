// The statement builder: pieces up to their NUL and width, and overflow reported instead of
// a statement cut short.
#include <gtest/gtest.h>

#include <string>

#include "sql_builder.h"
#include "tabrelay_state.h"

namespace {

using namespace tabrelay;

// The table piece stops at its NUL after "cli", and full stops at its width because it holds no
// NUL; 14 + 3 + 1 + 4 gives 22, and the ten bytes past the text must still be NUL.
TEST(SqlBuilder, TakesEachPieceUpToItsNulAndItsWidth) {
  char target[32];
  const char table[8] = {'c', 'l', 'i', '\0', 'x', 'x', 'x', 'x'};
  const char full[4] = {'a', 'b', 'c', 'd'};  // no NUL: the width ends it
  SqlBuilder sql = SqlBuilder::fresh(target, sizeof target);
  sql.append("SELECT * FROM ").append(table, sizeof table).append(' ').append(full, sizeof full);
  EXPECT_FALSE(sql.overflowed());
  EXPECT_EQ(std::string(target), "SELECT * FROM cli abcd");
  EXPECT_EQ(sql.length(), 22u);
  EXPECT_EQ(std::string(target + 22, 10), std::string(10, '\0'));
}

// Built without fresh, the builder goes on after the text already in target, up to its NUL.
TEST(SqlBuilder, ContinuesAfterWhatTheTextHolds) {
  char target[16] = "WHERE a";
  SqlBuilder(target, sizeof target).append(" = 1");
  EXPECT_EQ(std::string(target), "WHERE a = 1");
}

// A width of 10 holds 9 characters and the NUL; after "DELETE" (6), " WHERE" would need 6 more, so
// it is left out whole, and "x" after the overflow is not added either.
TEST(SqlBuilder, FillsToOneByteShortOfTheWidthAndNeverCutsAPiece) {
  char target[10];
  SqlBuilder sql = SqlBuilder::fresh(target, sizeof target);
  sql.append("12345").append("6789");  // 9 bytes and the NUL: fits
  EXPECT_FALSE(sql.overflowed());
  EXPECT_EQ(std::string(target), "123456789");

  SqlBuilder more = SqlBuilder::fresh(target, sizeof target);
  more.append("DELETE").append(" WHERE").append("x");  // " WHERE" does not fit whole
  EXPECT_TRUE(more.overflowed());
  EXPECT_EQ(std::string(target), "DELETE");
  EXPECT_EQ(more.length(), 6u);
}

// Four bytes without a NUL leave no room for one, so the builder counts as overflowed from the
// start.
TEST(SqlBuilder, TextFilledToItsWidthTakesNothingMore) {
  char target[4] = {'a', 'b', 'c', 'd'};
  SqlBuilder sql(target, sizeof target);
  EXPECT_TRUE(sql.overflowed());
  sql.append("");
  EXPECT_EQ(std::string(target, 4), "abcd");
}

// The refusal sets the extended status 200 and the message padded with spaces to kMessageWidth.
TEST(SqlBuilder, RefusalSetsItsStatusAndMessage) {
  set_status(status::kOk);
  refuse_statement_too_long();
  EXPECT_EQ(state().status, extended_status(200));
  const std::string text = "Comando SQL longo demais, n\xE3o enviado";
  EXPECT_EQ(std::string(state().message, kMessageWidth),
            text + std::string(kMessageWidth - text.size(), ' '));
}

}  // namespace
