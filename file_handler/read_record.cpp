// READ: the next row of the result set that the last positioning left, or a fresh
// positioning when the class asks for one (random and direct reads always; next and
// previous when the direction changes). The row goes into the record area, then the
// record lock step takes or gives up the record's lock.
//
// The operation code carries the START code to the positioning: READ writes x"E9", x"EB"
// or x"FF" into its second byte and writes the caller's byte back only when the positioning
// left a result set. With lock mode 2 and open mode I-O every read is taken as x"D8" from
// the fetch on, and the second byte keeps x"D8".
#include "fcd.h"
#include "key_condition.h"
#include "operations.h"
#include "positioning.h"
#include "record_locks.h"
#include "row_to_record.h"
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
  if (const uint8_t code = positioning_code(kind, c.block->direction())) {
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
    record_lock_step(operation[1], row);
  }
  if (classify_operation(operation[1]).kind == OperationClass::ReadRandom ||
      s.status == status::kAtEnd) {
    ReleaseResultSet();
    c.block->set_pending_row(nullptr);
  }
  c.block->set_result_set(c.result_set);
}

}  // namespace tabrelay
