#include "library.h"

namespace kitbag {
int32_t return_code = 0;
}  // namespace kitbag
