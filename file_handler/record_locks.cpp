#include "record_locks.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// The FCDs (their blocks) that hold a lock, and those whose lock was lost with an earlier
// server session, with the name they held. A block is in neither once its lock is released,
// which CLOSE does before it frees the block.
struct LostLock {
  const PerTableBlock* block;
  char name[kLockNameWidth];
};
struct LockWatch {
  std::vector<PerTableBlock*> holders;
  std::vector<LostLock> lost;
  const PerTableBlock* relying = nullptr;   // the statement being sent relies on its lock
  bool refused = false;                     // MysqlQuery refused that statement
};

LockWatch& watch() {
  static LockWatch w;
  return w;
}

LostLock* lost_lock_of(const PerTableBlock* block) {
  for (LostLock& l : watch().lost)
    if (l.block == block) return &l;
  return nullptr;
}

void forget_lost_lock(const PerTableBlock* block) {
  auto& lost = watch().lost;
  lost.erase(std::remove_if(lost.begin(), lost.end(),
                            [block](const LostLock& l) { return l.block == block; }),
             lost.end());
}

// 9/201 "lock lost" when the block's lock was lost; the mark is cleared.
bool report_lost_lock(const PerTableBlock* block) {
  if (lost_lock_of(block) == nullptr) return false;
  forget_lost_lock(block);
  fail(status::kConnectionLost, message::kLockLost);
  return true;
}

void note_released(const PerTableBlock* block) {
  auto& holders = watch().holders;
  holders.erase(std::remove(holders.begin(), holders.end(), block), holders.end());
}

}  // namespace

void lose_locks_with_session() {
  LockWatch& w = watch();
  for (PerTableBlock* block : w.holders) {
    LostLock l{block, {}};
    std::memcpy(l.name, block->held_lock_name(), kLockNameWidth);
    w.lost.push_back(l);
    std::memset(block->held_lock_name(), ' ', kLockNameWidth);
  }
  w.holders.clear();
}

bool refuse_statement_for_lost_lock() {
  LockWatch& w = watch();
  w.refused = w.relying != nullptr && report_lost_lock(w.relying);
  return w.refused;
}

bool statement_relies_on_lock() { return watch().relying != nullptr; }

void session_lost_under_lock() {
  LockWatch& w = watch();
  lose_locks_with_session();
  w.refused = w.relying != nullptr && report_lost_lock(w.relying);
}

bool send_under_record_lock(char* command, MYSQL_RES** result, size_t length) {
  LockWatch& w = watch();
  PerTableBlock* block = state().context.block;
  if (report_lost_lock(block)) return false;
  w.relying = block->holds_lock() ? block : nullptr;
  w.refused = false;
  send_built_statement(command, result, length);
  w.relying = nullptr;
  return !w.refused;
}

void reset_record_locks() { watch() = LockWatch(); }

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

void release_record_lock(bool relied_on) {
  LockWatch& w = watch();
  PerTableBlock* block = state().context.block;
  if (relied_on && report_lost_lock(block)) return;
  forget_lost_lock(block);
  if (!block->holds_lock()) return;
  w.relying = relied_on ? block : nullptr;
  const bool free = lock_is_free(block->held_lock_name());
  w.relying = nullptr;
  // A lock lost with the old session while the test was sent has no name any more.
  if (!free && block->holds_lock())
    lock_statement("SELECT RELEASE_LOCK('", block->held_lock_name(), "')");
  std::memset(block->held_lock_name(), ' ', kLockNameWidth);
  note_released(block);
  forget_lost_lock(block);
}

void release_record_lock_keeping_status() {
  TabrelayState& s = state();
  const FileStatus status = s.status;
  char message[kMessageWidth];
  std::memcpy(message, s.message, kMessageWidth);
  release_record_lock();
  set_status(status);
  std::memcpy(s.message, message, kMessageWidth);
}

bool record_lock_step(uint8_t code, MYSQL_ROW row, bool positioned_now) {
  CallContext& c = state().context;
  PerTableBlock* block = c.block;
  if (!classify_operation(code).takes_lock) {
    release_record_lock();
    return false;
  }
  block->set_pending_row(nullptr);
  char candidate[kLockNameWidth];
  build_lock_name(candidate, c.descriptor->database(), c.descriptor->table_name(),
                  value_areas().key_value_text);
  if (const LostLock* lost = lost_lock_of(block)) {
    // The READ would keep a lock that the server no longer holds for this process.
    if (std::memcmp(lost->name, candidate, kLockNameWidth) == 0) {
      report_lost_lock(block);
      block->set_pending_row(row);
      return false;
    }
    forget_lost_lock(block);  // the lock moves to another record anyway
  }
  if (std::memcmp(candidate, block->held_lock_name(), kLockNameWidth) == 0) return !positioned_now;
  release_record_lock();
  // Another session can take the lock between the test and the take. The take then waits,
  // and answers 0 when its wait runs out or NULL when a KILL QUERY ends it: the record is
  // locked elsewhere just as when the test finds it in use.
  if (lock_is_free(candidate) &&
      lock_statement("SELECT GET_LOCK('", candidate, "',1000)") == '1') {
    std::memcpy(block->held_lock_name(), candidate, kLockNameWidth);
    watch().holders.push_back(block);
    return true;
  }
  block->set_pending_row(row);
  fail(status::kLocked, message::kRecordLocked);
  return false;
}

}  // namespace tabrelay
