// Conversion between the console's OEM code page (cp850) and the Windows ANSI code page
// (cp1252), from fixed tables: the result never depends on the process locale. Bytes below
// 0x80 are the same in both. A character that the target code page lacks becomes its plain
// ASCII letter when it is an accented letter (cp1252's S with caron becomes "S"), else "?".
// Source and target may be the same address (conversion in place).
#pragma once
#include "win32.h"

// Converts the NUL-terminated `source` into `target`, NUL included. TRUE on success; FALSE
// (and ERROR_INVALID_PARAMETER) for a null address.
CBL_ENTRY BOOL OemToCharA(LPCSTR source, LPSTR target);
CBL_ENTRY BOOL CharToOemA(LPCSTR source, LPSTR target);

// The same over exactly `length` bytes; NULs are converted like any byte.
CBL_ENTRY BOOL OemToCharBuffA(LPCSTR source, LPSTR target, DWORD length);
CBL_ENTRY BOOL CharToOemBuffA(LPCSTR source, LPSTR target, DWORD length);
