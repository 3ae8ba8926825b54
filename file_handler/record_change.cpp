#include "record_change.h"

#include <cstring>

#include "fcd.h"
#include "record_locks.h"
#include "row_to_record.h"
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

std::string_view column_sql_value(unsigned i) {
  LoadColumnEntry(i + 1);
  FieldToSqlValue();
  const char* value = value_areas().value_text;
  return {value, std::strlen(value)};
}

void finish_record_change() { release_record_lock(); }

}  // namespace tabrelay
