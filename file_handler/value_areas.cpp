/*
 * Gives the process's one zero-initialised set of value work areas.
 */
#include "value_areas.h"

namespace tabrelay {

ValueAreas& value_areas() {
  static ValueAreas areas{};
  return areas;
}

}  // namespace tabrelay
