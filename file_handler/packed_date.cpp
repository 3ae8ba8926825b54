/*
 * Converts between the date text YYYY-MM-DD and the eight digit characters of a packed date.
 */
#include "packed_date.h"

#include <cstring>

namespace packed_date {

void hyphens_to_spaces(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] == '-') text[i] = ' ';
}

void write_date_text(const char* eight_digits, char* out) {
  char digits[kDigits];
  std::memcpy(digits, eight_digits, kDigits);
  for (char c : digits) {
    if (c < '0' || c > '9') {
      std::memset(digits, '0', kDigits);
      break;
    }
  }
  // 20130115 becomes 2013-01-15; no NUL is written after the ten characters.
  std::memcpy(out, digits, 4);
  out[4] = '-';
  std::memcpy(out + 5, digits + 4, 2);
  out[7] = '-';
  std::memcpy(out + 8, digits + 6, 2);
}

}  // namespace packed_date
