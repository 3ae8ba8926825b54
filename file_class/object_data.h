// The data of one FOLIOBOX object, as the object run-time allocates it: a reserved area, the
// operation code of the next handler call, the assigned name, its length, the FCD and the
// key definition block. The FCD points into this same block (assigned name, key definition
// block), so the data stays at one address for the object's whole life.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bytes.h"
#include "fcd.h"

namespace foliobox {

class ObjectData {
 public:
  static constexpr size_t kReservedSize = 1008;
  static constexpr size_t kAssignedNameSize = 64;
  // Room for the largest key definition block a file handler may return: 14 bytes of global
  // information, 16 per key and 10 per key component.
  static constexpr size_t kKeyBlockCapacity = 4096;

  static ObjectData* at(void* raw) { return static_cast<ObjectData*>(raw); }

  char* reserved() { return reserved_; }
  // The operation code: byte 0 is x"FA" for file operations, byte 1 the operation.
  unsigned char* operation() { return operation_; }
  char* assigned_name() { return assigned_name_; }
  void set_name_length(uint16_t n) { bytes::put_be16(name_length_, n); }
  uint16_t name_length() const { return bytes::get_be16(name_length_); }
  tabrelay::Fcd& fcd() { return *tabrelay::Fcd::at(fcd_); }
  unsigned char* key_block() { return key_block_; }

 private:
  char reserved_[kReservedSize];
  unsigned char operation_[2];
  char assigned_name_[kAssignedNameSize];
  uint8_t name_length_[2];
  uint8_t fcd_[tabrelay::Fcd::kSize];
  unsigned char key_block_[kKeyBlockCapacity];

  static constexpr void check_layout() {
    static_assert(offsetof(ObjectData, operation_) == 1008);
    static_assert(offsetof(ObjectData, assigned_name_) == 1010);
    static_assert(offsetof(ObjectData, name_length_) == 1074);
    static_assert(offsetof(ObjectData, fcd_) == 1076);
    static_assert(offsetof(ObjectData, key_block_) == 1176);
  }
};
static_assert(sizeof(ObjectData) == 1176 + ObjectData::kKeyBlockCapacity);
static_assert(alignof(ObjectData) == 1);

}  // namespace foliobox
