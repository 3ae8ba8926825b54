// REWRITE x"F4": the row with the record's prime key (the first index listed) replaced by
// the record area:  UPDATE `t` SET `a`='v1',`b`='v2' WHERE  `a` = 'v1' LIMIT 1
// Rows are counted as found (the connection's CLIENT_FOUND_ROWS): "23" when no row has the
// key, "00" also when the row already held these values. The FCD's key id becomes 0.
#include "command_execution.h"
#include "fcd.h"
#include "key_condition.h"
#include "operations.h"
#include "record_change.h"
#include "sql_builder.h"
#include "tabrelay_state.h"

namespace tabrelay {

namespace {
// The SET list: as wide as the command text.
char list_text[kCommandWidth];
}  // namespace

void rewrite_record(uint8_t*, Fcd& fcd) {
  TabrelayState& s = state();
  if (!may_change_records(fcd)) return;
  clear_command();
  fcd.set_key_id(0);
  SqlBuilder list = SqlBuilder::fresh(list_text, sizeof list_text);
  list.append("SET ");
  const CallContext& c = s.context;
  const uint32_t columns = c.descriptor->column_count();
  for (uint32_t i = 0; i < columns; ++i) {
    const ColumnMapEntry& column = c.descriptor->column(i);
    std::string_view value = column_sql_value(i);
    list.append(i == 0 ? "`" : ",`").append(column.name(), kNameWidth).append("`='")
        .append(value).append("'");
  }
  list.append(" WHERE ");

  set_relation(" = ");
  build_key_condition(fcd);
  const PositioningTexts& t = positioning_texts();
  SqlBuilder command(s.command, kCommandWidth);
  command.append("UPDATE `").append(current_table_name()).append("` ");
  command.append(std::string_view(list_text, list.length()));
  command.append(t.column_condition.view()).append(" LIMIT 1");
  if (list.overflowed() || t.column_condition.overflowed || command.overflowed()) {
    clear_command();
    refuse_statement_too_long();
  } else {
    send_statement(s.command, &s.context.result_set);
    if (static_cast<uint32_t>(s.mysql.affected_rows(&s.connection)) < 1)
      set_status(status::kNotFound);
  }
  finish_record_change();
}

}  // namespace tabrelay
