#include "server_session.h"

#include <poll.h>

#include "record_locks.h"
#include "tabrelay_state.h"

namespace tabrelay {

namespace {

void allow_reconnection(bool allowed) {
  TabrelayState& s = state();
  const my_bool reconnect = allowed ? 1 : 0;
  s.mysql.options(&s.connection, MYSQL_OPT_RECONNECT, &reconnect);
}

}  // namespace

// The socket is the client library's own, which does all the network work; this only looks,
// as the library itself does, whether anything waits on it.
bool session_closed_by_server() {
  TabrelayState& s = state();
  const my_socket socket = s.mysql.get_socket(&s.connection);
  if (socket < 0) return true;
  pollfd waiting{socket, POLLIN | POLLPRI, 0};
  return poll(&waiting, 1, 0) > 0 && (waiting.revents & (POLLIN | POLLPRI)) != 0;
}

bool session_answers() {
  TabrelayState& s = state();
  return s.mysql.ping(&s.connection) == 0 && !session_closed_by_server();
}

bool make_session_again() {
  TabrelayState& s = state();
  lose_locks_with_session();
  // With the option on, a ping on a connection without a live socket makes the session again
  // (the client closes a socket that the server has closed before it sends the ping).
  allow_reconnection(true);
  const bool made = s.mysql.ping(&s.connection) == 0;
  allow_reconnection(false);
  return made;
}

}  // namespace tabrelay
