// LOWVFIM and the split of a MySQL file name.
#include <gtest/gtest.h>

#include <string>

#include "fcd.h"
#include "mysql_file_name.h"
#include "rts.h"
#include "text.h"

namespace {

using namespace tabrelay;

// An FCD whose assigned name is `name` (its first `length` characters when given).
struct NamedFcd {
  // 100 zero bytes viewed as an FCD in place; the name address points into the caller's string,
  // which must outlive this object.
  unsigned char bytes[100] = {};
  explicit NamedFcd(const std::string& name, size_t length = std::string::npos) {
    fcd().set_name_address(name.data());
    // Without a length the whole name is used; a shorter length makes the FCD's name a prefix.
    fcd().set_name_length(static_cast<uint16_t>(length == std::string::npos ? name.size() : length));
  }
  Fcd& fcd() { return *Fcd::at(bytes); }
};

struct LowvfimCase {
  std::string text;
  int32_t length;
  std::string after;
  int32_t length_after;
};

class Lowvfim : public ::testing::TestWithParam<LowvfimCase> {};

TEST_P(Lowvfim, TurnsTrailingBlanksIntoNuls) {
  LowvfimCase c = GetParam();
  std::string text = c.text;
  int32_t length = c.length;
  // Length goes by address and text by pointer; LOWVFIM rewrites both in place.
  rts::call("LOWVFIM", &length, text.data());
  EXPECT_EQ(text, c.after);
  EXPECT_EQ(length, c.length_after);
}

// Only trailing blanks become NULs ("AB C " → length 4, inner blank kept); NULs already at the end
// count as blanks ("A \0 \0" → 1); length 0 or negative leaves text and length untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lowvfim,
    ::testing::Values(LowvfimCase{"AB C ", 5, std::string("AB C\0", 5), 4},
                      LowvfimCase{"     ", 5, std::string(5, '\0'), 0},
                      LowvfimCase{"AB   ", 0, "AB   ", 0},
                      LowvfimCase{"ABCDE", 5, "ABCDE", 5},
                      LowvfimCase{std::string("A \0 \0", 5), 5, std::string("A\0\0\0\0", 5), 1},
                      LowvfimCase{"AB   ", -3, "AB   ", -3}));

struct SplitCase {
  std::string name;
  std::string host, port_text, user, password, database, table;
  uint32_t port;
};

class NameSplit : public ::testing::TestWithParam<SplitCase> {};

// Trims a fixed-width, padded field so it can be compared with the expected text.
std::string field(const char* f, size_t width) { return std::string(text::trimmed(f, width)); }

TEST_P(NameSplit, FillsTheFields) {
  const SplitCase& c = GetParam();
  NamedFcd named(c.name);
  Fcd& fcd = named.fcd();
  MysqlFileName name;
  // The third argument true fills the password field as well.
  split_mysql_file_name(fcd, name, true);
  EXPECT_EQ(field(name.host, sizeof name.host), c.host);
  EXPECT_EQ(field(name.port_text, sizeof name.port_text), c.port_text);
  EXPECT_EQ(field(name.user, sizeof name.user), c.user);
  EXPECT_EQ(field(name.password, sizeof name.password), c.password);
  EXPECT_EQ(field(name.database, sizeof name.database), c.database);
  EXPECT_EQ(field(name.table_field, sizeof name.table_field), c.table);
  EXPECT_EQ(name.port, c.port);
  // table_text is NUL-ended and holds at most 60 characters, while table_field keeps up to 64: the
  // 70-character name gives 64 and 60.
  const std::string table_text = c.table.substr(0, 60);
  EXPECT_EQ(std::string(name.table_text), table_text);
}

const std::string k70(70, 'x');

// Worked numbers: port text "123456" gives port 23456 and "-3306" gives 3306; fields after the
// table are ignored; the password is cut to 12 characters; missing fields stay empty with port 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameSplit,
    ::testing::Values(SplitCase{"@h@3306@u@@d@t", "h", "3306", "u", "", "d", "t", 3306},
                      SplitCase{"@@@@@@t", "", "", "", "", "", "t", 0},
                      SplitCase{"@h@1@u@p@d@t@extra@more", "h", "1", "u", "p", "d", "t", 1},
                      SplitCase{"@h@123456@u@p@d@t", "h", "123456", "u", "p", "d", "t", 23456},
                      SplitCase{"@h@-3306@u@p@d@t", "h", "-3306", "u", "p", "d", "t", 3306},
                      SplitCase{"@h@1@u@p@d@" + k70, "h", "1", "u", "p", "d", k70.substr(0, 64), 1},
                      SplitCase{"@h@1@u@senha_longa_demais@d@t", "h", "1", "u", "senha_longa_", "d", "t", 1},
                      SplitCase{"@h@1@u", "h", "1", "u", "", "", "", 1},
                      SplitCase{"@", "", "", "", "", "", "", 0}));

// Only a split with true fills the password; forget_password blanks it to 12 spaces, and a later
// default split leaves it blank.
TEST(NameSplitPassword, IsFilledOnlyForTheConnection) {
  const std::string assigned = "@h@1@u@segredo@d@t";
  NamedFcd named(assigned);
  Fcd& fcd = named.fcd();
  MysqlFileName name;
  split_mysql_file_name(fcd, name, true);
  EXPECT_EQ(field(name.password, sizeof name.password), "segredo");
  forget_password(name);
  EXPECT_EQ(std::string(name.password, sizeof name.password), std::string(12, ' '));
  split_mysql_file_name(fcd, name);
  EXPECT_EQ(std::string(name.password, sizeof name.password), std::string(12, ' '));
}

TEST(NameSplitLength, ScansOnlyTheGivenLength) {
  const std::string assigned = "@h@1@u@p@d@tabela_longa";
  // 23 − 6 = 17 characters, so the scan stops before "_longa".
  NamedFcd named(assigned, assigned.size() - 6);  // "@h@1@u@p@d@tabela"
  Fcd& fcd = named.fcd();
  MysqlFileName name;
  split_mysql_file_name(fcd, name);
  EXPECT_EQ(field(name.table_field, sizeof name.table_field), "tabela");
}

struct FitCase {
  std::string name;
  NameFit fit;
};

class NameWidths : public ::testing::TestWithParam<FitCase> {};

TEST_P(NameWidths, AreCheckedAgainstWhatIsKept) {
  const FitCase& c = GetParam();
  NamedFcd named(c.name);
  Fcd& fcd = named.fcd();
  // The name is streamed so a failing row shows which name it was.
  EXPECT_EQ(check_mysql_file_name(fcd), c.fit) << c.name;
}

const std::string k30(30, 'c'), k31(31, 'c');
const std::string k60(60, 't'), k61(61, 't'), k64(64, 't');
constexpr NameFit kFits = NameFit::Fits, kTable = NameFit::TableTooLong,
                  kConnection = NameFit::ConnectionFieldTooLong;

// Widths kept: host, user and database 30, password 12, table 60. Among the ports, 99999 and
// 003306 fit while 123456 and 0003306 do not. Trailing spaces or NULs after a field are not
// counted, and fields after the table are not checked. In these rows a too-long connection field
// is reported ahead of a too-long table.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameWidths,
    ::testing::Values(FitCase{"@" + k30 + "@99999@" + k30 + "@" + std::string(12, 'p') + "@" + k30 + "@" + k60, kFits},
                      FitCase{"@" + k31 + "@1@u@p@d@t", kConnection},
                      FitCase{"@h@123456@u@p@d@t", kConnection},
                      FitCase{"@h@0003306@u@p@d@t", kConnection},
                      FitCase{"@h@003306@u@p@d@t", kFits},
                      FitCase{"@h@1@" + k31 + "@p@d@t", kConnection},
                      FitCase{"@h@1@u@" + std::string(13, 'p') + "@d@t", kConnection},
                      FitCase{"@h@1@u@p@" + k31 + "@t", kConnection},
                      FitCase{"@h@1@u@p@d@" + k61, kTable},
                      FitCase{"@h@1@u@p@d@" + k64, kTable},
                      FitCase{"@h@1@u@p@d@" + k60 + "     ", kFits},
                      FitCase{"@h@1@u@p@d@" + k60 + std::string(3, '\0'), kFits},
                      FitCase{"@" + k30 + "   @1@u@p@" + k30 + "  @t", kFits},
                      FitCase{"@h@1@u@p@d@t@" + k64 + k64, kFits},
                      FitCase{"@" + k31 + "@1@u@p@d@" + k61, kConnection},
                      FitCase{"@h@1@u@p@d@" + k61 + "@" + k31, kTable}));

}  // namespace
