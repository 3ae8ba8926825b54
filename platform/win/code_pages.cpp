#include "win32_code_pages.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using Table = std::array<unsigned char, 256>;

// Converts one byte with the descriptor; the single byte it gives, or -1.
int convert_with(const char* from, const char* to, unsigned char byte) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* in_p = in;
  char* out_p = out;
  size_t in_left = 1, out_left = sizeof out;
  size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || in_left != 0 || out_p - out != 1) return -1;
  return static_cast<unsigned char>(out[0]);
}

// One byte of `from` in the code page `to`: the exact character, else a one-byte
// transliteration, else "?".
unsigned char convert_byte(const char* from, const char* to, unsigned char byte) {
  int exact = convert_with(from, to, byte);
  if (exact >= 0) return static_cast<unsigned char>(exact);
  std::string translit = std::string(to) + "//TRANSLIT";
  int near = convert_with(from, translit.c_str(), byte);
  return near >= 0 ? static_cast<unsigned char>(near) : '?';
}

// Builds the 256-entry table from the C library's converters; false when they are missing.
bool build(Table& table, const char* from, const char* to) {
  iconv_t probe = iconv_open(to, from);
  if (probe == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(probe);
  for (int b = 0; b < 0x80; ++b) table[b] = static_cast<unsigned char>(b);
  for (int b = 0x80; b < 0x100; ++b) table[b] = convert_byte(from, to, static_cast<unsigned char>(b));
  return true;
}

struct Tables {
  Table oem_to_ansi{};
  Table ansi_to_oem{};
  bool ready = false;
};

const Tables& tables() {
  static const Tables t = [] {
    Tables made;
    made.ready = build(made.oem_to_ansi, "IBM850", "CP1252") &&
                 build(made.ansi_to_oem, "CP1252", "IBM850");
    return made;
  }();
  return t;
}

BOOL convert(const Table Tables::*which, LPCSTR source, LPSTR target, size_t length) {
  const Tables& t = tables();
  if (source == nullptr || target == nullptr || !t.ready) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE_;
  }
  const Table& table = t.*which;
  for (size_t i = 0; i < length; ++i)
    target[i] = static_cast<char>(table[static_cast<unsigned char>(source[i])]);
  return TRUE_;
}

size_t length_with_nul(LPCSTR source) { return source ? std::strlen(source) + 1 : 0; }

}  // namespace

BOOL OemToCharA(LPCSTR source, LPSTR target) {
  return convert(&Tables::oem_to_ansi, source, target, length_with_nul(source));
}
BOOL CharToOemA(LPCSTR source, LPSTR target) {
  return convert(&Tables::ansi_to_oem, source, target, length_with_nul(source));
}
BOOL OemToCharBuffA(LPCSTR source, LPSTR target, DWORD length) {
  return convert(&Tables::oem_to_ansi, source, target, length);
}
BOOL CharToOemBuffA(LPCSTR source, LPSTR target, DWORD length) {
  return convert(&Tables::ansi_to_oem, source, target, length);
}
