// A library that the platform tests load themselves with dlopen, never through call by name,
// standing in for one that the COBOL run-time or a program's link brought into the process.
// No library file is named after it, so call by name cannot load it by name.
#include <cstdint>

#include "cbl_export.h"

// Only here.
CBL_ENTRY int32_t Peer_Only_Entry(int32_t* a) { return a ? *a + 1000 : -1; }
// Also an entry of the test program, which is searched first.
CBL_ENTRY int32_t Platform_Echo_Entry(int32_t*, int32_t*) { return -7777; }
// Also the program of a library named after it (liblabs.so), which comes first.
CBL_ENTRY int32_t LABS(void) { return -4245; }
