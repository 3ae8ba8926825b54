// The 12-byte open parameter record of ABRE, GETFILEINFO and OPENFILE: byte 1 the access
// mode character, bytes 2-4 the lock mode digits, bytes 5-7 the flags digits, byte 11 the
// OPEN operation byte. Bytes 0 and 8-10 are not read.
#pragma once
#include <cstddef>
#include <cstdint>

namespace foliobox {

class OpenParameters {
 public:
  static constexpr size_t kSize = 12;
  static const OpenParameters* at(const void* raw) { return static_cast<const OpenParameters*>(raw); }

  // The access character's low four bits: "4" gives 4, "8" gives 8, a space 0.
  uint8_t access_mode() const { return static_cast<uint8_t>(access_ & 0x0F); }
  // The three digits' value, low eight bits: "002" gives 2, "300" gives 44.
  uint8_t lock_mode() const { return digits_value(lock_); }
  uint8_t flags() const { return digits_value(flags_); }
  uint8_t open_operation() const { return open_operation_; }

 private:
  // Each character counts with its low four bits, as a digit does; so a space counts 0.
  static uint8_t digits_value(const char* d) {
    unsigned v = 0;
    for (int i = 0; i < 3; ++i) v = v * 10 + (static_cast<unsigned char>(d[i]) & 0x0F);
    return static_cast<uint8_t>(v);
  }

  char unused_0_;
  char access_;
  char lock_[3];
  char flags_[3];
  char unused_8_[3];
  uint8_t open_operation_;

  static constexpr void check_layout() {
    static_assert(offsetof(OpenParameters, access_) == 1);
    static_assert(offsetof(OpenParameters, lock_) == 2);
    static_assert(offsetof(OpenParameters, flags_) == 5);
    static_assert(offsetof(OpenParameters, open_operation_) == 11);
  }
};
static_assert(sizeof(OpenParameters) == OpenParameters::kSize);

}  // namespace foliobox
