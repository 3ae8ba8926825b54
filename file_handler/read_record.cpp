// READ: the next row of the result set that the last positioning left, or a fresh
// positioning when the class asks for one (random and direct reads always; next and
// previous when the direction changes). The row goes into the record area, then the
// record lock step takes or gives up the record's lock.
//
// The operation code carries the START code to the positioning: READ writes x"E9", x"EB"
// or x"FF" into its second byte and writes the caller's byte back only when the positioning
// left a result set. With lock mode 2 and open mode I-O every read is taken as x"D8" from
// the fetch on, and the second byte keeps x"D8".
#include <cstring>

#include "command_execution.h"
#include "fcd.h"
#include "first_index.h"
#include "key_condition.h"
#include "operations.h"
#include "positioning.h"
#include "record_locks.h"
#include "row_to_record.h"
#include "sql_builder.h"
#include "sql_value.h"
#include "tabrelay_state.h"

namespace tabrelay {

namespace {

constexpr uint8_t kAutomaticLockCode = 0xD8;
constexpr uint8_t kOpenModeInputOutput = 0x02;
constexpr uint8_t kAutomaticLockMode = 2;

// The START code a READ positions with, or 0 when it reads on in the held result set.
uint8_t positioning_code(OperationClass kind, char direction) {
  switch (kind) {
    case OperationClass::ReadRandom: return 0xE9;
    case OperationClass::ReadNext: return direction != kDirectionForward ? 0xEB : 0;
    default: return direction != kDirectionBackward ? 0xFF : 0;
  }
}

// The row that a READ which holds the record's lock hands back is the row as it stands once
// the lock is held: the row moved into the record may have been fetched before the lock was
// taken (by the positioning of this READ, from an earlier result set, or as the pending row
// of a refused lock), and another user may have changed it in between. It is read again by
// the first index, the key REWRITE and DELETE name it by:
//   SELECT * FROM t WHERE  `a` = 'v1' LIMIT 1
// and moved into the record. A row that is gone: "23" "Registro não encontrado", the lock
// given up. A failed statement (also 9/201 when the lock was lost with the old server
// session) or a table whose columns changed: that status, the lock given up and the row
// left pending, so that a READ that does not position offers it again. A table whose first
// index cannot name one row is not read again (its rows cannot be rewritten or deleted).
void reread_locked_row(MYSQL_ROW row) {
  TabrelayState& s = state();
  CallContext& c = s.context;
  if (!status_ok() || !first_index_names_one_row(*c.descriptor)) return;
  set_relation(" = ");
  build_key_condition_for(1);
  const PositioningTexts& t = positioning_texts();
  SqlBuilder command = SqlBuilder::fresh(s.command, kCommandWidth);
  command.append("SELECT * FROM ").append(current_table_name()).append(" WHERE ")
      .append(t.column_condition.view()).append(" LIMIT 1");
  const bool fits = !t.column_condition.overflowed && !command.overflowed();
  clear_condition_texts();

  // Gives the lock up again, the READ's status and message standing.
  auto give_up = [&](MYSQL_ROW pending) {
    release_record_lock_keeping_status();
    c.block->set_pending_row(pending);
  };
  if (!fits) {
    clear_command();
    refuse_statement_too_long();
    give_up(row);
    return;
  }
  MYSQL_RES* fresh = nullptr;
  if (!send_under_record_lock(s.command, &fresh, command.length()) || !status_ok() || fresh == nullptr) {
    if (status_ok()) set_status(status::kAtEnd);
    give_up(row);
    return;
  }
  if (!result_matches_columns(fresh, *c.descriptor)) {
    s.mysql.free_result(fresh);
    report_changed_definition();
    give_up(row);
    return;
  }
  MYSQL_ROW current = s.mysql.fetch_row(fresh);
  if (current == nullptr) {
    s.mysql.free_result(fresh);
    fail(status::kNotFound, message::kRecordNotFound);
    give_up(nullptr);
    return;
  }
  MYSQL_RES* held = c.result_set;
  c.result_set = fresh;  // RowToRecord asks the row's result set for the lengths
  RowToRecord(current);
  c.result_set = held;
  s.mysql.free_result(fresh);
  // A row that its fields cannot hold ("91"): the lock is given up and the position stays
  // past the row, as after any READ of such a row.
  if (!status_ok()) give_up(nullptr);
}

}  // namespace

void read_record(uint8_t* operation, Fcd& fcd) {
  TabrelayState& s = state();
  CallContext& c = s.context;
  if (fcd.open_mode() == kOpenModeClosed) {
    set_status(status::kFileClosed);
    return;
  }
  clear_extra_texts();
  set_status(status::kOk);
  const uint8_t saved = operation[1];
  const OperationClass kind = classify_operation(saved).kind;

  if (kind == OperationClass::ReadRandom) set_limit(" LIMIT 1");
  const uint8_t code = positioning_code(kind, c.block->direction());
  if (code) {
    operation[1] = code;
    run_positioning(code, fcd);
  }
  if (!status_ok()) return;
  fill_message(' ');
  if (c.result_set == nullptr) {
    set_status(status::kNotFound);
    return;
  }
  set_limit("");
  operation[1] = saved;

  // Fetch step.
  set_status(status::kOk);
  MYSQL_ROW row = c.block->pending_row();
  if (row) c.block->set_pending_row(nullptr);
  else row = s.mysql.fetch_row(c.result_set);
  if (fcd.lock_mode() == kAutomaticLockMode && fcd.open_mode() == kOpenModeInputOutput)
    operation[1] = kAutomaticLockCode;
  if (row == nullptr) {
    set_status(status::kAtEnd);
  } else {
    RowToRecord(row);
    if (!status_ok()) {
      // The row was not moved into the record ("91"): no lock is taken on it, and a lock
      // held on the record read before is given up, as by a READ without lock.
      release_record_lock_keeping_status();
    } else if (record_lock_step(operation[1], row, /*positioned_now=*/code != 0)) {
      reread_locked_row(row);
    }
  }
  if (classify_operation(operation[1]).kind == OperationClass::ReadRandom ||
      s.status == status::kAtEnd) {
    ReleaseResultSet();
    c.block->set_pending_row(nullptr);
  }
  c.block->set_result_set(c.result_set);
}

}  // namespace tabrelay
