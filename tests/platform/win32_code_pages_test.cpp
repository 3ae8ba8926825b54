// OEM (cp850) <-> ANSI (cp1252) conversion, checked against characters both code pages hold.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "win32_code_pages.h"

namespace {

// One character's byte in each code page. The name goes into each failure message, so a wrong
// conversion says which character broke.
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

// Each byte is passed as a one-character string ended by a NUL, because OemToCharA and CharToOemA
// take NUL-ended strings. out has room for the converted byte and its NUL. ASSERT on a failing
// call ends the test. A wrong byte only records a failure, and the loop goes on to the other
// pairs.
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

// Bytes 1 to 255 are converted as one string. Byte 0 is left out because it would end the string
// at once. Both outputs are one byte longer than the input and prefilled with '#'. A converter
// that wrote more or fewer bytes than it read, or no closing NUL, would leave the NUL somewhere
// else.
TEST(Win32CodePages, EveryByteBecomesOneByteAndAsciiStays) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string ansi(all.size() + 1, '#'), oem(all.size() + 1, '#');
  ASSERT_TRUE(OemToCharA(all.c_str(), ansi.data()));
  ASSERT_TRUE(CharToOemA(all.c_str(), oem.data()));
  // The NUL at index 255, the last byte, shows one output byte for each input byte.
  EXPECT_EQ(ansi.back(), '\0');
  // The first NUL at 255 also shows that no converted byte came out as 0, which would cut the text
  // short.
  EXPECT_EQ(ansi.find('\0'), all.size());
  EXPECT_EQ(oem.find('\0'), all.size());
  // substr(0, 127) holds bytes 1 through 127, the ASCII range, so both directions must leave these
  // bytes unchanged.
  EXPECT_EQ(ansi.substr(0, 127), all.substr(0, 127));
  EXPECT_EQ(oem.substr(0, 127), all.substr(0, 127));
}

// The whole tables. Characters both code pages hold: from the published mappings of both
// code pages to Unicode (Python's cp850 and cp1252 codecs). A character the target lacks:
// the one-character ASCII look-alike that the C library's transliteration gives for it in a
// UTF-8 locale, else "?"; the bytes that cp1252 leaves undefined: "?".
// cp850 -> cp1252
const char kOemToAnsi[] =
    "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F"
    "\x40\x41\x42\x43\x44\x45\x46\x47\x48\x49\x4A\x4B\x4C\x4D\x4E\x4F"
    "\x50\x51\x52\x53\x54\x55\x56\x57\x58\x59\x5A\x5B\x5C\x5D\x5E\x5F"
    "\x60\x61\x62\x63\x64\x65\x66\x67\x68\x69\x6A\x6B\x6C\x6D\x6E\x6F"
    "\x70\x71\x72\x73\x74\x75\x76\x77\x78\x79\x7A\x7B\x7C\x7D\x7E\x7F"
    "\xC7\xFC\xE9\xE2\xE4\xE0\xE5\xE7\xEA\xEB\xE8\xEF\xEE\xEC\xC4\xC5"
    "\xC9\xE6\xC6\xF4\xF6\xF2\xFB\xF9\xFF\xD6\xDC\xF8\xA3\xD8\xD7\x83"
    "\xE1\xED\xF3\xFA\xF1\xD1\xAA\xBA\xBF\xAE\xAC\xBD\xBC\xA1\xAB\xBB"
    "\x3F\x3F\x3F\x7C\x2B\xC1\xC2\xC0\xA9\x3F\x3F\x3F\x3F\xA2\xA5\x2B"
    "\x2B\x2B\x2B\x2B\x2D\x2B\xE3\xC3\x3F\x3F\x3F\x3F\x3F\x3F\x3F\xA4"
    "\xF0\xD0\xCA\xCB\xC8\x69\xCD\xCE\xCF\x2B\x2B\x3F\x3F\xA6\xCC\x3F"
    "\xD3\xDF\xD4\xD2\xF5\xD5\xB5\xFE\xDE\xDA\xDB\xD9\xFD\xDD\xAF\xB4"
    "\xAD\xB1\x3F\xBE\xB6\xA7\xF7\xB8\xB0\xA8\xB7\xB9\xB3\xB2\x3F\xA0"
    ;
// cp1252 -> cp850
const char kAnsiToOem[] =
    "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F"
    "\x40\x41\x42\x43\x44\x45\x46\x47\x48\x49\x4A\x4B\x4C\x4D\x4E\x4F"
    "\x50\x51\x52\x53\x54\x55\x56\x57\x58\x59\x5A\x5B\x5C\x5D\x5E\x5F"
    "\x60\x61\x62\x63\x64\x65\x66\x67\x68\x69\x6A\x6B\x6C\x6D\x6E\x6F"
    "\x70\x71\x72\x73\x74\x75\x76\x77\x78\x79\x7A\x7B\x7C\x7D\x7E\x7F"
    "\x3F\x3F\x2C\x9F\x3F\x3F\x2B\x3F\x5E\x3F\x53\x3C\x3F\x3F\x5A\x3F"
    "\x3F\x27\x27\x22\x22\x6F\x2D\x3F\x7E\x3F\x73\x3E\x3F\x3F\x7A\x59"
    "\xFF\xAD\xBD\x9C\xCF\xBE\xDD\xF5\xF9\xB8\xA6\xAE\xAA\xF0\xA9\xEE"
    "\xF8\xF1\xFD\xFC\xEF\xE6\xF4\xFA\xF7\xFB\xA7\xAF\xAC\xAB\xF3\xA8"
    "\xB7\xB5\xB6\xC7\x8E\x8F\x92\x80\xD4\x90\xD2\xD3\xDE\xD6\xD7\xD8"
    "\xD1\xA5\xE3\xE0\xE2\xE5\x99\x9E\x9D\xEB\xE9\xEA\x9A\xED\xE8\xE1"
    "\x85\xA0\x83\xC6\x84\x86\x91\x87\x8A\x82\x88\x89\x8D\xA1\x8C\x8B"
    "\xD0\xA4\x95\xA2\x93\xE4\x94\xF6\x9B\x97\xA3\x96\x81\xEC\xE7\x98"
    ;

// The bytes that differ, as "byte: got expected" in hexadecimal.
std::string differences(const std::string& got, const char* expected) {
  // Compares positions 0 to 255, so got must hold at least 256 bytes. An empty report means every
  // byte matched the table.
  std::string report;
  for (int b = 0; b < 256; ++b)
    if (static_cast<unsigned char>(got[b]) != static_cast<unsigned char>(expected[b])) {
      // Each line is 14 characters, such as "87: E7 not E8" and its newline, plus the NUL, so 32
      // bytes are enough.
      char line[32];
      // The bytes are cast to unsigned char so that values above 0x7F print as two hex digits. A
      // plain negative char would be promoted to a negative int and print as eight digits.
      std::snprintf(line, sizeof line, "%02X: %02X not %02X\n", b, static_cast<unsigned char>(got[b]),
                    static_cast<unsigned char>(expected[b]));
      report += line;
    }
  return report;
}

// Both whole tables must come out the same under the "C" locale and under a UTF-8 locale. So the
// conversion must not depend on the process locale. The locale in force before the test is put
// back at the end.
TEST(Win32CodePages, WholeTablesAreTheSameInEveryLocale) {
  // The name is copied into a std::string because later setlocale calls may overwrite the string
  // that setlocale returns.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::string all(256, '\0');
  // Byte 0 is included here, unlike the string test. The buffer forms take a length and do not
  // stop at a NUL.
  for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
  for (const char* locale : {"C", "C.UTF-8"}) {
    // A host without this locale ends the test here.
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    std::string ansi(256, '#'), oem(256, '#');
    // EXPECT rather than ASSERT, so a failing call still lets both directions be compared in both
    // locales.
    EXPECT_TRUE(OemToCharBuffA(all.data(), ansi.data(), 256));
    EXPECT_TRUE(CharToOemBuffA(all.data(), oem.data(), 256));
    // The report names every byte that differs, so one failure shows all the wrong entries at
    // once.
    EXPECT_EQ(differences(ansi, kOemToAnsi), "") << "cp850 -> cp1252 in " << locale;
    EXPECT_EQ(differences(oem, kAnsiToOem), "") << "cp1252 -> cp850 in " << locale;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

// The text is 0x87, NUL, 0x87, 0x87, and the length is 3. The NUL is converted like any other byte
// and does not end the buffer form. The two 0x87 bytes inside the length become 0xE7 (c cedilla in
// kPairs). The fourth byte lies past the length and keeps 0x87. Source and destination are the
// same buffer, so in-place conversion is covered too.
TEST(Win32CodePages, BufferFormsConvertNulsAndStopAtTheLength) {
  char text[] = {'\x87', '\0', '\x87', '\x87'};
  ASSERT_TRUE(OemToCharBuffA(text, text, 3));
  EXPECT_EQ(std::string(text, 4), std::string("\xE7\0\xE7\x87", 4));
  // A null source makes the string form report failure.
  EXPECT_FALSE(OemToCharA(nullptr, text));
}

}  // namespace
