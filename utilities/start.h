// KITBAG, the library's main entry: the start check that the run-time system runs when a
// program calls the library by its file name, "KITBAG.DLL".
#pragma once
#include <cstdint>

#include "cbl_export.h"

// Locates, without calling them, a name that exists nowhere and the Windows libraries
// GDI32, USER32, ADVAPI32 and KERNEL32 (locating a library loads it). When one of the four
// locates to the same value as the missing name, it cannot be loaded: displays "ERRO" and
// stops the run with the library return code as the exit code. Otherwise returns the
// library return code (unchanged). Can be called again; it repeats the check.
CBL_ENTRY int32_t KITBAG(void);
