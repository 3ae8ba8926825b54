// The binding step, ConectaDB and the end of the connection.
#include "connection.h"

#include <cstring>

#include "cbl_export.h"
#include "command_execution.h"
#include "entry_alias.h"
#include "fcd.h"
#include "open_table_registry.h"
#include "rts.h"
#include "tabrelay_state.h"
#include "text.h"

namespace tabrelay {

namespace {

// The client library is bound once it has been located and all its functions found.
bool bind_library() {
  TabrelayState& s = state();
  if (s.mysql.init) return true;
  s.located_library = rts_locate("libmysql", 8);
  s.located_nothing = rts_locate("XYZZY", 5);
  if (s.located_library == s.located_nothing) return false;
  return bind_mysql_client(s.mysql);
}

// A connection item: 30 characters and two NULs, its trailing blanks made NULs by LOWVFIM.
struct ConnectionItem {
  char text[32];
  ConnectionItem(const char* field, size_t width) {
    text::put_padded(text, 30, std::string_view(field, width < 30 ? width : 30));
    text[30] = text[31] = '\0';
    int32_t length = 30;
    rts::call("LOWVFIM", &length, text);
  }
  ~ConnectionItem() { std::memset(text, 0, sizeof text); }
};

}  // namespace

bool connection_open() { return state().connection_state == ConnectionState::Open; }

void discard_connection() {
  TabrelayState& s = state();
  if (s.connection_state != ConnectionState::None) s.mysql.close(&s.connection);
  s.connection_state = ConnectionState::None;
  s.binding_passed = ' ';
}

void run_binding_step(Fcd& fcd) {
  if (!bind_library()) {
    fail(status::kLibraryMissing, message::kLibraryMissing);
    return;
  }
  rts::call("ConectaDB", &fcd);
}

void close_connection() {
  TabrelayState& s = state();
  s.mysql.close(&s.connection);
  s.connection_state = ConnectionState::None;
  check_error();
  s.binding_passed = ' ';
  close_registry();
}

// Connects from the FCD's MySQL file name and opens the open-table registry (see below).
void connect_database(Fcd& fcd) {
  TabrelayState& s = state();
  if (fcd.file_handle() != nullptr) {
    set_status(status::kOk);
    return;
  }
  if (!bind_library()) {  // an application called ConectaDB before any OPEN
    fail(status::kLibraryMissing, message::kLibraryMissing);
    return;
  }
  split_mysql_file_name(fcd, s.name, /*keep_password=*/true);
  ConnectionItem host(s.name.host, sizeof s.name.host);
  ConnectionItem user(s.name.user, sizeof s.name.user);
  ConnectionItem password(s.name.password, sizeof s.name.password);
  forget_password(s.name);
  ConnectionItem database(s.name.database, sizeof s.name.database);
  std::memcpy(s.database_item, database.text, sizeof s.database_item);

  // What an earlier attempt left (a connection, or the client's memory of a refused one) is
  // closed before the object is set up anew.
  if (s.connection_state != ConnectionState::None) s.mysql.close(&s.connection);
  s.mysql.init(&s.connection);
  s.connection_state = ConnectionState::Refused;  // until the connect succeeds
  // The client never makes the session again by itself: a new session is made only by
  // make_session_again (server_session.h), which marks every record lock lost.
  const my_bool reconnect = 0;
  s.mysql.options(&s.connection, MYSQL_OPT_RECONNECT, &reconnect);
  // A server that accepts the connection but never answers would hold OPEN (and a new
  // session) for ever: the connect gives up after this many seconds, and the caller
  // sees 9/027 as for a refused connection. Statements have no such bound, so that a
  // record lock may be waited for as long as GET_LOCK allows.
  const unsigned int connect_timeout = kConnectTimeoutSeconds;
  s.mysql.options(&s.connection, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
  // Records hold single-byte cp1252 text, which the server calls latin1.
  s.mysql.options(&s.connection, MYSQL_SET_CHARSET_NAME, "latin1");
  // The session's SQL mode (kSessionModeCommand); the client runs it again on every
  // session it makes anew.
  s.mysql.options(&s.connection, MYSQL_INIT_COMMAND, kSessionModeCommand);
  MYSQL* connected = s.mysql.real_connect(&s.connection, host.text, user.text, password.text,
                                          database.text, s.name.port, nullptr, CLIENT_FOUND_ROWS);
  if (connected) {
    s.connection_state = ConnectionState::Open;
    s.connected_server = server_fields(s.name);
  }
  if (check_error() != 0) {
    fail(status::kNoConnection, message::kDeviceNotAvailable);
    return;
  }
  if (connected == &s.connection) set_status(status::kOk);
  open_registry();
}

}  // namespace tabrelay

using namespace tabrelay;

// The FCD (100 bytes, in). With the FCD's file handle set: "00" and nothing else. Otherwise
// splits its MySQL file name, connects (latin1, a strict session, no reconnection by the client
// itself, found rows counted), notes the connection's host, port, user and database, and opens the
// open-table registry; 9/027 "Device not available" when the server refuses,
// "90"-"93" when the registry cannot be opened. The FCD is not written. Without an FCD
// nothing is done.
CBL_ENTRY int32_t CONECTADB(void* fcd) {
  if (fcd != nullptr) connect_database(*Fcd::at(fcd));
  return 0;
}
TABRELAY_ENTRY_ALIAS(ConectaDB, CONECTADB, (void*))
