// The key condition and the texts of the positioning: one set per process, shared by every
// FCD. The key condition turns the key that the FCD's key id selects, and that key's field
// values in the record area, into the texts from which the positioning (START, and READ when
// it positions) and REWRITE and DELETE build their statements.
//
// Every text keeps its width (one more byte holds its NUL). A text that would not fit is
// never cut: it stops growing and is marked overflowed, and a statement built from an
// overflowed text is not sent (sql_builder.h says how that is reported).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text.h"

namespace tabrelay {

class Fcd;

// A fixed-width text with its length and overflow mark. The length is kept rather than
// measured: a value text may hold NUL bytes (see sql_value_text()).
template <size_t Width>
struct KeyText {
  static constexpr size_t kWidth = Width;
  char bytes[Width + 1];
  size_t length;
  bool overflowed;

  void clear() {
    std::memset(bytes, 0, sizeof bytes);
    length = 0;
    overflowed = false;
  }
  // The text as built, NUL bytes of its values included.
  std::string_view view() const { return {bytes, length}; }
  bool empty() const { return length == 0; }
  // Takes `n` bytes written into `bytes` from the start (at most the width).
  void set_length(size_t n) { length = n < Width ? n : Width; }
};

struct PositioningTexts {
  KeyText<8> relation;            // " = ", " > ", " >= ", " < ", " <= "
  KeyText<20> sort_direction;     // " ASC" or " DESC"
  bool equal_flags[8];            // flag k-1: key column k also gets an equality test
  KeyText<128> index_name;        // the key's index name (64 characters) and 64 spaces
  KeyText<256> order_list;        // " `a` ASC,`b` ASC"
  KeyText<2048> column_list;      // "`a`, `b`"
  KeyText<2048> value_list;       // "'P', 'X'"
  KeyText<2048> column_condition; // " `a` = 'P' AND `b` = 'X'" (REWRITE, DELETE)
  KeyText<2048> equal_conditions; // " AND `a` = 'P'"
  KeyText<2048> row_condition;    // "(`a`, `b`) >= ('P', 'X')" and the equality tests
  KeyText<256> use_index;         // " USE INDEX(`name`)", empty with an extra WHERE text
  KeyText<256> order_by;          // " ORDER BY  `a` ASC,`b` ASC" or the caller's text
  KeyText<128> limit;             // " LIMIT 1" for a random or direct READ, else empty
};

PositioningTexts& positioning_texts();

// The relation operator text: " = " is the relation of REWRITE and DELETE.
void set_relation(std::string_view op);
// The sort direction text: " ASC", or " DESC" for the backward direction.
void set_sort_direction(std::string_view direction);
// The limit text: " LIMIT 1" for a random or direct READ, "" otherwise.
void set_limit(std::string_view limit);

// Builds the index name, the order list, the column and value lists, the column-by-column
// condition, the equal-column conditions and the row-comparison condition for the key with
// ordinal FCD key id + 1, from the record area of the current call. The relation operator
// text, the sort direction text and the equal-column flags must be set before.
void build_key_condition(const Fcd& fcd);
// The same for the key with the given ordinal (1: the first index listed).
void build_key_condition_for(uint32_t ordinal);

// One key column's pieces, appended to the lists and conditions (the part of
// build_key_condition that needs no table): `sequence` is the column's place in the key,
// `column` its name, `value` its SQL value text.
void append_key_column(uint16_t sequence, std::string_view column, std::string_view value);
// Completes the row-comparison condition from the lists and the equal-column conditions.
void finish_row_condition();

// The current table's name (the table descriptor's, up to its first NUL, at most 60).
std::string_view current_table_name();

// Empties the texts that the positioning leaves empty behind it.
void clear_condition_texts();

}  // namespace tabrelay
