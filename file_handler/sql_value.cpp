#include "sql_value.h"

#include <algorithm>
#include <cstring>

#include "converter_names.h"
#include "packed_date.h"
#include "row_to_record.h"
#include "rts.h"
#include "tabrelay_state.h"
#include "text.h"
#include "value_areas.h"

namespace tabrelay {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the SQL value text at the start of the value text.
size_t value_length = 0;
// True when the last field converted stands for NULL.
bool value_is_null = false;

// The digits a DE result holds after its sign: the column's count, or more when a binary
// field held a larger value (at most 20, the work text's room).
int result_digits(const char* work_text, int digits) {
  int n = 0;
  while (n < static_cast<int>(kWorkTextSize) - 1 && is_digit(work_text[n + 1])) ++n;
  return n > digits ? n : digits;
}

// The DE result for n digits must be a sign and digits, and no "-" for an unsigned column;
// anything else becomes the value 0.
void check_digit_text(char* work_text, int digits, char type_code) {
  const bool is_unsigned = type_code == kTypeUnsignedBinary || type_code == kTypeUnsignedPacked;
  for (int p = digits + 1; p >= 1; --p) {
    const char c = work_text[p - 1];
    const bool valid = is_digit(c) || c == '+' || (c == '-' && !is_unsigned);
    if (!valid) {
      work_text[0] = '0';
      work_text[1] = '\0';
      std::memset(work_text + 2, ' ', kWorkTextSize - 2);
      return;
    }
  }
}

// The field at the start of the work item, spaces after it.
void load_work_item(const unsigned char* field, size_t size) {
  unsigned char* item = value_areas().work_item;
  std::memset(item, ' ', kWorkItemSize);
  std::memcpy(item, field, size < kWorkItemSize ? size : kWorkItemSize);
}

void number_to_sql_value(const ColumnMapEntry& column, const unsigned char* field) {
  ValueAreas& areas = value_areas();
  load_work_item(field, column.size());
  const int digits = static_cast<int>(column.digits());
  // Without a converter the work text stays all NULs, which the check makes 0.
  if (const char* converter = de_converter_name(column.type_code(), digits))
    rts::call(converter, areas.work_item, areas.work_text);
  const int shown = result_digits(areas.work_text, digits > 20 ? 20 : digits);
  check_digit_text(areas.work_text, shown, column.type_code());
  if (column.decimals() != 0) {
    // The point goes before the last d digits of all the digits the converter wrote.
    const uint32_t column_digits = areas.current_column.digits();
    areas.current_column.set_digits(static_cast<uint32_t>(shown));
    rts::call("CASASDEC", &areas.current_column, areas.work_text);
    areas.current_column.set_digits(column_digits);
  }
  std::memcpy(areas.value_text, areas.work_text, kWorkTextSize);
  value_length = text::length_to_nul(areas.value_text, kWorkTextSize);
}

bool is_spaces(const unsigned char* field, size_t size) {
  return size > 0 && std::all_of(field, field + size, [](unsigned char c) { return c == ' '; });
}

// How many bytes of a text field its SQL value takes: the field without its trailing bytes
// of x"20" or below (the first byte always kept); a BINARY field whole; none of a field of
// spaces whose column takes the empty text for them.
size_t text_value_length(const unsigned char* field, size_t size, ValueClass value_class) {
  if (value_class == ValueClass::kWholeBinary) return size;
  if (value_class == ValueClass::kSpacesAreEmptyText && is_spaces(field, size)) return 0;
  size_t n = size;
  while (n >= 2 && field[n - 1] <= 0x20) --n;
  return n;
}

// A YEAR of value 0 as the text 0000, which the server stores as the year 0000 (it takes the
// texts +0000 and 0 as the year 2000). Every other year keeps its text.
void zero_year_as_0000() {
  ValueAreas& areas = value_areas();
  std::string_view digits(areas.value_text, value_length);
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.find_first_not_of('0') != std::string_view::npos) return;
  std::memcpy(areas.value_text, "0000", 5);
  value_length = 4;
}

void date_to_sql_value(const ColumnMapEntry& column, const unsigned char* field) {
  ValueAreas& areas = value_areas();
  load_work_item(field, packed_date::kFieldSize);
  // Without a converter the work text stays all NULs, which reads as the zero date.
  if (const char* converter = de_converter_name(kTypeDate, static_cast<int>(column.digits())))
    rts::call(converter, areas.work_item, areas.work_text);
  packed_date::write_date_text(areas.work_text + 1, areas.value_text);
  areas.value_text[packed_date::kTextLength] = '\0';
  value_length = packed_date::kTextLength;
}

}  // namespace

void EscapeValueText(size_t length) {
  TabrelayState& s = state();
  ValueAreas& areas = value_areas();
  const unsigned long escaped =
      s.mysql.real_escape_string(&s.connection, areas.escape_area, areas.value_text, length);
  std::memcpy(areas.value_text, areas.escape_area, escaped + 1);
  value_length = escaped;
}

std::string_view sql_value_text() { return {value_areas().value_text, value_length}; }

bool sql_value_is_null() { return value_is_null; }

void FieldToSqlValue() {
  ValueAreas& areas = value_areas();
  std::memset(areas.work_text, 0, kWorkTextSize);
  const ColumnMapEntry& column = areas.current_column;
  const ValueClass value_class = areas.current_traits.value_class();
  value_is_null = false;
  const unsigned char* field = state().context.record + column.offset() - 1;
  const size_t size = column.size() < kValueAreaCapacity ? column.size() : kValueAreaCapacity;
  // Every branch below leaves its text followed by a NUL, so only the part of the value text
  // that one field's conversion reaches is cleared (the whole area would cost more than the
  // statement it serves).
  std::memset(areas.value_text, 0, std::min(kValueAreaCapacity, std::max(size, kWorkTextSize) + 1));
  switch (column.type_code()) {
    case kTypeText:
      std::memcpy(areas.value_text, field, size);
      EscapeValueText(text_value_length(field, size, value_class));
      // The text stays " " beside the mark: a key condition compares it (and no NULL is
      // equal to a value, so it names no row whose value is NULL).
      value_is_null = value_class == ValueClass::kSpacesAreNull && is_spaces(field, size);
      break;
    case kTypeBlobText:
      std::memcpy(areas.value_text, field, size);
      EscapeValueText(text::length_to_nul(areas.value_text, size));
      break;
    case kTypeDate:
      date_to_sql_value(column, field);
      break;
    default:
      number_to_sql_value(column, field);
      if (value_class == ValueClass::kYear) zero_year_as_0000();
      break;
  }
}

void KeyColumnToSqlValue(const KeyMapEntry& key_column) {
  const TableDescriptor& table = *state().context.descriptor;
  for (uint32_t i = 0; i < table.column_count(); ++i) {
    LoadColumnEntry(i + 1);
    if (std::memcmp(table.column(i).name(), key_column.column_name(), kNameWidth) == 0) {
      FieldToSqlValue();
      return;
    }
  }
}

}  // namespace tabrelay
