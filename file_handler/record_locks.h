// Record locks as server named locks, one name per record: the database, the table and the
// record's primary-key values. Each FCD holds at most one lock, whose name its per-table
// block keeps (all spaces: none). Named locks belong to the connection, and the process has
// one, so a lock held through one FCD is in use for every other FCD too.
//
// Statements (each alone through MysqlQuery; the name escaped as a quoted literal):
//   lock test  SELECT IS_FREE_LOCK('name')      "1": nobody holds it
//   take       SELECT GET_LOCK('name',1000)     "1": this connection now holds it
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
// 9/068 "Registro bloqueado" with the row left pending when its name is in use. Any other
// code releases a held lock.
void record_lock_step(uint8_t code, MYSQL_ROW row);

// Gives up the lock the current FCD holds, if any: the lock test, then the release unless
// the server no longer knows the lock. The held lock name becomes spaces in every case.
void release_record_lock();

}  // namespace tabrelay
