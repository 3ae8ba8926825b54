// UNLOCK x"0E", x"0F": gives up the record lock the FCD holds; without one nothing is sent.
// A lock lost with an earlier server session is reported (9/201), not given up silently.
#include "operations.h"
#include "record_locks.h"

namespace tabrelay {

void release_lock_for_unlock(uint8_t*, Fcd&) { release_record_lock(/*relied_on=*/true); }

}  // namespace tabrelay
