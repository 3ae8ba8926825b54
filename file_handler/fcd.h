// The File Control Description: the 100-byte record through which a caller hands one file to
// the handler entry. Fcd is a view over the caller's bytes (alignment 1, no state of its
// own): cast the caller's address with Fcd::at and use the named accessors. Bytes without
// an accessor are carried along unchanged.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bytes.h"
#include "file_status.h"
#include "operation_code.h"

namespace tabrelay {

// FCD byte 7 while the file is not open.
constexpr uint8_t kOpenModeClosed = 0x80;
// FCD byte 34 on every FCD that belongs to this handler.
constexpr uint8_t kOwnershipMark = 0x21;

class Fcd {
 public:
  static constexpr size_t kSize = 100;
  static Fcd* at(void* raw) { return static_cast<Fcd*>(raw); }
  static const Fcd* at(const void* raw) { return static_cast<const Fcd*>(raw); }

  // Offsets 0-1: the file status, written at the end of every handler call.
  FileStatus status() const { return FileStatus{status_[0], status_[1]}; }
  void set_status(FileStatus s) { status_[0] = s.bytes[0]; status_[1] = s.bytes[1]; }

  // Offset 5: organization (x"FF" from the file class); offset 6: access mode.
  uint8_t organization() const { return organization_; }
  uint8_t access_mode() const { return access_mode_; }
  void set_organization(uint8_t o) { organization_ = o; }
  void set_access_mode(uint8_t mode) { access_mode_ = mode; }

  // Offset 7: x"80" = not open, else the OPEN code's second byte that opened the file.
  uint8_t open_mode() const { return open_mode_; }
  void set_open_mode(uint8_t mode) { open_mode_ = mode; }

  // Offsets 11-12, big-endian: how many characters of the assigned name count.
  uint16_t name_length() const { return bytes::get_be16(name_length_); }
  void set_name_length(uint16_t n) { bytes::put_be16(name_length_, n); }

  // Offset 24: lock mode (2 = automatic locking when opened I-O).
  uint8_t lock_mode() const { return lock_mode_; }
  void set_lock_mode(uint8_t mode) { lock_mode_ = mode; }

  // Offsets 28-31, native pointer: this handler's per-table block; null = not open.
  unsigned char* file_handle() const { return bytes::get_pointer<unsigned char>(file_handle_); }
  void set_file_handle(const void* block) { bytes::put_pointer(file_handle_, block); }

  // Offset 34: x"21" = the FCD is this handler's.
  uint8_t ownership() const { return ownership_; }
  void set_ownership(uint8_t mark) { ownership_ = mark; }
  bool is_owned() const { return ownership_ == kOwnershipMark; }

  // Offsets 38-39, big-endian: the record length the caller expects.
  uint16_t max_record_length() const { return bytes::get_be16(max_record_length_); }
  void set_max_record_length(uint16_t n) { bytes::put_be16(max_record_length_, n); }

  // Offsets 52-53, big-endian: key id (key id + 1 is the key ordinal).
  uint16_t key_id() const { return bytes::get_be16(key_id_); }
  void set_key_id(uint16_t id) { bytes::put_be16(key_id_, id); }

  // Offsets 54-55, big-endian: key length (the file class's; not read here).
  uint16_t key_length() const { return bytes::get_be16(key_length_); }
  void set_key_length(uint16_t n) { bytes::put_be16(key_length_, n); }

  // Offsets 56-59, native pointer: the caller's record area.
  unsigned char* record_address() const { return bytes::get_pointer<unsigned char>(record_address_); }
  void set_record_address(const void* area) { bytes::put_pointer(record_address_, area); }

  // Offsets 60-63, native pointer: the assigned name; null = always passed on.
  const char* name_address() const { return bytes::get_pointer<const char>(name_address_); }
  void set_name_address(const void* name) { bytes::put_pointer(name_address_, name); }

  // Offsets 64-67, native pointer: the key definition block (never read here).
  void* key_block_address() const { return bytes::get_pointer(key_block_address_); }
  void set_key_block_address(const void* block) { bytes::put_pointer(key_block_address_, block); }

  // Offset 92: flags byte (the file class's; not read here).
  uint8_t flags() const { return flags_; }
  void set_flags(uint8_t f) { flags_ = f; }

  unsigned char* raw() { return reinterpret_cast<unsigned char*>(this); }

 private:
  char status_[2];
  uint8_t unused_2_[3];
  uint8_t organization_;
  uint8_t access_mode_;
  uint8_t open_mode_;
  uint8_t unused_8_[3];
  uint8_t name_length_[2];
  uint8_t unused_13_[11];
  uint8_t lock_mode_;
  uint8_t unused_25_[3];
  uint8_t file_handle_[4];
  uint8_t unused_32_[2];
  uint8_t ownership_;
  uint8_t unused_35_[3];
  uint8_t max_record_length_[2];
  uint8_t unused_40_[12];
  uint8_t key_id_[2];
  uint8_t key_length_[2];
  uint8_t record_address_[4];
  uint8_t name_address_[4];
  uint8_t key_block_address_[4];
  uint8_t unused_68_[24];
  uint8_t flags_;
  uint8_t unused_93_[7];

  static constexpr void check_layout() {
    static_assert(offsetof(Fcd, organization_) == 5);
    static_assert(offsetof(Fcd, access_mode_) == 6);
    static_assert(offsetof(Fcd, open_mode_) == 7);
    static_assert(offsetof(Fcd, name_length_) == 11);
    static_assert(offsetof(Fcd, lock_mode_) == 24);
    static_assert(offsetof(Fcd, file_handle_) == 28);
    static_assert(offsetof(Fcd, ownership_) == 34);
    static_assert(offsetof(Fcd, max_record_length_) == 38);
    static_assert(offsetof(Fcd, key_id_) == 52);
    static_assert(offsetof(Fcd, key_length_) == 54);
    static_assert(offsetof(Fcd, record_address_) == 56);
    static_assert(offsetof(Fcd, name_address_) == 60);
    static_assert(offsetof(Fcd, key_block_address_) == 64);
    static_assert(offsetof(Fcd, flags_) == 92);
  }
};
static_assert(sizeof(Fcd) == Fcd::kSize);
static_assert(alignof(Fcd) == 1);

}  // namespace tabrelay
