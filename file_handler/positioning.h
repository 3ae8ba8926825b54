// The positioning: a START on a MySQL table turned into SQL. It builds the key condition
// for the key that the FCD's key id selects, sends the COUNT probe for an equal relation,
// then the SELECT ordered by the key, and keeps the result set in the FCD's per-table block
// (and in the call context) for READ. START runs it with the caller's code; READ runs it
// with x"E9" (random, with the limit text " LIMIT 1"), x"EB" (next) or x"FF" (previous).
#pragma once
#include <cstdint>

namespace tabrelay {

class Fcd;

// START codes: x"E8" and x"E9" equal (with the probe), x"EA" greater, x"EB" not less,
// x"FE" less, x"FF" not greater; any other code is taken as x"FF".
// Status: 9/002 on a closed FCD (nothing changes); "23" with "Registro não encontrado" when
// the probe finds nothing; "23" with an empty result set kept when the SELECT finds no row;
// "10" without a result set; the statement's status on failure; "00" with the result set.
// A statement that does not fit its texts is not sent (sql_builder.h): no result set.
void run_positioning(uint8_t start_code, Fcd& fcd);

}  // namespace tabrelay
