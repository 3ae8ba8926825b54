/*
 * Encodes and reads packed decimal fields nibble by nibble, counting positions from the right so
 * that even and odd digit counts share one formula.
 */
#include "packed.h"

namespace packed {

void put(void* field, int digits, uint64_t magnitude, bool negative) {
  auto* bytes = static_cast<unsigned char*>(field);
  const size_t size = field_size(digits);
  // Nibble positions from the right: 0 is the sign, 1 the units digit, and so on.
  bytes[size - 1] = negative ? kNegativeSign : kPositiveSign;
  for (size_t i = 0; i + 1 < size; ++i) bytes[i] = 0;
  for (int position = 1; position <= digits; ++position) {
    const unsigned char digit = static_cast<unsigned char>(magnitude % 10);
    magnitude /= 10;
    // Position p lies in byte size - 1 - p / 2, in the high nibble when p is odd. For 3 digits of
    // -123, size is 2, giving bytes x"12" x"3D".
    const size_t byte = size - 1 - static_cast<size_t>(position / 2);
    bytes[byte] |= (position % 2) ? static_cast<unsigned char>(digit << 4) : digit;
  }
}

void get_digits(const void* field, int digits, char* out) {
  const auto* bytes = static_cast<const unsigned char*>(field);
  const size_t size = field_size(digits);
  // Runs from the highest position down, so the characters come out most significant first.
  for (int position = digits; position >= 1; --position) {
    const unsigned char byte = bytes[size - 1 - static_cast<size_t>(position / 2)];
    const unsigned char nibble = (position % 2) ? byte >> 4 : byte & 0x0F;
    *out++ = static_cast<char>('0' + nibble);
  }
}

bool is_negative(const void* field, int digits) {
  const auto* bytes = static_cast<const unsigned char*>(field);
  return (bytes[field_size(digits) - 1] & 0x0F) == kNegativeSign;
}

}  // namespace packed
