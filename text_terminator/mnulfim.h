// MNULFIM: ends a blank-padded text with NULs, so that it can go to a function that expects
// a C string.
#pragma once
#include <cstdint>

#include "cbl_export.h"

// `length`: 4-byte big-endian unsigned count L of the text's characters (in/out).
// `text`: the caller's area of at least L bytes (in/out).
// From position L backwards, every space or NUL becomes a NUL and L is lowered by one; the
// first other character stops it, and nothing before it changes (inner spaces stay). When
// the text does not end in a blank, no NUL is written. Returns 0. L must not exceed the
// area's size; a null parameter changes nothing.
CBL_ENTRY int32_t MNULFIM(void* length, char* text);
