#include "converters.h"

#include <cstring>

#include "bytes.h"
#include "field_sizes.h"
#include "native_binary.h"
#include "packed.h"
#include "packed_date.h"
#include "return_code.h"
#include "rts.h"
#include "value_areas.h"

namespace tabrelay {

namespace {

// The record field format a family converts to or from.
enum class FieldFormat { UnsignedBinary, Packed, NativeBinary };

// Copies `size` bytes of a caller's area into one of TABRELAY's areas. TABRELAY's own calls
// pass its areas, which then stay as they are.
void copy_in(void* area, const void* from, size_t size) {
  if (from != area) std::memmove(area, from, size);
}

// Bytes a CP member stores at the start of the work item.
size_t stored_width(FieldFormat format, int digits) {
  switch (format) {
    case FieldFormat::UnsignedBinary: return numeric_field_size('1', digits);
    case FieldFormat::Packed: return packed::field_size(digits);
    case FieldFormat::NativeBinary: return digits <= 4 ? 2 : digits <= 9 ? 4 : 8;
  }
  return 0;
}

// Bytes a DE member reads from the start of the work item: the record field's size.
size_t field_width(FieldFormat format, int digits) {
  switch (format) {
    case FieldFormat::UnsignedBinary: return numeric_field_size('1', digits);
    case FieldFormat::Packed: return packed::field_size(digits);
    case FieldFormat::NativeBinary: return numeric_field_size('4', digits);
  }
  return 0;
}

// The CP conversion: the integer part of NUMVAL of the value text's first `length`
// characters, stored at the start of the work item.
void text_to_field(FieldFormat format, int digits, size_t length) {
  ValueAreas& areas = value_areas();
  const RtsDecimal value = rts_numval(areas.value_text, length);
  unsigned char* field = areas.work_item;
  switch (format) {
    case FieldFormat::UnsignedBinary:
      // An unsigned field receives the value without its sign: its low-order bytes.
      bytes::put_be(field, stored_width(format, digits), value.integer);
      break;
    case FieldFormat::Packed:
      // The low-order decimal digits, whatever the value's size.
      packed::put(field, digits, value.low_digits, value.negative && value.low_digits != 0);
      break;
    case FieldFormat::NativeBinary: {
      // Two's complement in unsigned arithmetic: exact for the whole signed 64-bit range
      // (-9223372036854775808 included), the low-order bytes beyond it.
      const uint64_t bits = value.negative ? 0 - value.integer : value.integer;
      native_binary::put(field, stored_width(format, digits), static_cast<int64_t>(bits));
      break;
    }
  }
}

// Writes the low-order `digits` decimal digits of `magnitude`, leading zeros shown.
void put_digits(char* out, int digits, uint64_t magnitude) {
  for (int i = digits; i-- > 0;) {
    out[i] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
}

// The decimal digits `magnitude` takes (1 for 0; at most 20).
int digit_count(uint64_t magnitude) {
  int n = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++n;
  }
  return n;
}

// A binary field can hold more digits than its column's count (8 bytes hold 20): all of
// them are written then, so that the value goes back to the server as the record holds it
// and never loses its high-order digits. Sign and 20 digits fill the 21-character work text.
void put_binary_digits(char* out, int digits, uint64_t magnitude) {
  const int needed = digit_count(magnitude);
  put_digits(out, needed > digits ? needed : digits, magnitude);
}

// The DE conversion: the field at the start of the work item as sign and digits at the start
// of the work text.
void field_to_text(FieldFormat format, int digits) {
  ValueAreas& areas = value_areas();
  const unsigned char* field = areas.work_item;
  char* out = areas.work_text;
  bool negative = false;
  switch (format) {
    case FieldFormat::UnsignedBinary:
      put_binary_digits(out + 1, digits, bytes::get_be(field, field_width(format, digits)));
      break;
    case FieldFormat::NativeBinary: {
      const int64_t value = native_binary::get(field, field_width(format, digits));
      negative = value < 0;
      // The magnitude as an unsigned number, exact for the most negative value too.
      const uint64_t magnitude =
          negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
      put_binary_digits(out + 1, digits, magnitude);
      break;
    }
    case FieldFormat::Packed: {
      packed::get_digits(field, digits, out + 1);
      bool zero = true;
      for (int i = 1; i <= digits; ++i) zero = zero && out[i] == '0';
      negative = packed::is_negative(field, digits) && !zero;
      break;
    }
  }
  out[0] = negative ? '-' : '+';
}

int32_t cp_entry(FieldFormat format, int digits, const int32_t* length, const void* text,
                 const void* work_item) {
  if (length == nullptr) return return_code();
  int32_t count = *length;
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) > kValueTextSize) count = static_cast<int32_t>(kValueTextSize);
  ValueAreas& areas = value_areas();
  // Only the characters the conversion reads are taken from the caller's text.
  if (text != nullptr) {
    copy_in(areas.value_text, text, static_cast<size_t>(count));
    if (work_item != nullptr) copy_in(areas.work_item, work_item, kWorkItemSize);
  }
  text_to_field(format, digits, static_cast<size_t>(count));
  return return_code();
}

int32_t de_entry(FieldFormat format, int digits, const void* work_item, const void* work_text) {
  ValueAreas& areas = value_areas();
  if (work_item != nullptr) {
    copy_in(areas.work_item, work_item, kWorkItemSize);
    if (work_text != nullptr) copy_in(areas.work_text, work_text, kWorkTextSize);
  }
  field_to_text(format, digits);
  return return_code();
}

// CASASDEC's rebuild of a work text W with n digits and d decimals. The column entry's
// counts are any 32-bit values a caller passes: they are combined in 64 bits, where
// n + 1 - d cannot overflow.
void place_decimal_point(int32_t digits, int32_t decimals, char* work_text) {
  constexpr int kWidth = static_cast<int>(kWorkTextSize);
  char result[kWorkTextSize] = {};
  // Sign and integer digits; a column with more decimals than digits keeps no integer
  // digits and takes its decimals from the start of the digits.
  const int64_t wide_end = static_cast<int64_t>(digits) + 1 - static_cast<int64_t>(decimals);
  const int integer_end =
      wide_end < 1 ? 1 : wide_end > kWidth ? kWidth : static_cast<int>(wide_end);
  std::memcpy(result, work_text, static_cast<size_t>(integer_end));
  int next = integer_end;
  if (next < kWidth) {
    result[next++] = '.';
    for (int i = 0; i < decimals && next < kWidth && integer_end + i < kWidth; ++i)
      result[next++] = work_text[integer_end + i];
  }
  std::memcpy(work_text, result, kWorkTextSize);
}

}  // namespace
}  // namespace tabrelay

using tabrelay::FieldFormat;

#define TABRELAY_DEFINE_CP(family, nn, n, format)                                        \
  CBL_ENTRY int32_t family##nn(const int32_t* length, const void* text, const void* item) { \
    return tabrelay::cp_entry(format, n, length, text, item);                            \
  }
#define TABRELAY_DEFINE_DE(family, nn, n, format)                               \
  CBL_ENTRY int32_t family##nn(const void* item, const void* work_text) {        \
    return tabrelay::de_entry(format, n, item, work_text);                      \
  }
#define TABRELAY_CP_BINARY(family, nn, n) TABRELAY_DEFINE_CP(family, nn, n, FieldFormat::UnsignedBinary)
#define TABRELAY_CP_PACKED(family, nn, n) TABRELAY_DEFINE_CP(family, nn, n, FieldFormat::Packed)
#define TABRELAY_CP_NATIVE(family, nn, n) TABRELAY_DEFINE_CP(family, nn, n, FieldFormat::NativeBinary)
#define TABRELAY_DE_BINARY(family, nn, n) TABRELAY_DEFINE_DE(family, nn, n, FieldFormat::UnsignedBinary)
#define TABRELAY_DE_PACKED(family, nn, n) TABRELAY_DEFINE_DE(family, nn, n, FieldFormat::Packed)
#define TABRELAY_DE_NATIVE(family, nn, n) TABRELAY_DEFINE_DE(family, nn, n, FieldFormat::NativeBinary)

TABRELAY_EACH_DIGIT_COUNT(TABRELAY_CP_BINARY, CPX)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_CP_PACKED, CP3)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_CP_PACKED, CPS)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_CP_NATIVE, CP5)
// A date is the number YYYYMMDD as a packed decimal of 8 digits.
TABRELAY_DEFINE_CP(DTA, 01, packed_date::kDigits, FieldFormat::Packed)

TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DE_BINARY, DEX)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DE_PACKED, DE3)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DE_PACKED, DES)
TABRELAY_EACH_DIGIT_COUNT(TABRELAY_DE_NATIVE, DE5)
TABRELAY_DEFINE_DE(DTV, 01, packed_date::kDigits, FieldFormat::Packed)

CBL_ENTRY int32_t CASASDEC(const void* column_entry, const void* work_text) {
  using namespace tabrelay;
  ValueAreas& areas = value_areas();
  if (column_entry != nullptr) {
    copy_in(&areas.current_column, column_entry, kColumnEntrySize);
    if (work_text != nullptr) copy_in(areas.work_text, work_text, kWorkTextSize);
  }
  const int32_t digits = static_cast<int32_t>(areas.current_column.digits());
  const int32_t decimals = static_cast<int32_t>(areas.current_column.decimals());
  place_decimal_point(digits, decimals, areas.work_text);
  return return_code();
}
