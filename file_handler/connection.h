// The binding of the MySQL client library and the process's one connection. The entries
// ConectaDB (CONECTADB) and LOWVFIM live in connection.cpp and lowvfim.cpp.
#pragma once

namespace tabrelay {

class Fcd;

// How long a connect waits for the server (to accept, and to send its greeting) before it
// fails with 9/027 "Device not available".
inline constexpr unsigned int kConnectTimeoutSeconds = 10;

// The binding step, run by the handler entry at an OPEN while the binding flag is a space:
// locates "libmysql" (until it has been found once) and binds its functions; "51" with
// "Erro carregando (LIBMYSQL)" when it cannot; otherwise ConectaDB (by name) with the FCD.
void run_binding_step(Fcd& fcd);

// What the last CLOSE of the process does to the connection: mysql_close, the error check,
// the binding flag back to a space, and the open-table registry closed. The next OPEN
// connects again (the library stays bound).
void close_connection();

// Whether the connection is open (TabrelayState::connection_state): from a successful
// connect until close_connection or the next connect.
bool connection_open();

// For tests' reset only (tabrelay_testing.h): gives back the connection object if one is set
// up (mysql_close alone) and leaves the connection as a new process finds it.
void discard_connection();

}  // namespace tabrelay
