// CBL_ALLOC_MEM and CBL_FREE_MEM over the C heap, with a hook that makes a chosen
// allocation fail so that tests reach the callers' out-of-memory paths.
#include <cstdlib>
#include <cstring>

#include "rts.h"
#include "rts_testing.h"

namespace {
int fail_countdown = 0;  // 0: no failure planned; n: the n-th allocation from now fails
int live = 0;
}  // namespace

int32_t CBL_ALLOC_MEM(void** pointer, uint32_t size, uint32_t /*flags*/) {
  if (!pointer) return 1;
  *pointer = nullptr;
  if (fail_countdown > 0 && --fail_countdown == 0) return 1;
  // Fresh memory is cleared, so that no caller ever reads what an earlier owner left.
  void* block = std::calloc(size ? size : 1, 1);
  if (!block) return 1;
  ++live;
  *pointer = block;
  return 0;
}

int32_t CBL_FREE_MEM(void* pointer) {
  if (!pointer) return 1;
  std::free(pointer);
  --live;
  return 0;
}

void rts_test_fail_allocation(int n) { fail_countdown = n > 0 ? n : 0; }
int rts_test_live_allocations(void) { return live; }
