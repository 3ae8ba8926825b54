// The connection's server session: whether it still answers, and the one place where a new
// one is made. The connection never reconnects by itself (MYSQL_OPT_RECONNECT is off from the
// connect on), so every session the client library uses was made by the connect or by
// make_session_again, and TABRELAY always knows when its session changed: a session made again
// after a server restart is noticed whatever connection id the server gives it.
#pragma once

namespace tabrelay {

// Whether the server has closed the session, or sent something unasked (as it may before it
// closes a session it ended): the connection's socket is readable while no answer is awaited.
// Asked without waiting, as the client library asks before a command when it may connect
// again. Also true when the connection has no socket left (the client closed it when the
// session was lost).
bool session_closed_by_server();

// Whether the session answers: the ping succeeds and nothing came from the server after it.
// A ping that fails leaves the client's error for the error check.
bool session_answers();

// Makes a new server session for the open connection. Every record lock is marked lost first
// (record_locks.h, lose_locks_with_session): the old session is gone, and its named locks with
// it. Then the client library connects again with the connection's own host, user, password,
// database, options and init command (the reconnect option is on for this one ping only).
// True when the new session answered the ping; otherwise the client's error stands for the
// error check, and the next statement tries again.
bool make_session_again();

}  // namespace tabrelay
