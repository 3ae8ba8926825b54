// KITBAG's system information: volume serial, user name, computer name, and a number as
// hexadecimal text. Fields are the caller's, worked on in place; texts are blank-padded.
#pragma once
#include <cstdint>

#include "cbl_export.h"

// volume_text (10 characters, out): a space, the current folder's volume serial as eight
// upper-case hexadecimal digits split four and four by "-" (" 1A2B-3C4D"); ten spaces when
// the serial is 0 or the volume cannot be queried. Return code unchanged.
CBL_ENTRY int32_t SisVol(char* volume_text);

// user_name (60 characters, in/out): the user's name written over the start of the field,
// then every NUL of the field turned into a space, so the name is followed by a space and
// by what the caller had after it. Return code := GetUserNameA's result (0 when the name
// does not fit in 59 characters; the field then holds no name).
CBL_ENTRY int32_t Usuario(char* user_name);

// name (60 characters, out): the computer's name, NUL-terminated, the bytes after the NUL
// untouched. size (4-byte native unsigned, in/out): in, the bytes the name may take; out,
// the name's length. Return code := GetComputerNameA's result.
CBL_ENTRY int32_t ComputerNameL(char* name, void* size);

// number (10 decimal digits, in; "0000000000" on return): hexadecimal (10 characters,
// out): the number's upper-case hexadecimal digits right-aligned after spaces, ten spaces
// for zero. A byte that is not a digit counts as its low half-byte, as for every digit
// field of the library (a space counts as 0). Return code unchanged.
CBL_ENTRY int32_t ConvHex(char* number, char* hexadecimal);
