// The record field sizes of numeric columns: for each type code "1" to "4" and digit count
// 1 to 18, the bytes the column occupies in the record.
//   "1" unsigned big-endian binary, "2"/"3" packed decimal, "4" signed native binary.
#pragma once
#include <cstddef>

namespace tabrelay {

inline constexpr int kMaxNumericDigits = 18;

// Size in bytes of a numeric column of type code `type_code` ('1' to '4') and `digits`
// digits; 0 when the type code or the digit count lies outside the table.
size_t numeric_field_size(char type_code, int digits);

}  // namespace tabrelay
