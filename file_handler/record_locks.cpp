#include "record_locks.h"

#include <cstring>

#include "command_execution.h"
#include "fcd.h"
#include "operations.h"
#include "per_table_block.h"
#include "sql_builder.h"
#include "row_to_record.h"
#include "sql_value.h"
#include "tabrelay_state.h"
#include "text.h"
#include "value_areas.h"

namespace tabrelay {

static_assert(kLockNameWidth == PerTableBlock::kLockNameWidth);

namespace {

// Sends the statement in the command text and returns the first character of the first
// column of its first row ('\0' when there is none or the statement failed).
char scalar_query() {
  TabrelayState& s = state();
  MYSQL_RES* result = nullptr;
  send_statement(s.command, &result);
  if (result == nullptr) return '\0';
  char first = '\0';
  if (s.mysql.num_fields(result) > 0) {
    MYSQL_ROW row = s.mysql.fetch_row(result);
    if (row && row[0]) first = row[0][0];
  }
  s.mysql.free_result(result);
  return first;
}

// Builds "<head>'name'<tail>" in the command text, the name escaped; then sends it.
// A name always fits: it is at most 128 bytes, escaped at most 257.
char lock_statement(std::string_view head, const char* name, std::string_view tail) {
  const size_t n = text::length_to_nul(name, kLockNameWidth);
  char* value = value_areas().value_text;
  std::memcpy(value, name, n);
  EscapeValueText(n);
  SqlBuilder b = SqlBuilder::fresh(state().command, kCommandWidth);
  b.append(head).append(sql_value_text()).append(tail);
  return scalar_query();
}

bool lock_is_free(const char* name) {
  return lock_statement("SELECT IS_FREE_LOCK('", name, "')") == '1';
}

}  // namespace

void build_lock_name(char out[kLockNameWidth], const char* database, const char* table,
                     const char* key_value_text) {
  std::memset(out, 0, kLockNameWidth);
  size_t used = 0;
  auto add = [&](const char* piece, size_t width) {
    size_t n = text::length_to_nul(piece, width);
    if (n > kLockNameWidth - used) n = kLockNameWidth - used;
    std::memcpy(out + used, piece, n);
    used += n;
  };
  add(database, TableDescriptor::kDatabaseWidth);
  add(table, TableDescriptor::kTableNameWidth);
  add(key_value_text, kKeyValueTextSize);
}

void release_record_lock() {
  PerTableBlock* block = state().context.block;
  if (!block->holds_lock()) return;
  if (!lock_is_free(block->held_lock_name()))
    lock_statement("SELECT RELEASE_LOCK('", block->held_lock_name(), "')");
  std::memset(block->held_lock_name(), ' ', kLockNameWidth);
}

void record_lock_step(uint8_t code, MYSQL_ROW row) {
  CallContext& c = state().context;
  PerTableBlock* block = c.block;
  if (!classify_operation(code).takes_lock) {
    release_record_lock();
    return;
  }
  block->set_pending_row(nullptr);
  char candidate[kLockNameWidth];
  build_lock_name(candidate, c.descriptor->database(), c.descriptor->table_name(),
                  value_areas().key_value_text);
  if (std::memcmp(candidate, block->held_lock_name(), kLockNameWidth) == 0) return;
  release_record_lock();
  if (lock_is_free(candidate)) {
    if (lock_statement("SELECT GET_LOCK('", candidate, "',1000)") == '1')
      std::memcpy(block->held_lock_name(), candidate, kLockNameWidth);
    return;
  }
  block->set_pending_row(row);
  fail(status::kLocked, message::kRecordLocked);
}

}  // namespace tabrelay
