/*
 * Puts TABRELAY's process-wide areas back to the values a new process starts with, between tests.
 */
#include "tabrelay_testing.h"

#include <cstring>
#include <type_traits>

#include "connection.h"
#include "first_index.h"
#include "key_condition.h"
#include "open_table_registry.h"
#include "record_locks.h"
#include "return_code.h"
#include "tabrelay_state.h"
#include "value_areas.h"

namespace tabrelay {

void reset_for_tests() {
  discard_connection();
  reset_registry();
  reset_record_locks();
  reset_first_index();
  // Assigning a freshly constructed state reruns the constructor's fills, so every area of the
  // state matches a new process.
  state() = TabrelayState();
  static_assert(std::is_trivially_copyable_v<ValueAreas>);
  static_assert(std::is_trivially_copyable_v<PositioningTexts>);
  // The static_asserts make this byte-wise zeroing valid; the value areas then equal
  // value_areas()'s zero-initialised static.
  std::memset(static_cast<void*>(&value_areas()), 0, sizeof(ValueAreas));
  std::memset(static_cast<void*>(&positioning_texts()), 0, sizeof(PositioningTexts));
  return_code() = 0;
}

}  // namespace tabrelay
