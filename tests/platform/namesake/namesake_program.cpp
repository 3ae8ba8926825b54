// An application program named like a function of the C library (ABS, TIME, ...), kept in a
// library named after it (libabs.so, ...) as an application keeps its programs. Built once
// per name: PROGRAM_NAME is the entry, PROGRAM_RESULT what it returns.
#include <cstdint>

#include "cbl_export.h"

CBL_ENTRY int32_t PROGRAM_NAME(void) { return PROGRAM_RESULT; }
