#include "return_code.h"

namespace tabrelay {
// A function-local static: starts at zero, shared by every caller.
int32_t& return_code() {
  static int32_t value = 0;
  return value;
}
}  // namespace tabrelay
