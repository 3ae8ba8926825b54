// ASCII digit fields as the library's callers keep numbers: unsigned fields of a fixed
// number of digits, and signed counts whose sign rides in the last digit (a negative
// value's last digit has the high half-byte 7, so "0".."9" become x"70".."x"79").
// A byte that is not a digit counts as its low half-byte (a space counts as 0).
#pragma once
#include <cstddef>
#include <cstdint>

namespace kitbag::digits {

inline uint64_t read(const char* field, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i)
    value = value * 10 + (static_cast<unsigned char>(field[i]) & 0x0F);
  return value;
}

// Writes the value's low-order `width` decimal digits, with leading zeros.
inline void write(char* field, size_t width, uint64_t value) {
  for (size_t i = width; i-- > 0;) {
    field[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

inline bool all_digits(const char* field, size_t width) {
  for (size_t i = 0; i < width; ++i)
    if (field[i] < '0' || field[i] > '9') return false;
  return true;
}

inline int64_t read_signed(const char* field, size_t width) {
  int64_t magnitude = static_cast<int64_t>(read(field, width));
  bool negative = (static_cast<unsigned char>(field[width - 1]) & 0xF0) == 0x70;
  return negative ? -magnitude : magnitude;
}

// Writes the magnitude's low-order digits; a negative value marks its last digit.
inline void write_signed(char* field, size_t width, int64_t value) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  write(field, width, magnitude);
  if (value < 0) field[width - 1] = static_cast<char>(0x70 | (field[width - 1] & 0x0F));
}

}  // namespace kitbag::digits
