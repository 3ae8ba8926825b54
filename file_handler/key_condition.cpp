/*
 * Builds the SQL fragments that positioning, REWRITE and DELETE use, in one process-wide set of
 * fixed-width texts. For the chosen key, each column's quoted name and its value from the record
 * area are appended to the order list, the column and value lists, the column-by-column condition
 * and, when flagged, an equality test. These are then joined into a row-comparison condition. The
 * relation, sort direction and equal flags are read as each column is appended, so they must be
 * set first. Every text grows only through one helper that adds all its pieces or none.
 */
#include "key_condition.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "fcd.h"
#include "key_map.h"
#include "sql_builder.h"
#include "row_to_record.h"
#include "sql_value.h"
#include "tabrelay_state.h"
#include "text.h"
#include "value_areas.h"

namespace tabrelay {

namespace {

// Appends the pieces whole, or marks the text overflowed and leaves it as it was: a text is
// never left holding part of a piece.
template <size_t Width>
void append(KeyText<Width>& target, std::initializer_list<std::string_view> pieces) {
  // Once overflowed, a text takes nothing more, so no later piece can land after a missing one.
  if (target.overflowed) return;
  const size_t before = target.length;
  // The builder writes after the current length into the text's full byte array, width plus its
  // NUL byte.
  SqlBuilder b(target.bytes, Width + 1, before);
  for (std::string_view p : pieces) b.append(p);
  if (b.overflowed()) {
    // Zeroing from the old length back to the end undoes whatever the builder wrote past it: a
    // KeyText<8> at length 6 given " >= " is reset in bytes 6 to 8 and keeps its length 6.
    std::memset(target.bytes + before, 0, Width + 1 - before);
    target.overflowed = true;
  } else {
    target.length = b.length();
  }
}

// A source text that overflowed makes the text built from it overflowed too.
template <size_t Width, size_t SourceWidth>
void append(KeyText<Width>& target, const KeyText<SourceWidth>& source) {
  // The mark is copied before appending, so the target is overflowed even when the source's
  // shorter text still fits.
  if (source.overflowed) target.overflowed = true;
  append(target, {source.view()});
}

// Sixty-four spaces, padding the 64-character index name to the 128-byte index name text.
constexpr std::string_view kSpaces64 =
    "                                                                ";

}  // namespace

PositioningTexts& positioning_texts() {
  // Built once on first use; every text starts empty, and no equality flag is set.
  static PositioningTexts texts = [] {
    PositioningTexts t;
    t.relation.clear();
    t.sort_direction.clear();
    std::memset(t.equal_flags, 0, sizeof t.equal_flags);
    t.index_name.clear();
    t.order_list.clear();
    t.column_list.clear();
    t.value_list.clear();
    t.column_condition.clear();
    t.equal_conditions.clear();
    t.row_condition.clear();
    t.use_index.clear();
    t.order_by.clear();
    t.limit.clear();
    return t;
  }();
  return texts;
}

void set_relation(std::string_view op) {
  auto& t = positioning_texts();
  t.relation.clear();
  append(t.relation, {op});
}

void set_sort_direction(std::string_view direction) {
  auto& t = positioning_texts();
  t.sort_direction.clear();
  append(t.sort_direction, {direction});
}

void set_limit(std::string_view limit) {
  auto& t = positioning_texts();
  t.limit.clear();
  append(t.limit, {limit});
}

void append_key_column(uint16_t sequence, std::string_view column, std::string_view value) {
  auto& t = positioning_texts();
  const std::string name = quoted_identifier(column);
  // The first name gets a leading space and later ones a comma, each followed by the current
  // direction: " `a` ASC,`b` ASC".
  append(t.order_list, {t.order_list.empty() ? " " : ",", name, t.sort_direction.view()});
  const bool first = sequence == 1;
  append(t.column_list, {first ? "" : ", ", name});
  append(t.value_list, {first ? "'" : ", '", value, "'"});
  append(t.column_condition, {first ? " " : " AND ", name, t.relation.view(), "'", value, "'"});
  // Only sequences 1 to 8 can carry an equality test; flag k-1 belongs to column k, and any other
  // sequence is skipped.
  if (sequence >= 1 && sequence <= 8 && t.equal_flags[sequence - 1])
    append(t.equal_conditions, {" AND ", name, " = '", value, "'"});
}

void finish_row_condition() {
  auto& t = positioning_texts();
  t.row_condition.clear();
  // With columns a, b, values P, X, relation " >= " and flag 0 set, this gives "(`a`, `b`) >=
  // ('P', 'X') AND `a` = 'P'".
  append(t.row_condition, {"("});
  append(t.row_condition, t.column_list);
  append(t.row_condition, {")", t.relation.view(), "("});
  append(t.row_condition, t.value_list);
  append(t.row_condition, {")"});
  append(t.row_condition, t.equal_conditions);
}

std::string_view current_table_name() {
  // Needs a descriptor in the current call context; nothing here checks for null.
  const char* name = state().context.descriptor->table_name();
  return {name, text::length_to_nul(name, TableDescriptor::kTableNameWidth)};
}

void clear_condition_texts() {
  auto& t = positioning_texts();
  t.row_condition.clear();
  t.column_condition.clear();
  t.equal_conditions.clear();
  t.order_by.clear();
  t.limit.clear();
}

void build_key_condition(const Fcd& fcd) {
  // Key id 0 selects ordinal 1, key id 1 ordinal 2.
  build_key_condition_for(static_cast<uint32_t>(fcd.key_id()) + 1);
}

void build_key_condition_for(uint32_t ordinal) {
  auto& t = positioning_texts();
  t.value_list.clear();
  t.column_list.clear();
  t.row_condition.clear();
  t.column_condition.clear();
  t.equal_conditions.clear();
  t.order_list.clear();
  t.index_name.clear();

  const KeyMap* key_map = state().context.key_map;
  const uint32_t count = key_map ? key_map->entry_count() : 0;
  // Without a key map nothing is appended, and the condition becomes "()" relation "()".
  for (uint32_t i = 0; i < count; ++i) {
    const KeyMapEntry& entry = key_map->entry(i);
    // The scan stops at the first entry whose ordinal is larger than the wanted one.
    if (entry.key_ordinal() > ordinal) break;
    if (entry.key_ordinal() != ordinal) continue;
    // Reset for each matching entry, so it ends holding the last matching entry's name.
    t.index_name.clear();
    append(t.index_name, {std::string_view(entry.index_name(), kNameWidth), kSpaces64});
    // Converts this column's field from the record area into the text that sql_value_text()
    // returns.
    KeyColumnToSqlValue(entry);
    append_key_column(entry.sequence(),
                      std::string_view(entry.column_name(),
                                       text::length_to_nul(entry.column_name(), kNameWidth)),
                      sql_value_text());
  }
  finish_row_condition();
}

}  // namespace tabrelay
