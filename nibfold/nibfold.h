// NIBFOLD, the folder case-folding program: renames every file in the current folder and
// in all folders below it to its lower-case name, with one report line per file.
#pragma once
#include <cstdint>

#include "cbl_export.h"

// The main program: loads KITBAG (CALL "KITBAG.DLL", whose start check may end the run),
// clears the screen, walks the current folder with MUDA-CASE and ends the run (STOP RUN)
// with MUDA-CASE's result as the exit code. Does not return.
CBL_ENTRY int32_t NIBFOLD(void);

// MUDA-CASE (called by name; "-" is "_" in the symbol): one level of the walk, in the
// process's current folder. Shows the folder trace and a "Partindo de __(path)." line,
// renames each file of the folder through MoveFileA to its lower-case name with a report
// line, waits for the operator's Enter after each failed rename, and calls itself in each
// subfolder, coming back to this folder afterwards. Names that begin with "." are skipped.
// A subfolder is entered only when the walk can come back by this folder's path: the path
// is known (shorter than 255 characters) and neither it nor the subfolder's name holds a
// space (a folder name ends at its first space when the folder is changed); otherwise it
// is skipped, as a folder that cannot be entered is; so is a symbolic link to a folder. Ends the run with exit code 0 and
// "Lendo pasta atual " when the current folder cannot be read. Returns the result of the
// level's last listing call (KITBAG's return code, 0).
CBL_ENTRY int32_t MUDA_CASE(void);
