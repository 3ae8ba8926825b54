// Record fields as SQL value texts: the text that goes between the quotes of a literal in
// INSERT, UPDATE and the WHERE conditions, or the mark that INSERT and UPDATE send NULL.
//
// The SQL value text, left at the start of the value text (value_areas.h) followed by a NUL,
// by the current column entry's type code (n digits, d decimals) and its traits' value class
// (column_traits.h):
//   "0" text   the field without its trailing bytes of x"20" or below (the first byte always
//              kept), escaped for the connection; and by value class:
//                BINARY(n)              the field's n bytes as they are, escaped
//                spaces are empty text  a field of spaces: the empty text
//                spaces are NULL        a field of spaces: the text " ", marked as NULL
//   "9" blob   the field up to its first NUL (trailing spaces kept), escaped
//   "1"-"4"    "+" or "-" and n digits, with a "." before the last d digits when d > 0
//              (+0000000012, -00000000.05); a converter result that is not a sign and
//              digits, or a "-" for an unsigned column ("1", "2"), gives 0; a YEAR of
//              value 0 gives 0000
//   "5" date   YYYY-MM-DD from the packed date, every digit shown
// Nothing here sets a status or a message. A caller copies the text into its statement
// before it converts the next field.
#pragma once
#include <cstddef>
#include <string_view>

#include "key_map.h"

namespace tabrelay {

// The SQL value text of the current column entry's field in the call context's record.
void FieldToSqlValue();

// Makes the column named like the key map entry's column (all 64 characters compared) the
// current column entry and converts its field as FieldToSqlValue does. When no column has
// that name nothing is converted.
void KeyColumnToSqlValue(const KeyMapEntry& key_column);

// Replaces the first `length` bytes of the value text by their form escaped for a quoted
// literal on the connection's character set, followed by a NUL.
void EscapeValueText(size_t length);

// The SQL value text that the last conversion or escaping left at the start of the value
// text, by its length. An escaped text may hold NUL bytes: with the session's SQL mode
// NO_BACKSLASH_ESCAPES the client library leaves a NUL as it is (only quotes are doubled),
// so the text is never measured by its first NUL.
std::string_view sql_value_text();

// True when the last field that FieldToSqlValue converted stands for NULL: INSERT and UPDATE
// send the bare word NULL in place of the quoted text. (A key condition compares the text.)
bool sql_value_is_null();

}  // namespace tabrelay
