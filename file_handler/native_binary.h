// Signed binary fields in the processor's own byte order (least significant byte first,
// two's complement) of any width from 1 to 8 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes.h"

namespace native_binary {

// Stores the low-order `width` bytes of `value`.
inline void put(void* field, size_t width, int64_t value) {
  unsigned char wide[8];
  bytes::put_native<int64_t>(wide, value);
  std::memcpy(field, wide, width);
}

// Reads `width` bytes as a signed number: negative when the top bit of the last byte is set.
inline int64_t get(const void* field, size_t width) {
  unsigned char wide[8];
  std::memcpy(wide, field, width);
  const bool negative = width > 0 && (wide[width - 1] & 0x80);
  std::memset(wide + width, negative ? 0xFF : 0x00, 8 - width);
  return bytes::get_native<int64_t>(wide);
}

}  // namespace native_binary
