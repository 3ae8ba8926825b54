// Dates as the record holds them: the number YYYYMMDD as a packed decimal of 8 digits
// (5 bytes). The server's form is the text YYYY-MM-DD.
#pragma once
#include <cstddef>

namespace packed_date {

inline constexpr int kDigits = 8;
inline constexpr size_t kFieldSize = 5;
inline constexpr size_t kTextLength = 10;  // YYYY-MM-DD

// Turns every "-" among the first `length` characters into a space, so that NUMVAL reads
// the date text 2013-01-15 as the number 20130115.
void hyphens_to_spaces(char* text, size_t length);

// Writes the eight characters YYYYMMDD as the date text YYYY-MM-DD (10 characters, every
// digit shown). Characters that are not all digits (a packed field with a nibble above 9)
// give the zero date 0000-00-00, so no stray character reaches a statement.
void write_date_text(const char* eight_digits, char* out);

}  // namespace packed_date
