// Hooks for tests only: they let a test steer the run-time stand-in (make an allocation
// or a virtual-file open fail, fix the clock, hide a library) and see what FHREDIR got.
// No deliverable includes this header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cbl_export.h"

// The n-th CBL_ALLOC_MEM from now (1 = the next one) fails; 0 cancels.
CBL_ENTRY void rts_test_fail_allocation(int n);
// Count of CBL_ALLOC_MEM blocks not yet freed.
CBL_ENTRY int rts_test_live_allocations(void);

// The next CBL_OPEN_VFILE answers this status ("1 ", "2 ", "14", "37"); null cancels.
CBL_ENTRY void rts_test_fail_vfile_open(const char* status);

// CURRENT-DATE answers this YYYYMMDDHHMMSS stamp until cleared with null.
CBL_ENTRY void rts_test_set_clock(const char* yyyymmddhhmmss);

// Makes `name` resolve to the library file `path` (an absolute path, or a file name for
// the loader's own search); a path that does not exist makes the name unresolvable.
// Drops any cached entry of that name. Null path restores the built-in mapping.
CBL_ENTRY void rts_test_set_library(const char* name, const char* path);
// Forgets every cached entry, so that the next call looks each name up again.
CBL_ENTRY void rts_test_clear_call_cache(void);

// FHREDIR keeps a record of the calls it receives only while a test asks for one, so that a
// program that commits a million times keeps nothing of them.
struct FhredirCall {
  const void* operation;      // the caller's own reference
  const void* fcd;            // the caller's own reference
  unsigned char code[2];      // the operation code's bytes at the time of the call
};
// Every call recorded since the recording started, oldest first (empty when not recording).
__attribute__((visibility("default"))) std::vector<FhredirCall> rts_test_fhredir_calls();
// Empties the record and starts recording.
__attribute__((visibility("default"))) void rts_test_fhredir_reset();
// Stops recording and frees the record.
__attribute__((visibility("default"))) void rts_test_fhredir_stop();

// Records FHREDIR's calls for as long as it lives: a test that looks at them leaves the
// process as it found it, without a recording.
class FhredirRecording {
 public:
  FhredirRecording() { rts_test_fhredir_reset(); }
  ~FhredirRecording() { rts_test_fhredir_stop(); }
  FhredirRecording(const FhredirRecording&) = delete;
  FhredirRecording& operator=(const FhredirRecording&) = delete;
  std::vector<FhredirCall> calls() const { return rts_test_fhredir_calls(); }
};
