// CLOSE x"80"-x"86": gives up one FCD's use of its table. The record lock goes first, then
// the result set and the FCD's block; the last FCD on a table frees the table descriptor and
// key map and clears the table's registry record (and the FCD's ownership mark); the last
// MySQL file of the process closes the connection and the registry.
#include "connection.h"
#include "fcd.h"
#include "first_index.h"
#include "key_map.h"
#include "open_table_registry.h"
#include "operations.h"
#include "record_locks.h"
#include "rts.h"
#include "row_to_record.h"
#include "sql_value.h"
#include "tabrelay_state.h"

namespace tabrelay {

void table_close(uint8_t*, Fcd& fcd) {
  TabrelayState& s = state();
  CallContext& c = s.context;
  release_record_lock();
  ReleaseResultSet();
  c.block->set_result_set(nullptr);

  TableDescriptor* descriptor = c.descriptor;
  descriptor->set_open_count(descriptor->open_count() - 1);
  if (descriptor->open_count() < 1) {
    char table_field[kNameWidth];
    std::memcpy(table_field, c.key_map->table_name(), kNameWidth);
    forget_first_index(descriptor);
    CBL_FREE_MEM(c.key_map);
    CBL_FREE_MEM(descriptor);
    c.block->set_table_descriptor(nullptr);
    c.key_map = nullptr;
    c.descriptor = nullptr;
    if (search_registry(table_field, false) == RegistrySearch::Found) {
      clear_registry_record();
      fcd.set_ownership(0x00);
    } else {
      fail(status::kNoDefinition95, message::kRegistryMissing);
    }
    s.registry_match = nullptr;
  }

  CBL_FREE_MEM(c.block);
  c.block = nullptr;
  fcd.set_file_handle(nullptr);
  fcd.set_open_mode(kOpenModeClosed);

  if (--s.open_file_count < 1) close_connection();
}

}  // namespace tabrelay
