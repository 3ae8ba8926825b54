// Not built yet: the operation answers "00" with the message the entry preset.
#include "operations.h"

namespace tabrelay {

void release_lock_for_unlock(uint8_t*, Fcd&) {}

}  // namespace tabrelay
