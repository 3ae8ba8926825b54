#include "row_to_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "command_execution.h"
#include "converter_names.h"
#include "key_condition.h"
#include "key_map.h"
#include "packed_date.h"
#include "rts.h"
#include "tabrelay_state.h"
#include "text.h"
#include "value_areas.h"

namespace tabrelay {

namespace {

bool is_text_type(char type_code) { return type_code == kTypeText || type_code == kTypeBlobText; }

// Rescales the number text of `length` characters at `text` to `decimals` implied decimal
// places: the point goes, and the digits after it are cut or padded with "0" to exactly
// `decimals` digits. Returns the new length (at most `capacity`).
size_t rescale(char* text, size_t length, size_t decimals, size_t capacity) {
  const char* point = static_cast<const char*>(std::memchr(text, '.', length));
  size_t integer_length = length;
  size_t fraction_length = 0;
  if (point != nullptr) {
    integer_length = static_cast<size_t>(point - text);
    fraction_length = length - integer_length - 1;
    std::memmove(text + integer_length, point + 1, fraction_length);
  }
  const size_t total = std::min(integer_length + decimals, capacity);
  if (fraction_length < decimals && integer_length + fraction_length < total)
    std::memset(text + integer_length + fraction_length, '0',
                total - integer_length - fraction_length);
  return total;
}

// Appends `length` characters to the key value text, as far as they fit.
void append_key_text(size_t& used, const char* text, size_t length) {
  char* key = value_areas().key_value_text;
  const size_t taken = std::min(length, kKeyValueTextSize - used);
  std::memcpy(key + used, text, taken);
  used += taken;
  if (used < kKeyValueTextSize) key[used] = '\0';
}

// A number text as the field receives it: its value at `decimals` implied decimal places
// (the rescale of RowToRecord), as significant digits and magnitude.
struct ScaledNumber {
  bool negative = false;
  int digits = 0;           // significant digits (0 for zero)
  uint64_t magnitude = 0;   // exact unless `overflow`
  bool overflow = false;    // the magnitude exceeds 64 bits
};

// Reads a number as the server sends it: an optional sign, digits and one optional point
// (leading and trailing spaces passed over). A text that is no number, which the converter
// turns into zero, gives zero.
ScaledNumber scale_number(const char* text, size_t length, size_t decimals) {
  ScaledNumber n;
  auto add_digit = [&n](unsigned digit) {
    if (n.digits == 0 && digit == 0) return;
    ++n.digits;
    if (__builtin_mul_overflow(n.magnitude, 10u, &n.magnitude) ||
        __builtin_add_overflow(n.magnitude, digit, &n.magnitude))
      n.overflow = true;
  };
  size_t i = 0, fraction_taken = 0;
  while (i < length && text[i] == ' ') ++i;
  if (i < length && (text[i] == '-' || text[i] == '+')) n.negative = text[i++] == '-';
  bool point = false;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (point && fraction_taken == decimals) continue;  // cut, as the rescale cuts it
      if (point) ++fraction_taken;
      add_digit(static_cast<unsigned>(c - '0'));
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  while (i < length && text[i] == ' ') ++i;
  if (i < length) return ScaledNumber{};
  for (; fraction_taken < decimals; ++fraction_taken) add_digit(0);
  if (n.digits == 0) n.negative = false;
  return n;
}

// The most digits of which a numeric field holds every value: a packed field its digit
// count; a binary field of `size` bytes one digit less than its largest value has
// (2^(8 size) - 1 unsigned, 2^(8 size - 1) - 1 signed).
size_t digits_always_held(char type, uint32_t size, uint32_t digits) {
  static constexpr uint8_t kUnsigned[9] = {0, 2, 4, 7, 9, 12, 14, 16, 19};
  static constexpr uint8_t kSigned[9] = {0, 2, 4, 6, 9, 11, 14, 16, 18};
  if (type == kTypeUnsignedPacked || type == kTypeSignedPacked) return digits;
  if (size > 8) return 0;
  return type == kTypeUnsignedBinary ? kUnsigned[size] : kSigned[size];
}

// True when the column's field holds the value of the number text whole. The CP converters
// keep only the low-order bytes (binary) or digits (packed decimal) of a value that does
// not fit, and an unsigned field drops a sign. A date always fits its 8 digits.
bool value_fits_field(const ColumnMapEntry& column, const char* text, size_t length) {
  const char type = column.type_code();
  if (type == kTypeDate) return true;
  // A text of so few characters that, with the decimals appended, it has no more digits than
  // the field holds of any value fits without being read (the common case, told at once); a
  // negative value for an unsigned field is read.
  if (length + column.decimals() <= digits_always_held(type, column.size(), column.digits()) &&
      !(type == kTypeUnsignedBinary && text[0] == '-'))
    return true;
  const ScaledNumber n = scale_number(text, length, column.decimals());
  if (type == kTypeUnsignedPacked || type == kTypeSignedPacked)
    return n.digits <= static_cast<int>(column.digits());
  if (n.overflow) return false;
  const unsigned bits = 8 * column.size();
  if (type == kTypeUnsignedBinary)
    return !n.negative && (bits >= 64 || n.magnitude >> bits == 0);
  // Signed native binary: -2^(bits-1) to 2^(bits-1) - 1.
  const uint64_t limit = uint64_t{1} << (bits - 1);
  return n.negative ? n.magnitude <= limit : n.magnitude < limit;
}

// The first numeric column of the row whose value its field cannot hold, counted from 0; the
// column count when every one fits (text columns are cut to their field by design; an empty
// or NULL value gives zero).
uint32_t first_column_not_fitting(MYSQL_ROW row, const unsigned long* lengths,
                                  const TableDescriptor& table) {
  for (uint32_t i = 0; i < table.column_count(); ++i) {
    const ColumnMapEntry& column = table.column(i);
    if (is_text_type(column.type_code()) || lengths[i] == 0) continue;
    if (!value_fits_field(column, row[i], std::min<size_t>(lengths[i], kValueTextSize)))
      return i;
  }
  return table.column_count();
}

std::string_view column_name(const ColumnMapEntry& column) {
  return {column.name(), text::length_to_nul(column.name(), kNameWidth)};
}

// A value of the row as the log shows it: NULL, or its bytes with every control byte (which
// would end or break the log line) shown as "?".
std::string logged_value(MYSQL_ROW row, const unsigned long* lengths, uint32_t i) {
  if (row[i] == nullptr) return "NULL";
  std::string value(row[i], std::min<size_t>(lengths[i], kMessageWidth));
  for (char& c : value)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return value;
}

// One log line for a row refused because column `refused` does not fit its field: the table,
// the column, its value and the row's key (each column of the first index, by which REWRITE
// and DELETE find the row, with its value), so that the row a report stopped on can be found.
void log_value_not_fitting(MYSQL_ROW row, const unsigned long* lengths,
                           const TableDescriptor& table, uint32_t refused) {
  std::string line = std::string(message::kMaskError) + ": valor n\xE3o cabe no campo; tabela " +
                     std::string(current_table_name()) + ", coluna " +
                     std::string(column_name(table.column(refused))) + ", valor " +
                     logged_value(row, lengths, refused) + ", chave";
  const KeyMap* keys = table.key_map();
  const uint32_t entries = keys ? keys->entry_count() : 0;
  const char* separator = " ";
  for (uint32_t k = 0; k < entries && keys->entry(k).key_ordinal() == 1; ++k) {
    const KeyMapEntry& key = keys->entry(k);
    for (uint32_t i = 0; i < table.column_count(); ++i) {
      if (std::memcmp(table.column(i).name(), key.column_name(), kNameWidth) != 0) continue;
      line += separator + std::string(column_name(table.column(i))) + " = " +
              logged_value(row, lengths, i);
      separator = ", ";
    }
  }
  log_line(line);
}

// The field's name equals the column map entry's name (the name, its NUL, then spaces; 64
// characters without NUL).
bool same_name(const MYSQL_FIELD& field, const ColumnMapEntry& column) {
  const size_t n = text::length_to_nul(column.name(), kNameWidth);
  return field.name_length == n && std::memcmp(field.name, column.name(), n) == 0;
}

}  // namespace

bool result_matches_columns(MYSQL_RES* result, const TableDescriptor& table) {
  TabrelayState& s = state();
  if (s.mysql.num_fields(result) != table.column_count()) return false;
  const MYSQL_FIELD* fields = s.mysql.fetch_fields(result);
  if (fields == nullptr) return false;
  for (uint32_t i = 0; i < table.column_count(); ++i)
    if (!same_name(fields[i], table.column(i))) return false;
  return true;
}

void report_changed_definition() {
  const char* table = state().context.descriptor->table_name();
  fail(status::kNoDefinition95,
       std::string(message::kDefinitionChanged) + " (" +
           std::string(table, text::length_to_nul(table, TableDescriptor::kTableNameWidth)) + ").");
}

void LoadColumnEntry(uint32_t column) {
  const TableDescriptor& table = *state().context.descriptor;
  value_areas().current_column = table.column(column - 1);
  value_areas().current_traits = table.traits(column - 1);
}

void ReleaseResultSet() {
  TabrelayState& s = state();
  if (s.context.result_set != nullptr) s.mysql.free_result(s.context.result_set);
  s.context.result_set = nullptr;
}

void RowToRecord(MYSQL_ROW row) {
  if (!status_ok()) return;
  TabrelayState& s = state();
  const unsigned long* lengths = s.mysql.fetch_lengths(s.context.result_set);
  const TableDescriptor& table = *s.context.descriptor;
  if (lengths == nullptr) {
    fail(status::kNoRowLengths, message::kMaskError);
    return;
  }
  const uint32_t refused = first_column_not_fitting(row, lengths, table);
  if (refused < table.column_count()) {
    log_value_not_fitting(row, lengths, table, refused);
    fail(status::kNoRowLengths, message::kMaskError);
    return;
  }
  ValueAreas& areas = value_areas();
  std::memset(areas.key_value_text, 0, kKeyValueTextSize);
  size_t key_used = 0;
  set_status(status::kOk);
  char* value = areas.value_text;
  for (uint32_t i = 1; i <= table.column_count(); ++i) {
    LoadColumnEntry(i);
    const ColumnMapEntry& column = areas.current_column;
    const char type = column.type_code();
    const size_t size = std::min<size_t>(column.size(), kValueAreaCapacity);
    size_t length = lengths[i - 1];
    if (length == 0) {
      std::memset(value, is_text_type(type) ? ' ' : '0', size);
      length = size;
    } else if (is_text_type(type)) {
      text::put_padded(value, size, {row[i - 1], length});
      length = std::min(length, size);
    } else {
      length = std::min(length, kValueTextSize);
      std::memcpy(value, row[i - 1], length);
    }
    if (column.in_primary_key()) append_key_text(key_used, value, length);

    if (!is_text_type(type)) {
      if (type == kTypeDate)
        packed_date::hyphens_to_spaces(value, length);
      else if (column.decimals() != 0)
        length = rescale(value, length, column.decimals(), kValueTextSize);
      const char* converter = cp_converter_name(type, static_cast<int>(column.digits()));
      // A column without a converter (OPEN accepts none) leaves its field as it was.
      if (converter == nullptr) continue;
      int32_t text_length = static_cast<int32_t>(length);
      rts::call(converter, &text_length, value, areas.work_item);
      std::memset(value, ' ', size);
      std::memcpy(value, areas.work_item, std::min(size, kWorkItemSize));
    }
    std::memcpy(s.context.record + column.offset() - 1, value, size);
  }
}

}  // namespace tabrelay
