/*
 * Keeps the open-table registry in two run-time virtual files that share one cursor. The first
 * holds 38-byte records with a name's first 30 characters, a descriptor and a count; the second
 * holds, for each record, a 34-byte tail with the rest of the name. search_registry walks the
 * records from offset 1 up to the high-water offset and leaves the cursor and buffer at the record
 * where it stopped. register_table and clear_registry_record then write at that cursor, so each
 * depends on the search that ran before it.
 */
#include "open_table_registry.h"

#include <cstring>
#include <string_view>

#include "rts.h"
#include "table_descriptor.h"
#include "tabrelay_state.h"

namespace tabrelay {

namespace {

// 34: the part of a 64-character table field beyond the record's 30.
constexpr uint32_t kTailWidth = 64 - RegistryRecord::kNameWidth;

struct Registry {
  uint16_t handle = 0;
  uint16_t tail_handle = 0;
  uint32_t record_length = RegistryRecord::kSize;
  // Offsets are 1-based; a search starts at 1 and steps by 38.
  uint32_t current_offset = 1;
  // Searches stop past this offset, so only records written since the open are examined; a value
  // of 0 means none.
  uint32_t high_water = 0;
  RegistryRecord buffer{};
};

Registry& registry() {
  static Registry r;
  return r;
}

// Maps a record offset to its tail's offset. Record offset 77 is index (77 - 1) / 38 = 2, so its
// tail is at 1 + 2 x 34 = 69.
uint32_t tail_offset(uint32_t record_offset) {
  return 1 + (record_offset - 1) / RegistryRecord::kSize * kTailWidth;
}

void reset_buffer(Registry& r) {
  std::memset(r.buffer.table_name(), ' ', RegistryRecord::kNameWidth);
  r.buffer.set_descriptor(nullptr);
  r.buffer.set_count(0);
}

// Writes the buffer and its tail at the cursor together, so the two files stay paired; the
// high-water offset grows only when the cursor lies past it.
void write_current(Registry& r, const char* tail) {
  CBL_WRITE_VFILE(&r.handle, &r.current_offset, &r.record_length, &r.buffer);
  const uint32_t offset = tail_offset(r.current_offset), length = kTailWidth;
  CBL_WRITE_VFILE(&r.tail_handle, &offset, &length, tail);
  if (r.current_offset > r.high_water) r.high_water = r.current_offset;
}

// Maps a failed open to its status and message; false for a failure.
bool accept_open_status(const char status_text[2]) {
  struct Failure { const char* open_status; FileStatus status; std::string_view message; };
  static const Failure failures[] = {
      {"1 ", status::kRegistry90, "Heap access failure - out of buffers"},
      {"2 ", status::kRegistry91, "Heap deallocated while program inactive"},
      {"14", status::kRegistry92, "Backing-file failure: too many files"},
      {"37", status::kRegistry93, "Backing-file failure: file access denied"},
  };
  for (const Failure& f : failures) {
    if (std::memcmp(status_text, f.open_status, 2) == 0) {
      set_status(f.status);
      set_message_nul_terminated(f.message);
      return false;
    }
  }
  // Any status not in the table, the "00" preset included, counts as opened.
  return true;
}

}  // namespace

bool RegistryRecord::is_free() const {
  for (char c : table_name_)
    if (c != '\0') return false;
  return true;
}

void open_registry() {
  Registry& r = registry();
  r.record_length = RegistryRecord::kSize;
  r.handle = 0;
  r.tail_handle = 0;
  char open_status[2] = {'0', '0'};
  CBL_OPEN_VFILE(&r.handle, open_status);
  bool opened = accept_open_status(open_status);
  if (opened) {
    open_status[0] = open_status[1] = '0';
    CBL_OPEN_VFILE(&r.tail_handle, open_status);
    opened = accept_open_status(open_status);
    // Both files must open: a failed tail open closes the record file again and zeroes its handle.
    if (!opened) {
      CBL_CLOSE_VFILE(&r.handle);
      r.handle = 0;
    }
  }
  if (opened) fill_message('\0');
  r.current_offset = 1;
  r.high_water = 0;
}

RegistrySearch search_registry(const char* table_field, bool registration_mode) {
  Registry& r = registry();
  r.current_offset = 1;
  reset_buffer(r);
  RegistrySearch result;
  for (;;) {
    // End leaves the cursor one record past the high-water offset, which is where register_table
    // appends.
    if (r.high_water < r.current_offset) {
      r.buffer.set_descriptor(nullptr);
      result = RegistrySearch::End;
      break;
    }
    CBL_READ_VFILE(&r.handle, &r.current_offset, &r.record_length, &r.buffer);
    // A 30-character match is only a candidate; the tail decides, so two names sharing their first
    // 30 characters are told apart.
    if (std::memcmp(r.buffer.table_name(), table_field, RegistryRecord::kNameWidth) == 0) {
      char tail[kTailWidth];
      const uint32_t offset = tail_offset(r.current_offset), length = kTailWidth;
      CBL_READ_VFILE(&r.tail_handle, &offset, &length, tail);
      if (std::memcmp(tail, table_field + RegistryRecord::kNameWidth, kTailWidth) == 0) {
        result = RegistrySearch::Found;
        break;
      }
    }
    // Checked after the match, so a registered name is still found at its own record; but a free
    // record that comes before it stops a registration search first.
    if (registration_mode && r.buffer.is_free()) {
      r.buffer.set_descriptor(nullptr);
      result = RegistrySearch::Free;
      break;
    }
    r.current_offset += RegistryRecord::kSize;
  }
  state().registry_match = r.buffer.descriptor();
  return result;
}

void register_table(const char* table_field, const TableDescriptor* descriptor) {
  Registry& r = registry();
  // The search leaves the cursor at a free record, at the end, or at the record already holding
  // this name, which is then overwritten in place.
  search_registry(table_field, /*registration_mode=*/true);
  std::memcpy(r.buffer.table_name(), table_field, RegistryRecord::kNameWidth);
  r.buffer.set_descriptor(descriptor);
  r.buffer.set_count(descriptor->open_count());
  write_current(r, table_field + RegistryRecord::kNameWidth);
}

void clear_registry_record() {
  Registry& r = registry();
  // Thirty NULs make the record free; the tail goes back to spaces, as for a short name. Both are
  // written at the cursor the last search left.
  std::memset(r.buffer.table_name(), 0, RegistryRecord::kNameWidth);
  r.buffer.set_descriptor(nullptr);
  r.buffer.set_count(0);
  char tail[kTailWidth];
  std::memset(tail, ' ', sizeof tail);
  write_current(r, tail);
}

void close_registry() {
  Registry& r = registry();
  CBL_CLOSE_VFILE(&r.handle);
  CBL_CLOSE_VFILE(&r.tail_handle);
  r.handle = 0;
  r.tail_handle = 0;
  // The cursor is kept; open_registry resets it to 1.
  r.high_water = 0;
}

void reset_registry() {
  Registry& r = registry();
  // Only open handles are closed; the default state then gives cursor 1 and high-water offset 0.
  if (r.handle != 0) CBL_CLOSE_VFILE(&r.handle);
  if (r.tail_handle != 0) CBL_CLOSE_VFILE(&r.tail_handle);
  r = Registry{};
}

RegistryPosition registry_position() {
  const Registry& r = registry();
  return {r.current_offset, r.high_water, r.handle != 0};
}

}  // namespace tabrelay
