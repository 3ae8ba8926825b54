// Numbers read out of a 30-character text: the text's digits, right-aligned, every other
// character skipped. Neither entry sets the library return code.
#pragma once
#include <cstdint>

#include "cbl_export.h"

// Number := the last 18 digits of the text, 18 digits with leading zeros.
CBL_ENTRY int32_t NumInteiro(char* text, char* number);
// Number := the text's digits with as many decimals as follow its leftmost "," or ".",
// cut to two decimals: 18 digits, the last two the decimals. Only the units digit of the
// count of decimals counts; digits beyond the sixteenth from the right are lost.
CBL_ENTRY int32_t NumVal(char* text, char* number);
