// TABRELAY's value work areas: where one column value passes between the server's text form
// and the record's field format. They are single, static and shared by every table; each
// conversion overwrites what the one before left.
#pragma once
#include <cstddef>
#include <cstdint>

#include "table_descriptor.h"

namespace tabrelay {

// The value text as the converters' callers see it: 64000 bytes.
inline constexpr size_t kValueTextSize = 64000;
// The value text and the escape area are larger than that, so that any record field (a
// record is at most 65535 bytes long) and its escaped form (at most two bytes for each
// byte, and a NUL) fit whole.
inline constexpr size_t kValueAreaCapacity = 2 * 65535 + 1;
inline constexpr size_t kWorkItemSize = 11;
inline constexpr size_t kWorkTextSize = 21;
inline constexpr size_t kColumnEntrySize = ColumnMapEntry::kSize;
inline constexpr size_t kKeyValueTextSize = 256;

struct ValueAreas {
  // One column value as text: a column's text on its way into the record, or the SQL value
  // text of a record field followed by a NUL.
  char value_text[kValueAreaCapacity];
  // The output of the client library's escaping.
  char escape_area[kValueAreaCapacity];
  // One record field, from its first byte on: a CP converter's result, a DE converter's input.
  unsigned char work_item[kWorkItemSize];
  // A DE converter's result: the sign, then the digits; CASASDEC adds the decimal point.
  char work_text[kWorkTextSize];
  // A copy of the column map entry of the column being converted.
  ColumnMapEntry current_column;
  // The texts of the primary-key columns of the row read last, joined, NUL-terminated when
  // shorter than 256 characters.
  char key_value_text[kKeyValueTextSize];
  // The traits of the column being converted, loaded with its column map entry.
  ColumnTraits current_traits;
};

// The areas of the process.
ValueAreas& value_areas();

}  // namespace tabrelay
