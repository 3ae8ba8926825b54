// Two application libraries of one layout, for the call-by-name tests of a library that is
// unloaded: liba.so holds FOO then BAR, libb.so BAR then FOO, with names of one length, so
// that libb.so loaded where liba.so lay has its BAR where liba.so had its FOO. FOO answers 1
// in liba.so and 2 in libb.so; libb.so's BAR answers 99.
#include <cstdint>

#include "cbl_export.h"

#ifdef UNLOADED_LIBB
CBL_ENTRY int32_t BAR(void) { return 99; }
CBL_ENTRY int32_t FOO(void) { return 2; }
#else
CBL_ENTRY int32_t FOO(void) { return 1; }
CBL_ENTRY int32_t BAR(void) { return 3; }
#endif
