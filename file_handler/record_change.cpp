/*
 * Open-mode checks, column literals, the prime-key WHERE sent under the record lock, and the final
 * lock release, shared by the change operations; the key condition and value text come from shared
 * state areas.
 */
#include "record_change.h"

#include <cstring>
#include <string>

#include "command_execution.h"
#include "fcd.h"
#include "first_index.h"
#include "key_map.h"
#include "key_condition.h"
#include "record_locks.h"
#include "row_to_record.h"
#include "sql_builder.h"
#include "sql_value.h"
#include "tabrelay_state.h"
#include "value_areas.h"

namespace tabrelay {

bool may_change_records(const Fcd& fcd) {
  switch (fcd.open_mode()) {
    case kOpenModeClosed: set_status(status::kFileClosed); return false;
    case 0x00:
    case 0x04:
    case 0x08: set_status(status::kWrongOpenMode); return false;
    default: return true;
  }
}

void append_column_literal(SqlBuilder& command, unsigned i) {
  // LoadColumnEntry counts columns from 1, so column i from 0 is passed as i + 1; FieldToSqlValue
  // then reads the field through that entry.
  LoadColumnEntry(i + 1);
  FieldToSqlValue();
  if (sql_value_is_null())
    command.append("NULL");
  else
    command.append("'").append(sql_value_text()).append("'");
}

bool send_with_prime_key_condition(SqlBuilder& command, const Fcd& fcd) {
  set_relation(" = ");
  build_key_condition(fcd);
  const PositioningTexts& t = positioning_texts();
  command.append(t.column_condition.view()).append(" LIMIT 1");
  // Either overflow flag means the condition or the statement was cut, so a truncated WHERE is
  // never sent.
  if (t.column_condition.overflowed || command.overflowed()) {
    clear_command();
    refuse_statement_too_long();
    return false;
  }
  // The server's answer goes into the call context's result set; a refused send or a bad status
  // gives false.
  return send_under_record_lock(state().command, &state().context.result_set, command.length()) &&
         status_ok();
}

bool first_index_names_the_row() {
  const TableDescriptor& table = *state().context.descriptor;
  const KeyMap* keys = table.key_map();
  return keys == nullptr || keys->entry_count() == 0 || first_index_names_one_row(table);
}

void refuse_without_unique_key() {
  fail(status::kNoDefinition95, std::string(message::kNoUniqueKey) + " (" +
                                    std::string(current_table_name()) + ").");
}

void finish_record_change(bool change_answered) {
  if (change_answered)
    release_record_lock_keeping_status();
  else
    release_record_lock();
}

}  // namespace tabrelay
