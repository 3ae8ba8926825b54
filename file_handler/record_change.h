// What WRITE, REWRITE and DELETE share: the open-mode checks before anything is done, the
// SQL value text of one column, and the release of a held record lock at the end.
#pragma once
#include <string_view>

namespace tabrelay {

class Fcd;
class SqlBuilder;

// 9/002 for a closed FCD, "48" for open modes x"00", x"04" and x"08" (nothing else is done
// then: no statement, no lock release); otherwise true.
bool may_change_records(const Fcd& fcd);

// Makes column i (from 0) the current column entry and returns the SQL value text of its
// field in the record area (valid until the next conversion).
std::string_view column_sql_value(unsigned i);

// Completes `command` (built up to its WHERE) with the condition on the record's prime key
// (the first index listed) and " LIMIT 1", and sends it. A statement that does not fit is
// not sent: it is refused (sql_builder.h) and the command text left empty. True when sent.
bool send_with_prime_key_condition(SqlBuilder& command, const Fcd& fcd);

// The common end: a held record lock is released; the operation's status stands unless a
// lock statement fails.
void finish_record_change();

}  // namespace tabrelay
