// The open-table registry: maps the name of each table open in the process to its table
// descriptor, so that every FCD opening the table shares one descriptor. Records of 38
// bytes lie in a run-time virtual file, record k at offset 1 + 38 x k; a cleared record
// (30 NUL bytes as its name) is free and reused by the next registration.
//
// Names of 31 to 64 characters: the record keeps the first 30 characters as always; the
// other 34 characters of every registered name (spaces for a name of up to 30) are kept in
// a second virtual file beside it, tail k at offset 1 + 34 x k. A search matches a record
// when both parts equal the searched name, so every name of up to 64 characters is
// registered, found and released, and a name of up to 30 matches exactly as before.
#pragma once
#include <cstddef>
#include <cstdint>

#include "bytes.h"

namespace tabrelay {

class TableDescriptor;

class RegistryRecord {
 public:
  static constexpr size_t kSize = 38;
  static constexpr size_t kNameWidth = 30;

  // Offset 0: the table name's first 30 characters; 30 NULs mark a free record.
  char* table_name() { return table_name_; }
  const char* table_name() const { return table_name_; }
  bool is_free() const;
  // Offset 30: the table descriptor; null in a free record.
  TableDescriptor* descriptor() const { return bytes::get_pointer<TableDescriptor>(descriptor_); }
  void set_descriptor(const TableDescriptor* d) { bytes::put_pointer(descriptor_, d); }
  // Offset 34: the open count at registration (1); 0 in a free record.
  int32_t count() const { return bytes::get_native<int32_t>(count_); }
  void set_count(int32_t n) { bytes::put_native(count_, n); }

 private:
  char table_name_[kNameWidth];
  uint8_t descriptor_[4];
  uint8_t count_[4];

  static constexpr void check_layout() {
    static_assert(offsetof(RegistryRecord, descriptor_) == 30);
    static_assert(offsetof(RegistryRecord, count_) == 34);
  }
};
static_assert(sizeof(RegistryRecord) == RegistryRecord::kSize);

enum class RegistrySearch { Found, Free, End };

// Opens the registry (each time a connection is made). A failing open gives "90" ("1 "),
// "91" ("2 "), "92" ("14") or "93" ("37") with its message (the text, a NUL, then spaces);
// any other outcome leaves the status word and fills the message area with NULs.
void open_registry();

// Searches for `table_field` (64 characters, space-padded). Find mode passes over free
// records; registration mode also stops at the first free one. The registry match of the
// current call becomes the found record's descriptor (null for free and end).
RegistrySearch search_registry(const char* table_field, bool registration_mode);

// Registers the table at the first free record or at the end.
void register_table(const char* table_field, const TableDescriptor* descriptor);

// Frees the record at which the last find-mode search stopped.
void clear_registry_record();

// Closes the registry (with the connection): handle 0, high-water offset 0.
void close_registry();

// The registry's own bookkeeping, visible for tests.
struct RegistryPosition {
  uint32_t current_offset;   // the record the last search stopped at
  uint32_t high_water;       // the largest offset written since the open; 0 when none
  bool open;
};
RegistryPosition registry_position();

// For tests' reset only (tabrelay_testing.h): closes the registry if it is open and forgets
// its bookkeeping, as a new process finds it.
void reset_registry();

}  // namespace tabrelay
