// The operations the handler entry dispatches its own calls to. Each reports through the
// status word and the message area (tabrelay_state.h) and returns to the entry. When one
// runs (every one but table_open), the entry has set the status word to "00", the message
// area to "Não implementado." and loaded the call context (state().context) from the FCD.
// Each operation lives in its own file, named after it.
#pragma once
#include <cstdint>

#include "fcd.h"

namespace tabrelay {

// OPEN x"00"-x"05", x"08", after the binding step: the table definition and the FCD's block.
void table_open(uint8_t* operation, Fcd& fcd);
// CLOSE x"80"-x"86".
void table_close(uint8_t* operation, Fcd& fcd);
// START x"E8", x"E9", x"EA", x"EB", x"FE", x"FF"; the entry then writes the context's result
// set back into the per-table block.
void position_start(uint8_t* operation, Fcd& fcd);
// READ of the next, previous and random classes; may rewrite operation[1].
void read_record(uint8_t* operation, Fcd& fcd);
// WRITE x"F3", x"E1"-x"E6".
void write_record(uint8_t* operation, Fcd& fcd);
// REWRITE x"F4".
void rewrite_record(uint8_t* operation, Fcd& fcd);
// DELETE x"F7".
void delete_record(uint8_t* operation, Fcd& fcd);
// UNLOCK x"0E", x"0F".
void release_lock_for_unlock(uint8_t* operation, Fcd& fcd);

// The context step: loads the call context from the FCD's per-table block (and stores the
// registry match into the block first when there is one).
void load_call_context(Fcd& fcd);

}  // namespace tabrelay
