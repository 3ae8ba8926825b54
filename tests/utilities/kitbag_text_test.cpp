// Code-page conversion in place and left alignment of a text in its field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bytes.h"
#include "library.h"
#include "text_conversion.h"

namespace {

// "Ação é útil" in cp850 and in cp1252, and the cp850 box corner that cp1252 lacks.
const std::string kOem = "A\x87\xC6o \x82 \xA3til";
// Each accented byte has a one-byte counterpart, so conversion keeps the text's length and
// positions.
const std::string kAnsi = "A\xE7\xE3o \xE9 \xFAtil";

// A 200-byte field: the text, a NUL, then '#'; the bytes after the NUL must come back unchanged.
std::string field200(const std::string& s) {
  std::string f = s;
  f.push_back('\0');
  f.resize(200, '#');
  return f;
}

TEST(KitbagCodePages, OemToAnsiAndBackInTheField) {
  std::string field = field200(kOem);
  // Both conversions return nonzero and leave a nonzero return code.
  EXPECT_NE(OemtoA(field.data()), 0);
  EXPECT_EQ(field, field200(kAnsi));
  EXPECT_NE(AtoOem(field.data()), 0);
  EXPECT_EQ(field, field200(kOem));
  EXPECT_NE(kitbag::return_code, 0);
}

TEST(KitbagCodePages, PlainAsciiUnchanged) {
  std::string field = field200("Plain ASCII 123 ~{}");
  OemtoA(field.data());
  AtoOem(field.data());
  EXPECT_EQ(field, field200("Plain ASCII 123 ~{}"));
}

TEST(KitbagCodePages, ByPointer) {
  // The pointer form converts the text the 4-byte field points to, ended by std::string's NUL,
  // with no 200-byte field around it.
  std::string text = kOem;
  unsigned char pointer[4];
  bytes::put_pointer(pointer, text.data());
  EXPECT_NE(pOemtoA(pointer), 0);
  EXPECT_EQ(text, kAnsi);
  EXPECT_NE(pAtoOem(pointer), 0);
  EXPECT_EQ(text, kOem);
}

TEST(KitbagCodePages, FieldWithoutNulStopsAtItsEnd) {
  std::string buffer(200, '\x87');
  buffer += "\x87\x87";  // beyond the field
  // With no NUL, conversion covers exactly the field's 200 bytes; the two bytes beyond stay in
  // cp850.
  OemtoA(buffer.data());
  EXPECT_EQ(buffer.substr(0, 200), std::string(200, '\xE7'));
  EXPECT_EQ(buffer.substr(200), "\x87\x87");
}

struct AlignCase {
  uint32_t length;
  std::string text;
  uint32_t new_length;
  std::string result;
};

std::string pad(std::string s, char fill = '*') {
  // Padding to 200 with '*' shows any byte written past the given length.
  s.resize(200, fill);
  return s;
}

class KitbagJustLeft : public testing::TestWithParam<AlignCase> {};

TEST_P(KitbagJustLeft, RemovesLeadingBlanksWithinTheLength) {
  const AlignCase& c = GetParam();
  unsigned char length[4];
  // The length goes in big-endian, as JustLeft reads and rewrites it.
  bytes::put_be32(length, c.length);
  std::string text = pad(c.text);
  kitbag::return_code = 3;
  // JustLeft returns the return code unchanged, 3 here.
  EXPECT_EQ(JustLeft(length, text.data()), 3);
  kitbag::return_code = 0;
  EXPECT_EQ(bytes::get_be32(length), c.new_length);
  EXPECT_EQ(text, pad(c.result));
}

// The new length is L minus the leading blanks, NULs counted as blanks: " \0 AB " with L = 6 has
// three, giving 3, and "  X" after the 6 bytes is untouched. L = 250 is treated as 200: two blanks
// give 198, the text shifts left by two and two spaces fill the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitbagJustLeft,
    testing::Values(AlignCase{10, "   ABC    ", 7, "ABC       "},
                    AlignCase{10, "          ", 0, "          "},
                    AlignCase{6, std::string(" \0 AB ", 6) + "  X", 3, "AB      X"},
                    AlignCase{3, "ABC", 3, "ABC"},
                    AlignCase{0, "  A", 0, "  A"},
                    AlignCase{250, "  A", 198, "A" + std::string(197, '*') + "  "}));  // never past the field's 200

TEST(KitbagJustLeftLow, EndsTheTextWithANul) {
  unsigned char length[4];
  bytes::put_be32(length, 5);
  std::string text = pad("ABCDE");
  // A NUL goes at position L, just after the text.
  JustLeftLow(length, text.data());
  EXPECT_EQ(text, pad(std::string("ABCDE\0", 6)));
  EXPECT_EQ(bytes::get_be32(length), 5u);
}

TEST(KitbagJustLeftLow, AlignsFirstThroughJustLeft) {
  unsigned char length[4];
  bytes::put_be32(length, 8);
  std::string text = pad("   ABCDE");
  JustLeftLow(length, text.data());
  EXPECT_EQ(bytes::get_be32(length), 5u);
  // After alignment L is 5, so the NUL lands at index 5, before the spaces that filled the shift.
  EXPECT_EQ(text, pad(std::string("ABCDE\0  ", 8)));
}

TEST(KitbagJustLeftLow, LengthOfTheWholeFieldWritesNoNul) {
  std::string buffer = pad("X", 'Y') + "Z";
  unsigned char length[4];
  bytes::put_be32(length, 200);
  // L = 200 would put the NUL at index 200, outside the field, so nothing is written and the 'Z'
  // there survives.
  JustLeftLow(length, buffer.data());
  EXPECT_EQ(buffer, pad("X", 'Y') + "Z");
}

}  // namespace
