// Application libraries of one layout, for the call-by-name tests of a library that is
// unloaded: each holds two programs, FIRST_NAME then SECOND_NAME, answering FIRST_RESULT and
// SECOND_RESULT (set by the build for each library). Their names are of one length in every
// library, so that a library loaded where another lay has its first program where the other
// had its first: libb.so's BAR (99) where liba.so's FOO was, other/libq.so's PLUS (8) where
// plug/libq.so's PLUG was.
#include <cstdint>

#include "cbl_export.h"

CBL_ENTRY int32_t FIRST_NAME(void) { return FIRST_RESULT; }
CBL_ENTRY int32_t SECOND_NAME(void) { return SECOND_RESULT; }
