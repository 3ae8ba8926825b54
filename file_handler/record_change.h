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

// Makes column i (from 0) the current column entry and appends its field in the record
// area as a literal: the quoted SQL value text ('v'), or NULL (sql_value.h).
void append_column_literal(SqlBuilder& command, unsigned i);

// REWRITE and DELETE find their row through the first index. True when it can name exactly
// one row (unique), or when the table has no index at all (the statement then has an empty
// condition, which the server refuses). Otherwise false: nothing may be sent.
bool first_index_names_the_row();
// "95" with message::kNoUniqueKey and the table's name: the refusal when the first index is
// not unique (to be reported after the common end, so that the lock release keeps it).
void refuse_without_unique_key();

// Completes `command` (built up to its WHERE) with the condition on the record's prime key
// (the first index listed) and " LIMIT 1", and sends it. A statement that does not fit is
// not sent: it is refused (sql_builder.h) and the command text left empty. Nor is one sent
// while the FCD's record lock was lost with an earlier server session (9/201, record_locks.h).
// True when the server answered the statement without error (the change is made as the
// answer says); false when it was not sent, failed, or its answer was lost.
bool send_with_prime_key_condition(SqlBuilder& command, const Fcd& fcd);

// The common end: a held record lock is released. When the server answered the change
// without error (`change_answered`), the operation's status and message stand whatever the
// release gives: the change is on the server. Otherwise the status stands unless a lock
// statement fails. A failed lock statement is logged either way.
void finish_record_change(bool change_answered = false);

}  // namespace tabrelay
