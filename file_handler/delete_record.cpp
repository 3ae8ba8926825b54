// DELETE x"F7": the row with the record's prime key (the first index listed) removed:
//   DELETE FROM `t` WHERE  `a` = 'v1' LIMIT 1
// No count is asked for: a key that no row has also ends with "00". The FCD's key id
// becomes 0.
#include "command_execution.h"
#include "fcd.h"
#include "key_condition.h"
#include "operations.h"
#include "record_change.h"
#include "sql_builder.h"
#include "tabrelay_state.h"

namespace tabrelay {

void delete_record(uint8_t*, Fcd& fcd) {
  TabrelayState& s = state();
  if (!may_change_records(fcd)) return;
  fcd.set_key_id(0);
  set_relation(" = ");
  build_key_condition(fcd);
  const PositioningTexts& t = positioning_texts();
  SqlBuilder command = SqlBuilder::fresh(s.command, kCommandWidth);
  command.append("DELETE FROM `").append(current_table_name()).append("` WHERE ");
  command.append(t.column_condition.view()).append(" LIMIT 1");
  if (t.column_condition.overflowed || command.overflowed()) {
    clear_command();
    refuse_statement_too_long();
  } else {
    send_statement(s.command, &s.context.result_set);
  }
  finish_record_change();
}

}  // namespace tabrelay
