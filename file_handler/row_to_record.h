// A fetched row into the caller's record, and the two small routines that the reads and
// writes share around it.
#pragma once
#include <cstdint>

#include "mysql_types.h"
#include "table_descriptor.h"

namespace tabrelay {

// Turns `row`, the row that the call context's result set delivered last, into the call
// context's record: each column of the context's table descriptor, in column map order,
// becomes the field its column map entry describes. Text columns ("0", "9") are cut or
// padded with spaces to the field; numbers and dates go through the CP converter that the
// CP name table names for the type code and digits (a value with d decimals is stored times
// 10 to the power d; a date's hyphens become spaces). A NULL or empty column gives spaces
// (text) or zero (every other type). The texts of the primary-key columns are joined, in
// column order, into the key value text (at most 256 characters, NUL-terminated when
// shorter).
// Does nothing when the status word is not "00" at the start. When the client has no column
// lengths for the row, or a numeric column's value does not fit its field (the converter
// would keep only its low-order bytes or digits, or drop the sign of an unsigned field):
// status "91" with its message, and the record and the key value text are left untouched; for
// a value that does not fit, one log line names the table, the column, the value and the
// row's key (the columns of the first index with their values).
void RowToRecord(MYSQL_ROW row);

// True when the columns of `result` are the table's columns: as many, with the same names in
// the same order. Every result set is checked so once before any of its rows is moved: the
// column map was read at OPEN, and another user may have dropped, added or hidden a column
// since, which would move values into the wrong fields (or read past the row).
bool result_matches_columns(MYSQL_RES* result, const TableDescriptor& table);
// "95" with a message that names the context's table, whose definition changed since OPEN.
void report_changed_definition();

// Makes column `column` (counting from 1) of the context's table descriptor the current
// column entry, with its traits.
void LoadColumnEntry(uint32_t column);

// Frees the context's result set when there is one; the context's result set becomes null
// in every case. The per-table block is not touched: its owner stores the null there.
void ReleaseResultSet();

}  // namespace tabrelay
