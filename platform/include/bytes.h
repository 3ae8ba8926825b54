// Integer fields inside byte records: big-endian (the COBOL binary fields) and native
// (little-endian, as the processor holds addresses and counters).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bytes {

inline uint64_t get_be(const void* field, size_t width) {
  const auto* p = static_cast<const unsigned char*>(field);
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value = (value << 8) | p[i];
  return value;
}

// The reverse order: least significant byte first (a file format of little-endian fields
// read on any host).
inline uint64_t get_le(const void* field, size_t width) {
  const auto* p = static_cast<const unsigned char*>(field);
  uint64_t value = 0;
  for (size_t i = width; i-- > 0;) value = (value << 8) | p[i];
  return value;
}

// Stores the low-order `width` bytes of value, most significant first.
inline void put_be(void* field, size_t width, uint64_t value) {
  auto* p = static_cast<unsigned char*>(field);
  for (size_t i = width; i-- > 0;) {
    p[i] = static_cast<unsigned char>(value);
    value >>= 8;
  }
}

inline uint16_t get_be16(const void* f) { return static_cast<uint16_t>(get_be(f, 2)); }
inline uint32_t get_be32(const void* f) { return static_cast<uint32_t>(get_be(f, 4)); }
inline void put_be16(void* f, uint16_t v) { put_be(f, 2, v); }
inline void put_be32(void* f, uint32_t v) { put_be(f, 4, v); }

template <typename T>
inline T get_native(const void* field) {
  T value;
  std::memcpy(&value, field, sizeof value);
  return value;
}
template <typename T>
inline void put_native(void* field, T value) {
  std::memcpy(field, &value, sizeof value);
}

// A native pointer field (4 bytes on this target) as an address.
template <typename T = void>
inline T* get_pointer(const void* field) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(get_native<uint32_t>(field)));
}
inline void put_pointer(void* field, const void* address) {
  put_native<uint32_t>(field, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
}

}  // namespace bytes
