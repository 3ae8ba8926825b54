#include "nibfold.h"

#include "rts.h"

int32_t NIBFOLD(void) {
  int32_t return_code = rts::call("KITBAG.DLL");
  // Two blank items at line 1, column 1: the first display at a position clears the screen.
  rts_display_at(1, 1, " ", 1);
  rts_display_at(0, 0, " ", 1);
  return_code = rts::call("MUDA-CASE");
  rts_stop_run(return_code);
}
