// The key map: one per table descriptor (137 x rows + 71 bytes), one 137-byte entry per row
// of SHOW INDEX, in the server's order. An index of k columns has k consecutive entries with
// the same key ordinal; key id 0 selects ordinal 1, key id 1 ordinal 2, and so on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bytes.h"
#include "table_descriptor.h"

namespace tabrelay {

class KeyMapEntry {
 public:
  static constexpr size_t kSize = 137;

  // Offset 0, big-endian: the index's number, 1 for the first index listed.
  uint16_t key_ordinal() const { return bytes::get_be16(key_ordinal_); }
  void set_key_ordinal(uint16_t v) { bytes::put_be16(key_ordinal_, v); }
  // Offset 2: index name, its NUL, then spaces.
  char* index_name() { return index_name_; }
  const char* index_name() const { return index_name_; }
  // Offset 66, big-endian: the column's place in the index, from 1.
  uint16_t sequence() const { return bytes::get_be16(sequence_); }
  void set_sequence(uint16_t v) { bytes::put_be16(sequence_, v); }
  // Offset 68: column name, its NUL, then spaces.
  char* column_name() { return column_name_; }
  const char* column_name() const { return column_name_; }
  // Offset 132, big-endian: the column's record offset (from 1); 0 when not in the column map.
  uint16_t column_offset() const { return bytes::get_be16(column_offset_); }
  void set_column_offset(uint16_t v) { bytes::put_be16(column_offset_, v); }
  // Offset 134, big-endian: the column's size; 0 when not in the column map.
  uint16_t column_size() const { return bytes::get_be16(column_size_); }
  void set_column_size(uint16_t v) { bytes::put_be16(column_size_, v); }
  // Offset 136: the column's type code; "0" when not in the column map.
  char type_code() const { return type_code_; }
  void set_type_code(char c) { type_code_ = c; }

 private:
  uint8_t key_ordinal_[2];
  char index_name_[kNameWidth];
  uint8_t sequence_[2];
  char column_name_[kNameWidth];
  uint8_t column_offset_[2];
  uint8_t column_size_[2];
  char type_code_;

  static constexpr void check_layout() {
    static_assert(offsetof(KeyMapEntry, index_name_) == 2);
    static_assert(offsetof(KeyMapEntry, sequence_) == 66);
    static_assert(offsetof(KeyMapEntry, column_name_) == 68);
    static_assert(offsetof(KeyMapEntry, column_offset_) == 132);
    static_assert(offsetof(KeyMapEntry, column_size_) == 134);
    static_assert(offsetof(KeyMapEntry, type_code_) == 136);
  }
};
static_assert(sizeof(KeyMapEntry) == KeyMapEntry::kSize);
static_assert(alignof(KeyMapEntry) == 1);

class KeyMap {
 public:
  static constexpr uint32_t allocation_size(uint32_t rows) { return 137 * rows + 71; }
  static KeyMap* at(void* raw) { return static_cast<KeyMap*>(raw); }

  // Offset 0, big-endian: number of entries.
  uint16_t entry_count() const { return bytes::get_be16(entry_count_); }
  void set_entry_count(uint16_t n) { bytes::put_be16(entry_count_, n); }
  // Offset 2: the table field as at the first OPEN (64 characters, space-padded); CLOSE
  // finds the registry record by it.
  char* table_name() { return table_name_; }
  const char* table_name() const { return table_name_; }
  // Offset 66: 137 x the entry count.
  uint32_t entry_part_size() const { return bytes::get_native<uint32_t>(entry_part_size_); }
  void set_entry_part_size(uint32_t n) { bytes::put_native(entry_part_size_, n); }
  // Offset 70: the entries.
  KeyMapEntry* entries() { return reinterpret_cast<KeyMapEntry*>(this + 1); }
  const KeyMapEntry* entries() const { return reinterpret_cast<const KeyMapEntry*>(this + 1); }
  KeyMapEntry& entry(uint32_t i) { return entries()[i]; }
  const KeyMapEntry& entry(uint32_t i) const { return entries()[i]; }

 private:
  uint8_t entry_count_[2];
  char table_name_[kNameWidth];
  uint8_t entry_part_size_[4];

  static constexpr void check_layout() {
    static_assert(offsetof(KeyMap, table_name_) == 2);
    static_assert(offsetof(KeyMap, entry_part_size_) == 66);
  }
};
static_assert(sizeof(KeyMap) == 70);  // the entries follow at offset 70
static_assert(alignof(KeyMap) == 1);

}  // namespace tabrelay
