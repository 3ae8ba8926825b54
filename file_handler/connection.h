// The binding of the MySQL client library and the process's one connection. The entries
// ConectaDB (CONECTADB) and LOWVFIM live in connection.cpp and lowvfim.cpp.
#pragma once

namespace tabrelay {

class Fcd;

// How long a connect waits for the server (to accept, and to send its greeting) before it
// fails with 9/027 "Device not available".
inline constexpr unsigned int kConnectTimeoutSeconds = 10;

// The statement that sets the session's SQL mode, run by the client library on every
// connection it makes. The session keeps the server's modes and adds STRICT_ALL_TABLES, so
// that a value the server would store as something else (300 in a TINYINT UNSIGNED,
// 2024-02-31, 2024-00-15 under NO_ZERO_IN_DATE) fails its statement instead. On a server whose
// own modes hold no strict mode (neither STRICT_TRANS_TABLES nor STRICT_ALL_TABLES) it also
// drops NO_ZERO_DATE: such a server stores the zero date (with a warning), and a COBOL date of
// spaces or zeros is sent as that date, so the strict session must store it too. A server
// that is strict already keeps its NO_ZERO_DATE: refusing the zero date is its own rule.
inline constexpr char kSessionModeCommand[] =
    "SET SESSION sql_mode = IF(FIND_IN_SET('STRICT_TRANS_TABLES', @@SESSION.sql_mode) OR "
    "FIND_IN_SET('STRICT_ALL_TABLES', @@SESSION.sql_mode), "
    "CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_ALL_TABLES'), "
    "CONCAT_WS(',', NULLIF(TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
    "',NO_ZERO_DATE,', ',')), ''), 'STRICT_ALL_TABLES'))";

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
