// The executable runs the main program NIBFOLD, which ends the process with STOP RUN.
#include "nibfold.h"
#include "rts.h"

int main() { rts_stop_run(NIBFOLD()); }
