// OEM (cp850) <-> ANSI (cp1252) conversion, checked against characters both code pages hold.
#include <gtest/gtest.h>

#include <string>

#include "win32_code_pages.h"

namespace {

struct Pair {
  unsigned char oem;
  unsigned char ansi;
  const char* name;
};

// Accented letters and signs as each code page places them.
const Pair kPairs[] = {{0x80, 0xC7, "C cedilla"},   {0x87, 0xE7, "c cedilla"},
                       {0x82, 0xE9, "e acute"},     {0xA0, 0xE1, "a acute"},
                       {0xC6, 0xE3, "a tilde"},     {0xE4, 0xF5, "o tilde"},
                       {0xA3, 0xFA, "u acute"},     {0x90, 0xC9, "E acute"},
                       {0xA6, 0xAA, "ordinal a"},   {0xA7, 0xBA, "ordinal o"},
                       {0xF8, 0xB0, "degree"},      {0x9C, 0xA3, "pound"},
                       {0xE1, 0xDF, "sharp s"},     {0xB5, 0xC1, "A acute"}};

TEST(Win32CodePages, ConvertsEachCharacterBothWays) {
  for (const Pair& p : kPairs) {
    char oem[2] = {static_cast<char>(p.oem), 0};
    char ansi[2] = {static_cast<char>(p.ansi), 0};
    char out[2];
    ASSERT_TRUE(OemToCharA(oem, out));
    EXPECT_EQ(static_cast<unsigned char>(out[0]), p.ansi) << p.name;
    ASSERT_TRUE(CharToOemA(ansi, out));
    EXPECT_EQ(static_cast<unsigned char>(out[0]), p.oem) << p.name;
  }
}

TEST(Win32CodePages, EveryByteBecomesOneByteAndAsciiStays) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string ansi(all.size() + 1, '#'), oem(all.size() + 1, '#');
  ASSERT_TRUE(OemToCharA(all.c_str(), ansi.data()));
  ASSERT_TRUE(CharToOemA(all.c_str(), oem.data()));
  EXPECT_EQ(ansi.back(), '\0');
  EXPECT_EQ(ansi.find('\0'), all.size());
  EXPECT_EQ(oem.find('\0'), all.size());
  EXPECT_EQ(ansi.substr(0, 127), all.substr(0, 127));
  EXPECT_EQ(oem.substr(0, 127), all.substr(0, 127));
}

TEST(Win32CodePages, BufferFormsConvertNulsAndStopAtTheLength) {
  char text[] = {'\x87', '\0', '\x87', '\x87'};
  ASSERT_TRUE(OemToCharBuffA(text, text, 3));
  EXPECT_EQ(std::string(text, 4), std::string("\xE7\0\xE7\x87", 4));
  EXPECT_FALSE(OemToCharA(nullptr, text));
}

}  // namespace
