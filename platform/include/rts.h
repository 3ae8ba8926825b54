// The run-time system services that the deliverables use: call by name, locate by name,
// memory, virtual files, change of folder, intrinsic functions, console and screen, STOP RUN
// and the run-time's own file handler for files that are not ours.
//
// Every entry keeps the calling convention of the deliverables: parameters by reference as
// pointers, a by-value parameter as a 32-bit integer, a 32-bit result.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "cbl_export.h"

// ---------------------------------------------------------------------------------------
// Call by name.
//
// A name ends at its first space or NUL (or at `length`). Lookup ignores case and treats
// "-" as "_". Entries are searched in the main program and in every library this module
// loaded, then in every other object already loaded in the process, whoever loaded it (the
// COBOL run-time's CALL, the program's link, a dlopen of the application's); when none
// matches, a library named after the called name is loaded (the name without a
// ".DLL"/".so" extension, as lib<name>.so or <name>.so in lower or given case, from the
// folders in RTS_LIBRARY_PATH, colon-separated, defaulting to the folder that holds
// librts.so), and the entry of that name is taken from it. A few names are aliases: the
// Windows library names (KERNEL32, USER32, GDI32, ADVAPI32, SHELL32) load libwin32.so, and
// "libmysql" loads the installed MySQL client library (RTS_LIBMYSQL overrides its file).
// Resolved entries are cached by name.

using RtsEntry = int32_t (*)(...);

// Calls the entry `name` with `args` (each one pointer-sized slot: an address, or a by-value
// 32-bit number). A name that cannot be resolved is reported on stderr and the process
// ends with exit code 173, as a CALL of a missing program ends a run unit.
CBL_ENTRY int32_t rts_call(const char* name, size_t length, size_t argc, const uintptr_t* argv);

// Locates an entry or a library without calling it. Returns the entry's address; for a
// library without an entry of that name, a non-null value identifying the library; and for
// every name that cannot be resolved one and the same value, rts_unresolved().
CBL_ENTRY void* rts_locate(const char* name, size_t length);
CBL_ENTRY void* rts_unresolved(void);

// Convenience for C++ callers: rts::call("NAME", &a, &b, 5) passes each argument as a slot.
namespace rts {
template <typename T>
inline uintptr_t slot(T value) {
  if constexpr (std::is_pointer_v<T>) return reinterpret_cast<uintptr_t>(value);
  else return static_cast<uintptr_t>(value);
}
inline uintptr_t slot(std::nullptr_t) { return 0; }
template <typename... A>
inline int32_t call(const char* name, A... args) {
  const uintptr_t argv[sizeof...(A) + 1] = {slot(args)..., 0};
  return rts_call(name, static_cast<size_t>(-1), sizeof...(A), argv);
}
}  // namespace rts

// ---------------------------------------------------------------------------------------
// Memory. CBL_ALLOC_MEM stores the address of `size` fresh bytes into *pointer and returns
// 0, or returns nonzero (and leaves *pointer null) when the memory cannot be had.
// CBL_FREE_MEM releases what CBL_ALLOC_MEM gave; 0 on success.
CBL_ENTRY int32_t CBL_ALLOC_MEM(void** pointer, uint32_t size, uint32_t flags);
CBL_ENTRY int32_t CBL_FREE_MEM(void* pointer);

// ---------------------------------------------------------------------------------------
// Virtual files: byte stores that live in the process until closed.
// CBL_OPEN_VFILE returns a new handle (never 0) and status "00", or a status "1 ", "2 ",
// "14" or "37" on failure. Read and write move `length` bytes at `offset`; bytes never
// written read as NULs. All numbers are native.
CBL_ENTRY int32_t CBL_OPEN_VFILE(uint16_t* handle, char status[2]);
CBL_ENTRY int32_t CBL_READ_VFILE(const uint16_t* handle, const uint32_t* offset,
                                 const uint32_t* length, void* buffer);
CBL_ENTRY int32_t CBL_WRITE_VFILE(const uint16_t* handle, const uint32_t* offset,
                                  const uint32_t* length, const void* buffer);
CBL_ENTRY int32_t CBL_CLOSE_VFILE(const uint16_t* handle);

// ---------------------------------------------------------------------------------------
// CBL_CHANGE_DIR: the name ends at its first space or NUL; 0 when the folder changed.
CBL_ENTRY int32_t CBL_CHANGE_DIR(const char* name);

// ---------------------------------------------------------------------------------------
// Intrinsic functions.

// NUMVAL's value: value = ±(integer + fraction / 10^fraction_digits), exact for every
// integer part up to 18446744073709551615 (the whole signed and unsigned 64-bit range) and
// to 18 fraction digits. Of a larger integer part, `integer` keeps the low-order 64 bits and
// `low_digits` the low-order 18 decimal digits, so that a binary field and a decimal field
// both receive the low-order part they can hold.
struct RtsDecimal {
  bool negative;
  uint64_t integer;        // the integer part, modulo 2^64
  uint64_t fraction;       // the first `fraction_digits` digits after the point
  int fraction_digits;     // 0 to 18
  uint64_t low_digits;     // the integer part, modulo 10^18
};
// Skips leading and trailing spaces, takes an optional leading or trailing "+" or "-"
// and one optional decimal point; spaces between groups of digits are skipped (a date
// text "2013 03 05" is 20130305). A text that is no number gives 0.
CBL_ENTRY RtsDecimal rts_numval(const char* text, size_t length);

// CURRENT-DATE: 21 characters YYYYMMDDHHMMSShh followed by the offset from UTC (+HHMM).
CBL_ENTRY void rts_current_date(char out[21]);

// LOWER-CASE: A to Z lowered, every other byte copied unchanged. `out` may equal `in`.
CBL_ENTRY void rts_lower_case(char* out, const char* in, size_t length);

// INTEGER-OF-DATE: day number of a YYYYMMDD date, 1601-01-01 being day 1; 0 for a date
// that does not exist. DATE-OF-INTEGER: the reverse; 0 outside 1 to 3067671.
CBL_ENTRY int32_t rts_integer_of_date(int32_t yyyymmdd);
CBL_ENTRY int32_t rts_date_of_integer(int32_t day_number);

// ---------------------------------------------------------------------------------------
// Console and screen.
// rts_display writes the bytes and a line end to standard output.
// rts_accept reads one input line into `buffer` (padded with spaces, cut at `length`);
// returns the count of bytes read, or -1 at the end of the input.
// rts_display_at shows the bytes at a 1-based line and column; on a terminal the first call
// clears the screen. Line 0 means the line after the output so far (column 1 or more: at
// that column of it); line 0 with column 0 continues directly after the previous item.
// When the output is not a terminal, positions become plain lines: an item with a line or
// a column starts a new line, one at line 0 and column 0 continues the current one. A
// positioned item's line is ended by the next item that starts a line, by rts_display and
// by rts_stop_run.
// rts_stop_run ends the process with the given exit code after flushing the output.
CBL_ENTRY void rts_display(const char* text, size_t length);
CBL_ENTRY int32_t rts_accept(char* buffer, size_t length);
CBL_ENTRY void rts_display_at(int line, int column, const char* text, size_t length);
CBL_ENTRY [[noreturn]] void rts_stop_run(int32_t exit_code);

// ---------------------------------------------------------------------------------------
// FHREDIR: the run-time system's file handler, for every file that is not a MySQL table.
// This stand-in keeps no files. It answers the file-information request (x"00" x"06"),
// COMMIT (x"DC") and ROLLBACK (x"DD") with "00", an OPEN (x"00"-x"05", x"08") with "35"
// (file not found) and every other operation with "47" (file not open). It leaves the
// status in FCD bytes 0-1, changes no other byte and returns 0.
CBL_ENTRY int32_t FHREDIR(void* operation, void* fcd);
