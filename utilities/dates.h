// Date and hour arithmetic on the callers' digit fields. Dates are DDMMYYYY (8 digits), a
// short date DDMMYY of the 1900s, times HHMMSS, durations HHHHHHHHHMMSS (13 digits), day
// counts 5 digits with the sign in the last one, flags "0" valid / "1" invalid.
// Only DATADIA sets the library return code (to 0); the others return it unchanged.
#pragma once
#include <cstdint>

#include "cbl_export.h"

// Due date := start date + days. A start day from 28 up that the month lacks is lowered to
// the month's last day. "00000000" when the start year is before 1900, the start date does
// not exist otherwise (bad month, day 00, ...), or the result falls outside 1601-9999.
CBL_ENTRY int32_t DtVenc(char* start_date, char* due_date, char* days);
// Days := day number of the second date - that of the first (0 for a date that does not
// exist), its five low-order digits with the sign.
CBL_ENTRY int32_t NuDias(char* first_date, char* second_date, char* days);
// Flag "0" when the date exists (the short date taken in 1900-1999) and is written with its
// own digits; "00000000" counts as valid for VerDta.
CBL_ENTRY int32_t VerDat(char* short_date, char* flag);
CBL_ENTRY int32_t VerDta(char* date, char* flag);
// Elapsed := the time between the first time and the second time `days` days later, as a
// duration. Times are not validated. A second moment before the first gives the length of
// the interval all the same (the duration has no sign).
CBL_ENTRY int32_t NumHor(char* days, char* first_time, char* second_time, char* elapsed);
// Sum := addend + sum, with one carry at most per position; hours keep 9 digits.
CBL_ENTRY int32_t SumHor(char* addend, char* sum);
// Stamp := YYYYMMDDHHMMSShh, a space and "0000", from the local date and time.
CBL_ENTRY int32_t DATADIA(char* stamp);
