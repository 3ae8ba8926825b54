// OPEN of a MySQL table: gives the FCD its per-table block and links it to the table's
// descriptor, which the first OPEN of the table builds from the server's column list and
// SHOW INDEX and registers; every later OPEN finds it in the open-table registry.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_execution.h"
#include "fcd.h"
#include "field_sizes.h"
#include "first_index.h"
#include "open_table_registry.h"
#include "operations.h"
#include "row_to_record.h"
#include "rts.h"
#include "server_session.h"
#include "sql_builder.h"
#include "tabrelay_state.h"
#include "text.h"

namespace tabrelay {

namespace {

// The largest column text a record field can take: the text is staged in a 64000-byte area.
constexpr unsigned long kMaxTextColumn = 64000;

// What this OPEN has allocated or holds, released by the exit when the OPEN fails.
struct OpenAttempt {
  PerTableBlock* block = nullptr;
  TableDescriptor* descriptor = nullptr;  // only a descriptor this OPEN allocated
  KeyMap* key_map = nullptr;
  MYSQL_RES* fields = nullptr;
  MYSQL_RES* index_rows = nullptr;
  MYSQL_RES* columns = nullptr;
};

void* allocate(uint32_t size) {
  void* memory = nullptr;
  return CBL_ALLOC_MEM(&memory, size, 0) == 0 ? memory : nullptr;
}

// The OPEN exit for any status but "00": the FCD is closed and what this OPEN allocated is
// released; a shared descriptor found in the registry is left as it was.
void fail_open(Fcd& fcd, OpenAttempt& a) {
  TabrelayState& s = state();
  fcd.set_open_mode(kOpenModeClosed);
  if (a.fields) s.mysql.free_result(a.fields);
  if (a.index_rows) s.mysql.free_result(a.index_rows);
  if (a.columns) s.mysql.free_result(a.columns);
  if (a.key_map) CBL_FREE_MEM(a.key_map);
  if (a.descriptor) CBL_FREE_MEM(a.descriptor);
  if (a.block) CBL_FREE_MEM(a.block);
  fcd.set_file_handle(nullptr);
}

std::string five_digits(uint32_t n) {
  char digits[6];
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(n % 100000));
  return digits;
}

void report_record_length(const Fcd& fcd, const TableDescriptor& d) {
  fail(status::kRecordLength, "Erro na defini\xE7\xE3o da tabela, FD (" +
                                  five_digits(fcd.max_record_length()) + "), Tabela com (" +
                                  five_digits(d.record_length()) + ").");
}

// A table whose record could not be converted is refused before anything is built on it.
void report_unconvertible(std::string_view what, std::string_view name) {
  fail(status::kNoDefinition95, std::string(message::kCannotDefineStructure) + ", " +
                                    std::string(what) + " (" + std::string(name) + ").");
}

// A name into a 64-character field: the name, its NUL, then spaces; cut at 64.
void put_name(char* field, const char* name, size_t length) {
  std::string with_nul(name, length);
  with_nul.push_back('\0');
  text::put_padded(field, kNameWidth, with_nul);
}

// The types whose values the server sends as a number text (digits, a sign and a point),
// which the CP converters read. Every other type that the text and date rules do not take
// (TIME, DATETIME, TIMESTAMP, BIT, GEOMETRY, ...) is sent as a text that is no number: a
// numeric field would read it as 0 and a REWRITE would store that 0, or fail on it.
bool has_number_text(enum_field_types type) {
  switch (type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_YEAR:
      return true;
    default:
      return false;
  }
}

// The column rules. False when the column has no record format (refused).
bool build_column(const MYSQL_FIELD& f, ColumnMapEntry& e) {
  put_name(e.name(), f.name, f.name_length);
  uint32_t digits = static_cast<uint32_t>(f.length);
  uint32_t decimals = 0;
  if (f.decimals > 0) {
    digits -= 1;
    decimals = f.decimals;
  }
  const bool is_unsigned = (f.flags & UNSIGNED_FLAG) != 0;
  e.set_in_primary_key((f.flags & PRI_KEY_FLAG) != 0);
  e.set_decimals(decimals);

  char type;
  uint32_t size;
  switch (f.type) {
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_BLOB:
      if (f.length > kMaxTextColumn) return false;
      type = f.type == MYSQL_TYPE_BLOB ? kTypeBlobText : kTypeText;
      size = digits;
      break;
    case MYSQL_TYPE_DATE:
      type = kTypeDate;
      size = 5;
      break;
    default:
      if (!has_number_text(f.type)) return false;
      if (f.type == MYSQL_TYPE_DECIMAL || f.type == MYSQL_TYPE_NEWDECIMAL) {
        type = is_unsigned ? kTypeUnsignedPacked : kTypeSignedPacked;
        if (!is_unsigned) digits -= 1;
      } else {
        type = is_unsigned ? kTypeUnsignedBinary : kTypeSignedNative;
      }
      if (digits < 1 || digits > 18 || decimals > digits) return false;
      size = static_cast<uint32_t>(numeric_field_size(type, static_cast<int>(digits)));
      break;
  }
  e.set_type_code(type);
  e.set_digits(digits);
  e.set_size(size);
  return true;
}

// The key rules for one SHOW INDEX row; `ordinal` counts the indexes seen so far.
void build_key_entry(MYSQL_ROW row, const TableDescriptor& d, KeyMapEntry& e,
                     const KeyMapEntry* previous, uint16_t& ordinal) {
  put_name(e.index_name(), row[2], std::strlen(row[2]));
  if (!previous || std::memcmp(previous->index_name(), e.index_name(), kNameWidth) != 0)
    ++ordinal;
  e.set_key_ordinal(ordinal);
  e.set_sequence(static_cast<uint16_t>(rts_numval(row[3], std::strlen(row[3])).integer));
  put_name(e.column_name(), row[4], std::strlen(row[4]));
  e.set_column_offset(0);
  e.set_column_size(0);
  e.set_type_code(kTypeText);
  for (uint32_t i = 0; i < d.column_count(); ++i) {
    const ColumnMapEntry& c = d.column(i);
    if (std::memcmp(c.name(), e.column_name(), kNameWidth) == 0) {
      e.set_column_offset(static_cast<uint16_t>(c.offset()));
      e.set_column_size(static_cast<uint16_t>(c.size()));
      e.set_type_code(c.type_code());
      break;
    }
  }
}

// Builds the column map; false when the OPEN failed (status and message set).
bool read_columns(Fcd& fcd, OpenAttempt& a) {
  TabrelayState& s = state();
  // The field list goes to the client library without MysqlQuery. A session that the server
  // has closed is made again first (every record lock is lost with it), as MysqlQuery does.
  if (session_closed_by_server()) make_session_again();
  a.fields = s.mysql.list_fields(&s.connection, s.name.table_text, nullptr);
  if (!a.fields) {
    fail(status::kNoColumns, message::kNoDefinition);
    return false;
  }
  const uint32_t n = s.mysql.num_fields(a.fields);
  const uint32_t bytes = TableDescriptor::allocation_size_with_traits(n);
  a.descriptor = TableDescriptor::at(allocate(bytes));
  if (!a.descriptor) {
    fail(status::kOutOfMemory, message::kOutOfMemory2);
    return false;
  }
  TableDescriptor& d = *a.descriptor;
  std::memset(&d, 0, bytes);
  d.set_column_count(n);
  d.set_record_length(0);
  d.set_key_map(nullptr);
  std::memcpy(d.database(), s.database_item, TableDescriptor::kDatabaseWidth);
  std::memcpy(d.table_name(), s.name.table_text, TableDescriptor::kTableNameWidth);
  d.set_column_part_size(82 * n);
  d.set_open_count(1);
  a.block->set_table_descriptor(&d);

  uint32_t offset = 1, i = 0;
  while (const MYSQL_FIELD* f = s.mysql.fetch_field(a.fields)) {
    if (i >= n) break;
    ColumnMapEntry& e = d.column(i++);
    if (!build_column(*f, e)) {
      report_unconvertible("coluna", std::string_view(f->name, f->name_length));
      return false;
    }
    e.set_offset(offset);
    offset += e.size();
    d.set_record_length(d.record_length() + e.size());
  }
  if (fcd.max_record_length() != d.record_length()) {
    report_record_length(fcd, d);
    return false;
  }
  s.mysql.free_result(a.fields);
  a.fields = nullptr;
  return true;
}

// The column list also gives each column's traits (column_traits.h), from its Type and Null
// texts; a column map entry starts with the traits of the plain value class.
//
// SELECT * delivers the columns that the server's column list shows, less those it marks
// INVISIBLE in its Extra text. The field list holds more: the INVISIBLE ones, which it does
// not mark, and those the server keeps for itself and the column list does not show at all
// (DB_ROW_HASH_1 of a UNIQUE key on a long text or blob). With any of them in the column map
// every row would be moved into the wrong fields, so such a table is refused like a column
// without a record format, naming the first of them in column map order. The column list
// asks for no more rights than the field list (any right on the table: a user that may only
// INSERT can open it).
bool check_visible_columns(OpenAttempt& a) {
  TabrelayState& s = state();
  TableDescriptor& d = *a.descriptor;
  SqlBuilder sql = SqlBuilder::fresh(s.command, kCommandWidth);
  // The table of the current database, as the field list and every SELECT take it.
  sql.append("SHOW COLUMNS FROM ")
      .append_identifier(d.table_name(), TableDescriptor::kTableNameWidth);
  send_statement(s.command, &a.columns);
  if (!a.columns) {
    fail(status::kNoDefinition95, message::kCannotDefineStructure);
    return false;
  }
  // Field, Type, Null, Key, Default, Extra.
  const uint32_t fields = s.mysql.num_fields(a.columns);
  const bool has_extra = fields >= 6;
  const bool has_null = fields >= 3;
  struct Selected {
    std::string name;
    ValueClass value_class;
  };
  std::vector<Selected> selected;
  while (MYSQL_ROW row = s.mysql.fetch_row(a.columns)) {
    if (row[0] && !(has_extra && row[5] && std::strstr(row[5], "INVISIBLE")))
      selected.push_back({row[0], has_null && row[1] && row[2]
                                      ? value_class_of(row[1], row[2])
                                      : ValueClass::kPlain});
  }
  s.mysql.free_result(a.columns);
  a.columns = nullptr;
  for (uint32_t i = 0; i < d.column_count(); ++i) {
    const char* name = d.column(i).name();
    const std::string_view column(name, text::length_to_nul(name, kNameWidth));
    const auto found = std::find_if(selected.begin(), selected.end(),
                                    [column](const Selected& c) { return c.name == column; });
    if (found == selected.end()) {
      report_unconvertible("coluna", column);
      return false;
    }
    d.traits(i).set_value_class(found->value_class);
  }
  return true;
}

// Builds the key map from SHOW INDEX; false when the OPEN failed.
bool read_keys(OpenAttempt& a) {
  TabrelayState& s = state();
  TableDescriptor& d = *a.descriptor;
  SqlBuilder sql = SqlBuilder::fresh(s.command, kCommandWidth);
  sql.append("SHOW INDEX FROM ")
      .append(d.table_name(), TableDescriptor::kTableNameWidth)
      .append(" FROM ")
      .append(d.database(), TableDescriptor::kDatabaseWidth);
  send_statement(s.command, &a.index_rows);
  if (!a.index_rows) {
    fail(status::kNoDefinition95, message::kCannotDefineStructure);
    return false;
  }
  const uint32_t rows = static_cast<uint32_t>(s.mysql.num_rows(a.index_rows));
  const uint32_t bytes = KeyMap::allocation_size(rows);
  a.key_map = KeyMap::at(allocate(bytes));
  if (!a.key_map) {
    fail(status::kOutOfMemory, message::kAllocationError);
    return false;
  }
  KeyMap& k = *a.key_map;
  std::memset(&k, 0, bytes);
  d.set_key_map(&k);
  k.set_entry_count(static_cast<uint16_t>(rows));
  std::memcpy(k.table_name(), s.name.table_field, kNameWidth);
  k.set_entry_part_size(137 * rows);

  uint16_t ordinal = 0;
  uint32_t i = 0;
  bool first_unique = true;
  while (MYSQL_ROW row = s.mysql.fetch_row(a.index_rows)) {
    if (i >= rows) break;
    if (!row[2] || !row[3] || !row[4]) {
      report_unconvertible("\xEDndice", row[2] ? row[2] : "");
      return false;
    }
    // Non_unique: "0" for a unique index.
    if (i == 0) first_unique = row[1] != nullptr && std::strcmp(row[1], "0") == 0;
    build_key_entry(row, d, k.entry(i), i ? &k.entry(i - 1) : nullptr, ordinal);
    ++i;
  }
  s.mysql.free_result(a.index_rows);
  a.index_rows = nullptr;
  note_first_index(&d, first_unique);
  return true;
}

}  // namespace

void table_open(uint8_t* operation, Fcd& fcd) {
  TabrelayState& s = state();
  set_status(status::kOk);
  if (fcd.file_handle() != nullptr) {
    set_message(message::kAlreadyOpen);
    return;
  }
  split_mysql_file_name(fcd, s.name);

  OpenAttempt a;
  a.block = PerTableBlock::at(allocate(PerTableBlock::kSize));
  if (!a.block) {
    fail(status::kOutOfMemory, message::kOutOfMemory);
    fail_open(fcd, a);
    return;
  }
  a.block->initialise();
  fcd.set_file_handle(a.block);
  fcd.set_open_mode(operation[1]);

  if (search_registry(s.name.table_field, /*registration_mode=*/false) == RegistrySearch::Found) {
    load_call_context(fcd);
    TableDescriptor& d = *s.context.descriptor;
    if (fcd.max_record_length() != d.record_length()) {
      report_record_length(fcd, d);
      fail_open(fcd, a);
      return;
    }
    d.set_open_count(d.open_count() + 1);
    ++s.open_file_count;
    return;
  }

  if (!read_columns(fcd, a) || !check_visible_columns(a) || !read_keys(a)) {
    fail_open(fcd, a);
    return;
  }
  register_table(s.name.table_field, a.descriptor);
  ++s.open_file_count;
}

}  // namespace tabrelay
