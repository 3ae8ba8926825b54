// The table descriptor: one per table open in the process, shared by every FCD open on it
// (82 x n + 111 bytes for n columns). It holds the column map: one 82-byte column map entry
// per column, in the server's column order. ColumnMapEntry's layout is also the first
// parameter of CASASDEC. (The record size of a numeric column: field_sizes.h.) The same
// allocation goes on beyond those bytes with one ColumnTraits per column (column_traits.h),
// which the layout above leaves out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bytes.h"
#include "column_traits.h"

namespace tabrelay {

class KeyMap;

// Type code: the storage format of a column in the record.
constexpr char kTypeText = '0';
constexpr char kTypeUnsignedBinary = '1';   // big-endian
constexpr char kTypeUnsignedPacked = '2';
constexpr char kTypeSignedPacked = '3';
constexpr char kTypeSignedNative = '4';     // native byte order
constexpr char kTypeDate = '5';             // packed decimal of 8 digits, 5 bytes
constexpr char kTypeBlobText = '9';

constexpr size_t kNameWidth = 64;  // column, index and table field names

class ColumnMapEntry {
 public:
  static constexpr size_t kSize = 82;

  // Offset 0: the name, its NUL, then spaces (64 characters: no NUL).
  char* name() { return name_; }
  const char* name() const { return name_; }
  // Offset 64: position in the record, counted from 1.
  uint32_t offset() const { return bytes::get_native<uint32_t>(offset_); }
  void set_offset(uint32_t v) { bytes::put_native(offset_, v); }
  // Offset 68: type code.
  char type_code() const { return type_code_; }
  void set_type_code(char c) { type_code_ = c; }
  // Offset 69: bytes in the record.
  uint32_t size() const { return bytes::get_native<uint32_t>(size_); }
  void set_size(uint32_t v) { bytes::put_native(size_, v); }
  // Offset 73: digit count (numeric) or length (text, date).
  uint32_t digits() const { return bytes::get_native<uint32_t>(digits_); }
  void set_digits(uint32_t v) { bytes::put_native(digits_, v); }
  // Offset 77: decimal places.
  uint32_t decimals() const { return bytes::get_native<uint32_t>(decimals_); }
  void set_decimals(uint32_t v) { bytes::put_native(decimals_, v); }
  // Offset 81: "1" when the column belongs to the primary key.
  bool in_primary_key() const { return primary_key_ == '1'; }
  void set_in_primary_key(bool yes) { primary_key_ = yes ? '1' : '0'; }

 private:
  char name_[kNameWidth];
  uint8_t offset_[4];
  char type_code_;
  uint8_t size_[4];
  uint8_t digits_[4];
  uint8_t decimals_[4];
  char primary_key_;

  static constexpr void check_layout() {
    static_assert(offsetof(ColumnMapEntry, offset_) == 64);
    static_assert(offsetof(ColumnMapEntry, type_code_) == 68);
    static_assert(offsetof(ColumnMapEntry, size_) == 69);
    static_assert(offsetof(ColumnMapEntry, digits_) == 73);
    static_assert(offsetof(ColumnMapEntry, decimals_) == 77);
    static_assert(offsetof(ColumnMapEntry, primary_key_) == 81);
  }
};
static_assert(sizeof(ColumnMapEntry) == ColumnMapEntry::kSize);
static_assert(alignof(ColumnMapEntry) == 1);

class TableDescriptor {
 public:
  static constexpr size_t kDatabaseWidth = 30;
  static constexpr size_t kTableNameWidth = 60;
  // Bytes to allocate for n columns.
  static constexpr uint32_t allocation_size(uint32_t columns) { return 82 * columns + 111; }
  // Bytes to allocate for n columns and their traits, which follow the first
  // allocation_size(n) bytes.
  static constexpr uint32_t allocation_size_with_traits(uint32_t columns) {
    return allocation_size(columns) + static_cast<uint32_t>(ColumnTraits::kSize) * columns;
  }
  static TableDescriptor* at(void* raw) { return static_cast<TableDescriptor*>(raw); }

  // Offset 0: column count n.
  uint32_t column_count() const { return bytes::get_native<uint32_t>(column_count_); }
  void set_column_count(uint32_t n) { bytes::put_native(column_count_, n); }
  // Offset 4: record length, the sum of the column sizes.
  uint32_t record_length() const { return bytes::get_native<uint32_t>(record_length_); }
  void set_record_length(uint32_t n) { bytes::put_native(record_length_, n); }
  // Offset 8: the key map.
  KeyMap* key_map() const { return bytes::get_pointer<KeyMap>(key_map_); }
  void set_key_map(const KeyMap* k) { bytes::put_pointer(key_map_, k); }
  // Offset 12: database name, NUL-padded (30 characters).
  char* database() { return database_; }
  const char* database() const { return database_; }
  // Offset 42: table name, NUL-padded (60 characters).
  char* table_name() { return table_name_; }
  const char* table_name() const { return table_name_; }
  // Offset 102: 82 x n.
  uint32_t column_part_size() const { return bytes::get_native<uint32_t>(column_part_size_); }
  void set_column_part_size(uint32_t n) { bytes::put_native(column_part_size_, n); }
  // Offset 106: FCDs open on the table.
  int32_t open_count() const { return bytes::get_native<int32_t>(open_count_); }
  void set_open_count(int32_t n) { bytes::put_native(open_count_, n); }
  // Offset 110: the column map, n entries.
  ColumnMapEntry* columns() { return reinterpret_cast<ColumnMapEntry*>(this + 1); }
  const ColumnMapEntry* columns() const { return reinterpret_cast<const ColumnMapEntry*>(this + 1); }
  ColumnMapEntry& column(uint32_t i) { return columns()[i]; }
  const ColumnMapEntry& column(uint32_t i) const { return columns()[i]; }
  // Beyond allocation_size(n): the traits of column i (a descriptor allocated with
  // allocation_size_with_traits only).
  ColumnTraits& traits(uint32_t i) { return traits_area()[i]; }
  const ColumnTraits& traits(uint32_t i) const {
    return const_cast<TableDescriptor*>(this)->traits_area()[i];
  }

 private:
  ColumnTraits* traits_area() {
    return reinterpret_cast<ColumnTraits*>(reinterpret_cast<uint8_t*>(this) +
                                           allocation_size(column_count()));
  }

  uint8_t column_count_[4];
  uint8_t record_length_[4];
  uint8_t key_map_[4];
  char database_[kDatabaseWidth];
  char table_name_[kTableNameWidth];
  uint8_t column_part_size_[4];
  uint8_t open_count_[4];

  static constexpr void check_layout() {
    static_assert(offsetof(TableDescriptor, record_length_) == 4);
    static_assert(offsetof(TableDescriptor, key_map_) == 8);
    static_assert(offsetof(TableDescriptor, database_) == 12);
    static_assert(offsetof(TableDescriptor, table_name_) == 42);
    static_assert(offsetof(TableDescriptor, column_part_size_) == 102);
    static_assert(offsetof(TableDescriptor, open_count_) == 106);
  }
};
static_assert(sizeof(TableDescriptor) == 110);  // the column map follows at offset 110
static_assert(alignof(TableDescriptor) == 1);

}  // namespace tabrelay
