// The binding of the MySQL client library and the process's one connection. The entries
// ConectaDB (CONECTADB) and LOWVFIM live in connection.cpp and lowvfim.cpp.
#pragma once

namespace tabrelay {

class Fcd;

// How long a connect waits for the server (to accept, and to send its greeting) before it
// fails with 9/027 "Device not available".
inline constexpr unsigned int kConnectTimeoutSeconds = 10;

// The binding step, run by the handler entry at an OPEN while the connected flag is a space:
// locates "libmysql" (until it has been found once) and binds its functions; "51" with
// "Erro carregando (LIBMYSQL)" when it cannot; otherwise ConectaDB (by name) with the FCD.
void run_binding_step(Fcd& fcd);

// What the last CLOSE of the process does to the connection: mysql_close, the error check,
// the connected flag back to a space, and the open-table registry closed. The next OPEN
// connects again (the library stays bound).
void close_connection();

// True from a successful connect until close_connection.
bool connection_open();

}  // namespace tabrelay
