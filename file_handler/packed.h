// Packed decimal fields: two decimal digits per byte, most significant first, the low nibble
// of the last byte being the sign (x"D" negative, x"C" or x"F" positive). A field of b bytes
// holds 2b - 1 digit nibbles, so a field of n digits takes n / 2 + 1 bytes and, for an even
// n, starts with one nibble beyond its n digits.
#pragma once
#include <cstddef>
#include <cstdint>

namespace packed {

// The sign nibble that this system writes for zero and positive values.
inline constexpr unsigned char kPositiveSign = 0x0C;
inline constexpr unsigned char kNegativeSign = 0x0D;

// Bytes of a packed field of `digits` digits (1 to 18): digits / 2 + 1.
constexpr size_t field_size(int digits) { return static_cast<size_t>(digits / 2 + 1); }

// Stores the low-order `digits` decimal digits of `magnitude` in a field of
// field_size(digits) bytes, every nibble beyond them zero, with the negative sign when
// `negative` and the positive sign otherwise.
void put(void* field, int digits, uint64_t magnitude, bool negative);

// Writes the low-order `digits` digit nibbles of the field, as they stand, to `out` as the
// characters '0' + nibble. No nibble is validated: a nibble above 9 gives one of the
// characters ':' to '?', which is no digit.
void get_digits(const void* field, int digits, char* out);

// True when the field's sign nibble is x"D"; every other sign nibble counts as positive.
bool is_negative(const void* field, int digits);

}  // namespace packed
