// DELETE x"F7": the row with the record's prime key (the first index listed) removed:
//   DELETE FROM `t` WHERE  `a` = 'v1' LIMIT 1
// No count is asked for: a key that no row has also ends with "00". The FCD's key id
// becomes 0. A first index that is not unique cannot name the row: "95", nothing sent.
#include "fcd.h"
#include "key_condition.h"
#include "operations.h"
#include "record_change.h"
#include "sql_builder.h"
#include "tabrelay_state.h"

namespace tabrelay {

void delete_record(uint8_t*, Fcd& fcd) {
  if (!may_change_records(fcd)) return;
  fcd.set_key_id(0);
  if (!first_index_names_the_row()) {
    finish_record_change();
    refuse_without_unique_key();
    return;
  }
  SqlBuilder command = SqlBuilder::fresh_statement(state().command, kCommandWidth);
  command.append("DELETE FROM ").append_identifier(current_table_name()).append(" WHERE ");
  finish_record_change(send_with_prime_key_condition(command, fcd));
}

}  // namespace tabrelay
