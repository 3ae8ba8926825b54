// REWRITE x"F4": the row with the record's prime key (the first index listed) replaced by
// the record area:  UPDATE `t` SET `a`='v1',`b`='v2' WHERE  `a` = 'v1' LIMIT 1
// Rows are counted as found (the connection's CLIENT_FOUND_ROWS): "23" when no row has the
// key, "00" also when the row already held these values. The FCD's key id becomes 0.
// A first index that is not unique cannot name the row: "95", nothing sent.
#include "fcd.h"
#include "key_condition.h"
#include "operations.h"
#include "record_change.h"
#include "sql_builder.h"
#include "tabrelay_state.h"

namespace tabrelay {

void rewrite_record(uint8_t*, Fcd& fcd) {
  TabrelayState& s = state();
  if (!may_change_records(fcd)) return;
  fcd.set_key_id(0);
  if (!first_index_names_the_row()) {
    finish_record_change();
    refuse_without_unique_key();
    return;
  }
  SqlBuilder command = SqlBuilder::fresh_statement(s.command, kCommandWidth);
  command.append("UPDATE ").append_identifier(current_table_name()).append(" SET ");
  const TableDescriptor& table = *s.context.descriptor;
  for (uint32_t i = 0; i < table.column_count() && !command.overflowed(); ++i) {
    if (i > 0) command.append(",");
    command.append_identifier(table.column(i).name(), kNameWidth).append("=");
    append_column_literal(command, i);
  }
  command.append(" WHERE ");

  const bool answered = send_with_prime_key_condition(command, fcd);
  if (answered && static_cast<uint32_t>(s.mysql.affected_rows(&s.connection)) < 1)
    set_status(status::kNotFound);
  finish_record_change(answered);
}

}  // namespace tabrelay
