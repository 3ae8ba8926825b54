// The per-table block: 141 bytes that this handler allocates for each FCD open on a MySQL
// table (its address is the FCD's file handle) and frees at CLOSE or when the OPEN fails.
// PerTableBlock is a view over those bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytes.h"
#include "mysql_types.h"

namespace tabrelay {

class TableDescriptor;

// Direction state: what the last positioning did.
constexpr char kDirectionEqual = '0';     // after OPEN and after START equal
constexpr char kDirectionForward = '1';   // after START greater
constexpr char kDirectionBackward = '2';  // after START less

class PerTableBlock {
 public:
  static constexpr size_t kSize = 141;
  static constexpr size_t kLockNameWidth = 128;
  static PerTableBlock* at(void* raw) { return static_cast<PerTableBlock*>(raw); }

  // The state of a fresh block: no result set, direction "0", no lock, no pending row,
  // no table descriptor.
  void initialise() {
    set_result_set(nullptr);
    direction_ = kDirectionEqual;
    std::memset(held_lock_name_, ' ', sizeof held_lock_name_);
    set_pending_row(nullptr);
    set_table_descriptor(nullptr);
  }

  // Offset 0: the result set the last START left for READ NEXT/PREVIOUS, owned by the block.
  MYSQL_RES* result_set() const { return bytes::get_pointer<MYSQL_RES>(result_set_); }
  void set_result_set(MYSQL_RES* r) { bytes::put_pointer(result_set_, r); }

  // Offset 4: direction state "0", "1" or "2".
  char direction() const { return direction_; }
  void set_direction(char d) { direction_ = d; }

  // Offset 5: the held record lock's name, all spaces when none is held.
  char* held_lock_name() { return held_lock_name_; }
  const char* held_lock_name() const { return held_lock_name_; }
  bool holds_lock() const {
    for (char c : held_lock_name_)
      if (c != ' ') return true;
    return false;
  }

  // Offset 133: a row of the held result set whose lock was refused; READ takes it again.
  MYSQL_ROW pending_row() const { return bytes::get_pointer<char*>(pending_row_); }
  void set_pending_row(MYSQL_ROW row) { bytes::put_pointer(pending_row_, row); }

  // Offset 137: the table descriptor of the FCD's table.
  TableDescriptor* table_descriptor() const {
    return bytes::get_pointer<TableDescriptor>(table_descriptor_);
  }
  void set_table_descriptor(const TableDescriptor* d) { bytes::put_pointer(table_descriptor_, d); }

 private:
  uint8_t result_set_[4];
  char direction_;
  char held_lock_name_[kLockNameWidth];
  uint8_t pending_row_[4];
  uint8_t table_descriptor_[4];

  static constexpr void check_layout() {
    static_assert(offsetof(PerTableBlock, direction_) == 4);
    static_assert(offsetof(PerTableBlock, held_lock_name_) == 5);
    static_assert(offsetof(PerTableBlock, pending_row_) == 133);
    static_assert(offsetof(PerTableBlock, table_descriptor_) == 137);
  }
};
static_assert(sizeof(PerTableBlock) == PerTableBlock::kSize);
static_assert(alignof(PerTableBlock) == 1);

}  // namespace tabrelay
