// Whether a table's first index (the one SHOW INDEX lists first: REWRITE and DELETE find
// their row through it, and a READ with lock reads its row again through it) can name
// exactly one row. The key map keeps no such mark, so the tables whose first index is not
// unique are kept here, from their first OPEN to the CLOSE that frees their descriptor.
#pragma once
#include <cstddef>

namespace tabrelay {

class TableDescriptor;

// At the first OPEN, from the Non_unique value of SHOW INDEX's first row.
void note_first_index(const TableDescriptor* table, bool unique);

// True when the table has an index and its first index is unique: the condition on that
// index's columns matches at most one row. (A NULL never equals a value, and every value
// is sent quoted, so a unique index over nullable columns names at most one row too.)
bool first_index_names_one_row(const TableDescriptor& table);

// At the CLOSE that frees the table's descriptor (or an OPEN that fails after noting it).
void forget_first_index(const TableDescriptor* table);

// How many open tables are kept as having a first index that is not unique (for tests).
size_t non_unique_first_index_count();

// For tests' reset only (tabrelay_testing.h): forgets every table, as a new process starts.
void reset_first_index();

}  // namespace tabrelay
