// WRITE x"F3", x"E1"-x"E6": the record area inserted as a new row, every column named and
// given as a quoted literal (or NULL, sql_value.h), in column order:
//   INSERT INTO `t` (`a`,`b`) VALUES ('v1','v2')
// "22" for a duplicate key (nothing inserted), "23" when no row was affected. Once the server
// answered the INSERT, that answer stands whatever the release of a held record lock gives.
#include "command_execution.h"
#include "fcd.h"
#include "key_condition.h"
#include "operations.h"
#include "record_change.h"
#include "sql_builder.h"
#include "tabrelay_state.h"

namespace tabrelay {

void write_record(uint8_t*, Fcd& fcd) {
  TabrelayState& s = state();
  if (!may_change_records(fcd)) return;
  SqlBuilder command = SqlBuilder::fresh_statement(s.command, kCommandWidth);
  // The columns are named, so that each value lands in the column OPEN read for its field
  // even when another user has since added or dropped a column (a column that no longer
  // exists makes the server refuse the statement: nothing is stored).
  const TableDescriptor& table = *s.context.descriptor;
  const uint32_t columns = table.column_count();
  command.append("INSERT INTO ").append_identifier(current_table_name()).append(" (");
  for (uint32_t i = 0; i < columns; ++i)
    command.append(i == 0 ? "" : ",").append_identifier(table.column(i).name(), kNameWidth);
  command.append(") VALUES (");
  for (uint32_t i = 0; i < columns && !command.overflowed(); ++i) {
    if (i > 0) command.append(",");
    append_column_literal(command, i);
  }
  command.append(")");
  bool answered = false;  // the server answered the INSERT without error
  if (command.overflowed()) {
    clear_command();
    refuse_statement_too_long();
  } else {
    send_statement(s.command, &s.context.result_set, static_cast<int32_t>(command.length()));
    answered = status_ok();
    if (answered && static_cast<uint32_t>(s.mysql.affected_rows(&s.connection)) < 1)
      set_status(status::kNotFound);
  }
  finish_record_change(answered);
}

}  // namespace tabrelay
