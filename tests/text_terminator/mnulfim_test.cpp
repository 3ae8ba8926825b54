/*
 * Tests MNULFIM, which turns the trailing spaces and NULs of the first L bytes of a text area into
 * NULs and writes the shortened length back into a four-byte big-endian field. The parameterised
 * cases reach it by name through the runtime, and a separate test calls it directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "bytes.h"
#include "mnulfim.h"
#include "rts.h"

namespace {

struct Case {
  const char* name;
  std::string text;  // the caller's area
  // The L passed in, which may be shorter than text: OnlyUpToL gives 4 for an 8-byte area, so
  // blanks past byte 4 stay spaces.
  uint32_t length;
  std::string expected_text;
  uint32_t expected_length;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MnulfimCases : public testing::TestWithParam<Case> {};

TEST_P(MnulfimCases, TrailingBlanksBecomeNulsAndTheLengthShrinks) {
  const Case& c = GetParam();
  // The '#' sentinel catches any write past the area, so a result of "ABC\0\0\0#" proves the call
  // stopped at L.
  std::string area = c.text + "#";  // a byte beyond L that must never change
  unsigned char length[4];
  bytes::put_be32(length, c.length);
  // Called by name, as its callers reach it.
  EXPECT_EQ(rts::call("MNULFIM", length, area.data()), 0);
  EXPECT_EQ(area, c.expected_text + "#");
  EXPECT_EQ(bytes::get_be32(length), c.expected_length);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MnulfimCases,
    testing::Values(
        Case{"ThreeSpaces", "ABC   ", 6, std::string("ABC\0\0\0", 6), 3},
        Case{"TwoNuls", std::string("AB\0\0", 4), 4, std::string("AB\0\0", 4), 2},
        Case{"FiveSpaces", "     ", 5, std::string(5, '\0'), 0},
        Case{"LengthZero", "  ", 0, "  ", 0},
        Case{"InnerSpaceStays", "A C", 3, "A C", 3},
        Case{"NoBlank", "ABC", 3, "ABC", 3},
        Case{"MixedTailStopsAtText", std::string("A B \0 ", 6), 6, std::string("A B\0\0\0", 6), 3},
        Case{"OnlyUpToL", "AB  CD  ", 4, std::string("AB\0\0CD  ", 8), 2}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Mnulfim, StoresTheLengthBigEndian) {
  char text[300];
  std::string name = "relatorio.txt";
  std::memset(text, ' ', sizeof text);
  std::memcpy(text, name.data(), name.size());
  // L is read big-endian as 0x0104 = 260 and covers the name plus 247 spaces. The result 13 comes
  // back as 00 00 00 0D. EXPECT_STREQ works because byte 13 became a NUL.
  unsigned char length[4] = {0x00, 0x00, 0x01, 0x04};  // 260
  MNULFIM(length, text);
  const unsigned char expected[4] = {0x00, 0x00, 0x00, 13};
  EXPECT_EQ(std::memcmp(length, expected, 4), 0);
  EXPECT_STREQ(text, "relatorio.txt");
}

}  // namespace
