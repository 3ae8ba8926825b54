// The value converters: TABRELAY's conversions of one column value between the server's text
// and the record field, exported as entries named by family and digit count (CPX01, DE318).
//
//   CPXnn  text -> unsigned big-endian binary of the field size
//   CP3nn  text -> packed decimal of nn digits (CPSnn is the same conversion)
//   CP5nn  text -> signed native binary of 2, 4 or 8 bytes, wide enough for the field
//   DTA01  text -> date, the same as CP308 (the date text with its hyphens made spaces)
//   DEXnn, DE3nn/DESnn, DE5nn, DTV01: the reverse, field -> sign and nn digits
//   CASASDEC: puts the decimal point into a DE result
//
// Every entry copies the caller's areas into TABRELAY's own value areas (value_areas.h) in
// parameter order, stopping at the first parameter that is missing, and leaves its result
// there only: a caller outside TABRELAY gets none of its areas written. TABRELAY calls them
// with its own areas. Each returns TABRELAY's RETURN-CODE unchanged. No converter reports
// an error: a value too large for the field keeps its low-order bytes or digits.
//
// CP entries (length, text, work item):
//   length   4-byte native count of characters of the text to read, read where it lies.
//            Without it nothing is converted.
//   text     the value text (its first `length` characters are copied in)
//   work item 11 bytes; the new field is left at the start of TABRELAY's work item.
// DE entries (work item, work text):
//   the field at the start of the work item is read; the work text receives the sign at
//   position 1 and the nn low-order digits at positions 2 to nn + 1; the rest of the work
//   text keeps what it held. A binary field (DEX, DE5) whose value has more than nn digits
//   gives all of its digits (up to 20) instead, so that no value the record holds is cut.
// CASASDEC (column map entry, work text): with n digits and d decimals of the entry, the
// work text becomes sign, n - d digits, ".", d digits, then NULs up to 21 characters.
#pragma once
#include <cstdint>

#include "cbl_export.h"

#define TABRELAY_EACH_DIGIT_COUNT(X, family) \
  X(family, 01, 1) X(family, 02, 2) X(family, 03, 3) X(family, 04, 4) X(family, 05, 5)   \
  X(family, 06, 6) X(family, 07, 7) X(family, 08, 8) X(family, 09, 9) X(family, 10, 10) \
  X(family, 11, 11) X(family, 12, 12) X(family, 13, 13) X(family, 14, 14)               \
  X(family, 15, 15) X(family, 16, 16) X(family, 17, 17) X(family, 18, 18)

#define TABRELAY_DECLARE_CP(family, nn, n) \
  CBL_ENTRY int32_t family##nn(const int32_t* length, const void* text, const void* work_item);
#define TABRELAY_DECLARE_DE(family, nn, n) \
  CBL_ENTRY int32_t family##nn(const void* work_item, const void* work_text);

TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DECLARE_CP, CPX)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DECLARE_CP, CP3)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DECLARE_CP, CPS)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DECLARE_CP, CP5)
TABRELAY_DECLARE_CP(DTA, 01, 1)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DECLARE_DE, DEX)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DECLARE_DE, DE3)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DECLARE_DE, DES)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DECLARE_DE, DE5)
TABRELAY_DECLARE_DE(DTV, 01, 1)

CBL_ENTRY int32_t CASASDEC(const void* column_entry, const void* work_text);
