// Texts in fixed-size fields: blank-padded (COBOL's PIC X) and NUL-terminated (C strings
// for Windows and the MySQL client). All texts are bytes (cp1252); nothing here looks at
// character meaning beyond spaces and NULs.
#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

namespace text {

// Length of a field's text up to its first NUL, at most `width`.
inline size_t length_to_nul(const char* field, size_t width) {
  const void* nul = std::memchr(field, 0, width);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : width;
}

// Length without trailing spaces (and NULs when `nul_is_blank`).
inline size_t trimmed_length(const char* field, size_t width, bool nul_is_blank = false) {
  while (width > 0 && (field[width - 1] == ' ' || (nul_is_blank && field[width - 1] == '\0')))
    --width;
  return width;
}

// Copies `value` into a field of `width` bytes, cut at the width, padded with `pad`.
inline void put_padded(char* field, size_t width, std::string_view value, char pad = ' ') {
  size_t n = value.size() < width ? value.size() : width;
  std::memcpy(field, value.data(), n);
  std::memset(field + n, pad, width - n);
}

// The field's text without trailing spaces, as a view.
inline std::string_view trimmed(const char* field, size_t width) {
  return {field, trimmed_length(field, width)};
}

}  // namespace text
