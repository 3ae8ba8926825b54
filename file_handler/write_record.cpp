// Not built yet: the operation answers "00" with the message the entry preset.
#include "operations.h"

namespace tabrelay {

void write_record(uint8_t*, Fcd&) {}

}  // namespace tabrelay
