// What WRITE, REWRITE and DELETE share: the open-mode checks before anything is done, the
// SQL value text of one column, and the release of a held record lock at the end.
#pragma once
#include <string_view>

namespace tabrelay {

class Fcd;

// 9/002 for a closed FCD, "48" for open modes x"00", x"04" and x"08" (nothing else is done
// then: no statement, no lock release); otherwise true.
bool may_change_records(const Fcd& fcd);

// Makes column i (from 0) the current column entry and returns the SQL value text of its
// field in the record area (valid until the next conversion).
std::string_view column_sql_value(unsigned i);

// The common end: a held record lock is released; the operation's status stands unless a
// lock statement fails.
void finish_record_change();

}  // namespace tabrelay
