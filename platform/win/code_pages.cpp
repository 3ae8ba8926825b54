#include "win32_code_pages.h"

#include <array>
#include <cstdint>
#include <cstring>

// The OEM code page is 850, the ANSI code page 1252. Both conversions come from fixed tables
// (the published mappings of both code pages to Unicode), so that they give the same bytes
// whatever the process locale and whatever converters the C library has.
//
// A character that the other code page holds becomes that code page's byte for it. A
// character that it lacks becomes its one-character ASCII look-alike where the tables below
// give one, and "?" otherwise. The look-alikes: an accented letter loses its accent (cp1252's
// S, Z, s, z with caron and Y with diaeresis; cp850's dotless i becomes "i"); curly quotes
// become ' and ", the low single quote ",", the single angle quotes "<" and ">", the en dash
// "-", the bullet "o", the dagger "+", the circumflex and small tilde "^" and "~"; cp850's
// single-line box drawing becomes "|", "-" and "+". Everything else without a counterpart
// (shades, blocks, double-line box drawing, the euro sign, the ellipsis, the em dash, the
// per mille and trade mark signs, the OE ligatures, the five bytes that cp1252 leaves
// undefined, ...) becomes "?". Bytes below 0x80 stay as they are.

namespace {

using Table = std::array<unsigned char, 256>;

struct Character {
  uint16_t unicode;  // 0xFFFF: the byte stands for no character
  char lookalike;    // the ASCII look-alike used where the other code page lacks it, or 0
};

// Bytes 0x80 to 0xFF of each code page.
const Character kCp850[128] = {
    {0x00C7, 0}, {0x00FC, 0}, {0x00E9, 0}, {0x00E2, 0},  // 80-83
    {0x00E4, 0}, {0x00E0, 0}, {0x00E5, 0}, {0x00E7, 0},  // 84-87
    {0x00EA, 0}, {0x00EB, 0}, {0x00E8, 0}, {0x00EF, 0},  // 88-8B
    {0x00EE, 0}, {0x00EC, 0}, {0x00C4, 0}, {0x00C5, 0},  // 8C-8F
    {0x00C9, 0}, {0x00E6, 0}, {0x00C6, 0}, {0x00F4, 0},  // 90-93
    {0x00F6, 0}, {0x00F2, 0}, {0x00FB, 0}, {0x00F9, 0},  // 94-97
    {0x00FF, 0}, {0x00D6, 0}, {0x00DC, 0}, {0x00F8, 0},  // 98-9B
    {0x00A3, 0}, {0x00D8, 0}, {0x00D7, 0}, {0x0192, 0},  // 9C-9F
    {0x00E1, 0}, {0x00ED, 0}, {0x00F3, 0}, {0x00FA, 0},  // A0-A3
    {0x00F1, 0}, {0x00D1, 0}, {0x00AA, 0}, {0x00BA, 0},  // A4-A7
    {0x00BF, 0}, {0x00AE, 0}, {0x00AC, 0}, {0x00BD, 0},  // A8-AB
    {0x00BC, 0}, {0x00A1, 0}, {0x00AB, 0}, {0x00BB, 0},  // AC-AF
    {0x2591, 0}, {0x2592, 0}, {0x2593, 0}, {0x2502, '|'},  // B0-B3
    {0x2524, '+'}, {0x00C1, 0}, {0x00C2, 0}, {0x00C0, 0},  // B4-B7
    {0x00A9, 0}, {0x2563, 0}, {0x2551, 0}, {0x2557, 0},  // B8-BB
    {0x255D, 0}, {0x00A2, 0}, {0x00A5, 0}, {0x2510, '+'},  // BC-BF
    {0x2514, '+'}, {0x2534, '+'}, {0x252C, '+'}, {0x251C, '+'},  // C0-C3
    {0x2500, '-'}, {0x253C, '+'}, {0x00E3, 0}, {0x00C3, 0},  // C4-C7
    {0x255A, 0}, {0x2554, 0}, {0x2569, 0}, {0x2566, 0},  // C8-CB
    {0x2560, 0}, {0x2550, 0}, {0x256C, 0}, {0x00A4, 0},  // CC-CF
    {0x00F0, 0}, {0x00D0, 0}, {0x00CA, 0}, {0x00CB, 0},  // D0-D3
    {0x00C8, 0}, {0x0131, 'i'}, {0x00CD, 0}, {0x00CE, 0},  // D4-D7
    {0x00CF, 0}, {0x2518, '+'}, {0x250C, '+'}, {0x2588, 0},  // D8-DB
    {0x2584, 0}, {0x00A6, 0}, {0x00CC, 0}, {0x2580, 0},  // DC-DF
    {0x00D3, 0}, {0x00DF, 0}, {0x00D4, 0}, {0x00D2, 0},  // E0-E3
    {0x00F5, 0}, {0x00D5, 0}, {0x00B5, 0}, {0x00FE, 0},  // E4-E7
    {0x00DE, 0}, {0x00DA, 0}, {0x00DB, 0}, {0x00D9, 0},  // E8-EB
    {0x00FD, 0}, {0x00DD, 0}, {0x00AF, 0}, {0x00B4, 0},  // EC-EF
    {0x00AD, 0}, {0x00B1, 0}, {0x2017, 0}, {0x00BE, 0},  // F0-F3
    {0x00B6, 0}, {0x00A7, 0}, {0x00F7, 0}, {0x00B8, 0},  // F4-F7
    {0x00B0, 0}, {0x00A8, 0}, {0x00B7, 0}, {0x00B9, 0},  // F8-FB
    {0x00B3, 0}, {0x00B2, 0}, {0x25A0, 0}, {0x00A0, 0},  // FC-FF
};
const Character kCp1252[128] = {
    {0x20AC, 0}, {0xFFFF, 0}, {0x201A, ','}, {0x0192, 0},  // 80-83
    {0x201E, 0}, {0x2026, 0}, {0x2020, '+'}, {0x2021, 0},  // 84-87
    {0x02C6, '^'}, {0x2030, 0}, {0x0160, 'S'}, {0x2039, '<'},  // 88-8B
    {0x0152, 0}, {0xFFFF, 0}, {0x017D, 'Z'}, {0xFFFF, 0},  // 8C-8F
    {0xFFFF, 0}, {0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'},  // 90-93
    {0x201D, '"'}, {0x2022, 'o'}, {0x2013, '-'}, {0x2014, 0},  // 94-97
    {0x02DC, '~'}, {0x2122, 0}, {0x0161, 's'}, {0x203A, '>'},  // 98-9B
    {0x0153, 0}, {0xFFFF, 0}, {0x017E, 'z'}, {0x0178, 'Y'},  // 9C-9F
    {0x00A0, 0}, {0x00A1, 0}, {0x00A2, 0}, {0x00A3, 0},  // A0-A3
    {0x00A4, 0}, {0x00A5, 0}, {0x00A6, 0}, {0x00A7, 0},  // A4-A7
    {0x00A8, 0}, {0x00A9, 0}, {0x00AA, 0}, {0x00AB, 0},  // A8-AB
    {0x00AC, 0}, {0x00AD, 0}, {0x00AE, 0}, {0x00AF, 0},  // AC-AF
    {0x00B0, 0}, {0x00B1, 0}, {0x00B2, 0}, {0x00B3, 0},  // B0-B3
    {0x00B4, 0}, {0x00B5, 0}, {0x00B6, 0}, {0x00B7, 0},  // B4-B7
    {0x00B8, 0}, {0x00B9, 0}, {0x00BA, 0}, {0x00BB, 0},  // B8-BB
    {0x00BC, 0}, {0x00BD, 0}, {0x00BE, 0}, {0x00BF, 0},  // BC-BF
    {0x00C0, 0}, {0x00C1, 0}, {0x00C2, 0}, {0x00C3, 0},  // C0-C3
    {0x00C4, 0}, {0x00C5, 0}, {0x00C6, 0}, {0x00C7, 0},  // C4-C7
    {0x00C8, 0}, {0x00C9, 0}, {0x00CA, 0}, {0x00CB, 0},  // C8-CB
    {0x00CC, 0}, {0x00CD, 0}, {0x00CE, 0}, {0x00CF, 0},  // CC-CF
    {0x00D0, 0}, {0x00D1, 0}, {0x00D2, 0}, {0x00D3, 0},  // D0-D3
    {0x00D4, 0}, {0x00D5, 0}, {0x00D6, 0}, {0x00D7, 0},  // D4-D7
    {0x00D8, 0}, {0x00D9, 0}, {0x00DA, 0}, {0x00DB, 0},  // D8-DB
    {0x00DC, 0}, {0x00DD, 0}, {0x00DE, 0}, {0x00DF, 0},  // DC-DF
    {0x00E0, 0}, {0x00E1, 0}, {0x00E2, 0}, {0x00E3, 0},  // E0-E3
    {0x00E4, 0}, {0x00E5, 0}, {0x00E6, 0}, {0x00E7, 0},  // E4-E7
    {0x00E8, 0}, {0x00E9, 0}, {0x00EA, 0}, {0x00EB, 0},  // E8-EB
    {0x00EC, 0}, {0x00ED, 0}, {0x00EE, 0}, {0x00EF, 0},  // EC-EF
    {0x00F0, 0}, {0x00F1, 0}, {0x00F2, 0}, {0x00F3, 0},  // F0-F3
    {0x00F4, 0}, {0x00F5, 0}, {0x00F6, 0}, {0x00F7, 0},  // F4-F7
    {0x00F8, 0}, {0x00F9, 0}, {0x00FA, 0}, {0x00FB, 0},  // F8-FB
    {0x00FC, 0}, {0x00FD, 0}, {0x00FE, 0}, {0x00FF, 0},  // FC-FF
};

// The table from code page `from` to code page `to`.
Table build(const Character (&from)[128], const Character (&to)[128]) {
  Table table{};
  for (int b = 0; b < 0x80; ++b) table[b] = static_cast<unsigned char>(b);
  for (int b = 0; b < 0x80; ++b) {
    const Character& c = from[b];
    unsigned char result = c.lookalike != 0 ? static_cast<unsigned char>(c.lookalike) : '?';
    if (c.unicode != 0xFFFF)
      for (int t = 0; t < 0x80; ++t)
        if (to[t].unicode == c.unicode) {
          result = static_cast<unsigned char>(0x80 + t);
          break;
        }
    table[0x80 + b] = result;
  }
  return table;
}

const Table& oem_to_ansi() {
  static const Table table = build(kCp850, kCp1252);
  return table;
}
const Table& ansi_to_oem() {
  static const Table table = build(kCp1252, kCp850);
  return table;
}

BOOL convert(const Table& table, LPCSTR source, LPSTR target, size_t length) {
  if (source == nullptr || target == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE_;
  }
  for (size_t i = 0; i < length; ++i)
    target[i] = static_cast<char>(table[static_cast<unsigned char>(source[i])]);
  return TRUE_;
}

size_t length_with_nul(LPCSTR source) { return source ? std::strlen(source) + 1 : 0; }

}  // namespace

BOOL OemToCharA(LPCSTR source, LPSTR target) {
  return convert(oem_to_ansi(), source, target, length_with_nul(source));
}
BOOL CharToOemA(LPCSTR source, LPSTR target) {
  return convert(ansi_to_oem(), source, target, length_with_nul(source));
}
BOOL OemToCharBuffA(LPCSTR source, LPSTR target, DWORD length) {
  return convert(oem_to_ansi(), source, target, length);
}
BOOL CharToOemBuffA(LPCSTR source, LPSTR target, DWORD length) {
  return convert(ansi_to_oem(), source, target, length);
}
