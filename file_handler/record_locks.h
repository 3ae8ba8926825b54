// Record locks as server named locks, one name per record: the database, the table and the
// record's primary-key values. Each FCD holds at most one lock, whose name its per-table
// block keeps (all spaces: none). Named locks belong to the connection, and the process has
// one, so a lock held through one FCD is in use for every other FCD too.
//
// Statements (each alone through MysqlQuery; the name escaped as a quoted literal):
//   lock test  SELECT IS_FREE_LOCK('name')      "1": nobody holds it
//   take       SELECT GET_LOCK('name',1000)     "1": this connection now holds it; 0 or NULL:
//                                               it does not
//   release    SELECT RELEASE_LOCK('name')      answer not examined
// Only a lock statement that fails changes the status word (9/200, 9/201); each statement
// leaves the message area blank.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mysql_types.h"

namespace tabrelay {

constexpr size_t kLockNameWidth = 128;

// The lock name of a record: the database name (to its NUL, at most 30), the table name (at
// most 60) and the key value text (at most 256), joined without separator, cut at 128 and
// NUL-padded to 128.
void build_lock_name(char out[kLockNameWidth], const char* database, const char* table,
                     const char* key_value_text);

// After READ moved `row` into the record area (its key value text is set): a lock-class
// code (x"D8", x"DE", x"DA", x"D6") takes the record's lock, moving a held one to it;
// 9/068 "Registro bloqueado" with the row left pending when its name is in use or the take
// answers anything but "1" (another session took the lock after the test). Any other code
// releases a held lock.
// Returns true when the FCD now holds the record's lock but the row may be older than the
// lock: the lock was taken just now, or it was held before and the row comes from a result
// set of an earlier call (`positioned_now` false). READ must then read the row again.
// When this FCD's lock of the same record was lost with an earlier server session (see
// lose_locks_with_session): 9/201 with its message, no lock, the row left pending.
bool record_lock_step(uint8_t code, MYSQL_ROW row, bool positioned_now);

// Gives up the lock the current FCD holds, if any: the lock test, then the release unless
// the server no longer knows the lock. The held lock name becomes spaces in every case.
// `relied_on` (UNLOCK): a lock that was lost with an earlier server session is reported
// (9/201 with its message) instead of being forgotten silently.
void release_record_lock(bool relied_on = false);

// release_record_lock after an operation whose outcome is already decided: the status word
// and the message area stay as the operation left them, whatever the lock statements give.
// A lock statement that fails is still logged by the error check, and a lock lost with the
// session is still marked lost for the other FCDs.
void release_record_lock_keeping_status();

// Called when the server session is gone and a new one is made (server_session.h): the new
// session holds none of the named locks of the old one, so every FCD that held a lock forgets
// its name and is marked as having lost it.
void lose_locks_with_session();

// Called by MysqlQuery once the session is known to answer (it may have been made anew just
// now). Returns true when the statement being sent relies on a lock that is now lost (see
// send_under_record_lock): it must not be sent; 9/201 with message::kLockLost is reported
// and the mark is cleared.
bool refuse_statement_for_lost_lock();

// Whether the statement being sent relies on a record lock that the current FCD holds (see
// send_under_record_lock). MysqlQuery never sends such a statement on a new session: on one
// the statement would run without the lock.
bool statement_relies_on_lock();

// Called by MysqlQuery when the server session was lost while a statement that relies on a
// record lock was sent (it was not sent again on a new session): every lock is gone with the
// session (lose_locks_with_session); for the FCD whose statement it was, 9/201 with
// message::kLockLost is reported. The next statement finds the session gone and makes a new
// one.
void session_lost_under_lock();

// Sends a statement built in the command text, `length` bytes long (as send_built_statement
// does), that relies on the current FCD's record lock when it holds one (REWRITE, DELETE, the
// second read of a locked record). When that lock was lost with an earlier server session,
// nothing is sent: 9/201 with message::kLockLost, and false is returned; the same when the
// session was lost while the statement was sent (session_lost_under_lock). True when the
// statement went to MysqlQuery and the lock it relied on was not lost.
bool send_under_record_lock(char* command, MYSQL_RES** result, size_t length);

// For tests' reset only (tabrelay_testing.h): forgets which FCDs hold or lost a lock, as a new
// process finds them.
void reset_record_locks();

}  // namespace tabrelay
