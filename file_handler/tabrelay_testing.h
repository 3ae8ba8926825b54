// Hooks for tests only: a test program that runs many tests in one process puts TABRELAY
// back, after each test, as a new process finds it. No deliverable code includes this header.
#pragma once

namespace tabrelay {

// Closes the connection and the open-table registry where either is open (without the error
// check or a log line), forgets the bound client library (the next OPEN locates and binds it
// again) and sets every process-wide area back to its first value: the status word, the
// message area, the command text, the extra texts, the equal-column mask, the connection
// fields, the open file count, the record-lock and first-index bookkeeping, the value and
// positioning areas and the return code. Memory of a file left open is not given back: its
// FCD, which alone knows the block, is gone.
void reset_for_tests();

}  // namespace tabrelay
