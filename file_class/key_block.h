// The key definition block of the callable file handler interface, as far as the class
// reads it: 14 bytes of global information (the key count at offsets 6-7, big-endian), one
// 16-byte key definition per key, then 10-byte component definitions (the component length
// at offsets 6-9, big-endian).
#pragma once
#include <cstddef>
#include <cstdint>

#include "bytes.h"

namespace foliobox {

class KeyBlock {
 public:
  static constexpr size_t kGlobalSize = 14;
  static constexpr size_t kKeyDefinitionSize = 16;
  static constexpr size_t kComponentSize = 10;

  KeyBlock(unsigned char* block, size_t capacity) : block_(block), capacity_(capacity) {}

  uint16_t key_count() const { return bytes::get_be16(block_ + 6); }

  // The component definition taken for key `key`: the (key+1)-th one after the key
  // definitions, at block + 14 + 16 x key count + 10 x key. Null when `key` is not below
  // the key count or the definition would end beyond the block, so that nothing outside
  // the block is read.
  unsigned char* component_for(uint16_t key) const {
    size_t count = key_count();
    if (key >= count) return nullptr;
    size_t offset = kGlobalSize + kKeyDefinitionSize * count + kComponentSize * key;
    if (offset + kComponentSize > capacity_) return nullptr;
    return block_ + offset;
  }

  // The low 16 bits of a component definition's length (its bytes 8-9).
  static uint16_t component_length(const unsigned char* component) {
    return bytes::get_be16(component + 8);
  }

 private:
  unsigned char* block_;
  size_t capacity_;
};

}  // namespace foliobox
