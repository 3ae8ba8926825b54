// Code-page conversion of NUL-terminated texts in place (OEM cp850 <-> ANSI cp1252) and
// left alignment of a text in its 200-character field.
#pragma once
#include <cstdint>

#include "cbl_export.h"

// Convert the 200-character field's text up to its NUL (all 200 bytes when it holds none)
// in place; the library return code takes Windows' result.
CBL_ENTRY int32_t OemtoA(char* text);
CBL_ENTRY int32_t AtoOem(char* text);
// The same for the NUL-terminated text at the native 4-byte address held in `pointer`.
CBL_ENTRY int32_t pOemtoA(void* pointer);
CBL_ENTRY int32_t pAtoOem(void* pointer);

// Removes the leading spaces and NULs of the first `length` (4-byte big-endian, at most 200)
// characters, pads them with spaces at the end and stores the new length. Characters after
// the length are untouched. The return code is unchanged.
CBL_ENTRY int32_t JustLeft(void* length, char* text);
// JustLeft (called by name) when the text starts with a space or NUL, then a NUL right after
// the text's length; with a length of 200 or more no NUL is written (no room in the field).
CBL_ENTRY int32_t JustLeftLow(void* length, char* text);
