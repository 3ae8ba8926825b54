// MysqlQuery and the error check.
#include "command_execution.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <cstring>

#include "cbl_export.h"
#include "connection.h"
#include "entry_alias.h"
#include "record_locks.h"
#include "rts.h"
#include "server_session.h"
#include "tabrelay_state.h"
#include "text.h"

namespace tabrelay {

void send_statement(char* command, MYSQL_RES** result) {
  rts::call("MysqlQuery", command, result);
}

void send_statement(char* command, MYSQL_RES** result, int32_t length) {
  rts::call("MysqlQuery", command, result, &length);
}

void send_built_statement(char* command, MYSQL_RES** result, size_t length) {
  if (text::length_to_nul(command, length) == length && length < kCommandWidth)
    send_statement(command, result);
  else
    send_statement(command, result, static_cast<int32_t>(length));
}

int32_t log_area(char* area) { return rts::call("GERALOG", area); }

void log_line(std::string_view text) {
  // The text, its NUL and the byte after it, where the log writer puts CR LF.
  static char copy[kMessageWidth + 2];
  if (text.size() > kMessageWidth) text = text.substr(0, kMessageWidth);
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = copy[text.size() + 1] = '\0';
  log_area(copy);
}

namespace {

// Logs a statement that failed. The command text is handed to GERALOG itself, which writes
// CR LF over its terminating NUL as the command text has always shown. A caller's own
// statement is never written to: it may lie in read-only memory or end at the edge of its
// buffer, and a statement given by its length has no NUL of its own. The log then gets a
// copy of exactly the bytes that were sent (up to what one log line takes).
void log_statement(char* command, const int32_t* length) {
  if (command == state().command) {
    log_area(command);
    return;
  }
  static char copy[kCommandWidth];
  constexpr size_t kLogTextLimit = kCommandWidth - 3;  // GERALOG's line ends by position 63998
  // A length of 0, like none, makes the client library send the statement up to its NUL.
  size_t sent = length && *length > 0 ? static_cast<size_t>(*length) : std::strlen(command);
  if (sent > kLogTextLimit) sent = kLogTextLimit;
  std::memcpy(copy, command, sent);
  copy[sent] = copy[sent + 1] = '\0';
  log_area(copy);
}

// Hands the statement to the client library: up to its NUL, or `length` bytes.
int send_to_server(char* command, const int32_t* length) {
  TabrelayState& s = state();
  return length ? s.mysql.real_query(&s.connection, command, static_cast<unsigned long>(*length))
                : s.mysql.query(&s.connection, command);
}

// The error numbers with which a statement finds its server session gone.
bool session_gone(int32_t error_number) {
  return error_number == CR_SERVER_GONE_ERROR || error_number == CR_SERVER_LOST ||
         error_number == ER_CONNECTION_KILLED;
}

}  // namespace

int32_t check_error() {
  TabrelayState& s = state();
  fill_message(' ');
  s.error_number = static_cast<int32_t>(s.mysql.errno_of(&s.connection));
  if (s.error_number == 0) return 0;
  if (s.error_number == 1062) {
    set_status(status::kDuplicate);
    return s.error_number;
  }
  set_status(status::kSqlError);
  const char* error = s.mysql.error_of(&s.connection);
  std::string_view text(error, text::length_to_nul(error, kMessageWidth));
  set_message(text);
  log_line(text);
  return s.error_number;
}

}  // namespace tabrelay

using namespace tabrelay;

// 1. the statement: up to its first NUL, or `length` bytes when the third parameter is
// given and not 0 (the client library takes 0 as "up to the NUL" too); 2. the result set, out
// (null for none); 3. length, optional, native.
// A negative length is refused before anything reaches the server: 9/200 with its message,
// which is logged, and a null result. Before any connection exists (or after the last one
// closed) nothing can be sent: the answer is 9/201 with its message, and the result is left as
// passed. Without a statement nothing is done.
// The statement goes only to a session that answers (server_session.h): one that does not is
// made again first, and every record lock is lost with the old one; when no new session can
// be made, the answer is 9/201 with its message (the client's text is logged). A statement
// that relies on a record lock lost so (record_locks.h) is not sent: 9/201, the lock lost.
// Such a statement is never sent on a new session: when the session is lost while it is sent,
// the answer is 9/201, the lock lost, and the next statement makes a new session. A statement
// that relies on no lock and that the client could not write to the session (the session was
// gone) is sent once on a new session.
CBL_ENTRY int32_t MYSQLQUERY(char* command, MYSQL_RES** result, const int32_t* length) {
  if (command == nullptr) return 0;
  TabrelayState& s = state();
  clear_extra_texts();
  if (length && *length < 0) {
    fail(status::kSqlError, message::kNegativeLength);
    log_line(message::kNegativeLength);
    if (result) *result = nullptr;
    return 0;
  }
  if (!connection_open()) {
    fail(status::kConnectionLost, message::kConnectionLost);
    return 0;
  }
  if (!session_answers() && !make_session_again()) {
    check_error();
    fail(status::kConnectionLost, message::kConnectionLost);
    return 0;
  }
  check_error();
  if (refuse_statement_for_lost_lock()) return 0;
  const bool under_lock = statement_relies_on_lock();
  int rc = send_to_server(command, length);
  if (rc != 0 && !under_lock && s.mysql.errno_of(&s.connection) == CR_SERVER_GONE_ERROR &&
      make_session_again())
    rc = send_to_server(command, length);
  if (check_error() != 0 && s.error_number != 1062) log_statement(command, length);
  MYSQL_RES* stored = nullptr;
  if (rc == 0) {
    stored = s.mysql.store_result(&s.connection);
    check_error();
  }
  if (result) *result = stored;
  else if (stored) s.mysql.free_result(stored);
  if (under_lock && session_gone(s.error_number)) session_lost_under_lock();
  return 0;
}
TABRELAY_ENTRY_ALIAS(MysqlQuery, MYSQLQUERY, (char*, MYSQL_RES**, const int32_t*))
