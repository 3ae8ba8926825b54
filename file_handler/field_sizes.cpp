/*
 * Gives the bytes a numeric record field takes by indexing a fixed table, with one row per type
 * code 1 to 4 and one entry per digit count. Any code or count outside the table gives 0.
 */
#include "field_sizes.h"

namespace tabrelay {

namespace {
constexpr unsigned char kSizes[4][kMaxNumericDigits] = {
    {1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8, 8},   // "1" unsigned binary
    {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10},  // "2" unsigned packed
    {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10},  // "3" signed packed
    {2, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 8, 8, 8, 8},   // "4" signed native binary
};
}  // namespace

size_t numeric_field_size(char type_code, int digits) {
  if (type_code < '1' || type_code > '4' || digits < 1 || digits > kMaxNumericDigits) return 0;
  // Type code 3 with 5 digits reads kSizes[2][4], which is 3 bytes.
  return kSizes[type_code - '1'][digits - 1];
}

}  // namespace tabrelay
