// Sending statements and judging their outcome. Every statement of the handler goes through
// the entry MysqlQuery (command_execution.cpp), which the operations call by name so that an
// application can replace it; the error check turns the client's error number into the
// status word and the message area and writes failures to the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mysql_types.h"

namespace tabrelay {

// MysqlQuery by name with two parameters: the NUL-terminated statement in `command` (the
// command text as a rule) and the result set to fill (null for a statement without one,
// or when it failed: the status word then says why).
void send_statement(char* command, MYSQL_RES** result);
// MysqlQuery by name with the length given: exactly `length` bytes of `command` are sent.
void send_statement(char* command, MYSQL_RES** result, int32_t length);
// A statement built in the command text, `length` bytes long: MysqlQuery with two
// parameters when the statement ends at its first NUL, as it does as a rule; with the
// length when it holds a NUL byte (a text value under NO_BACKSLASH_ESCAPES) or fills the
// whole command text without one, so that it is sent whole.
void send_built_statement(char* command, MYSQL_RES** result, size_t length);

// The error check: message area := spaces; error number := mysql_errno. 0 leaves the status
// word; 1062 gives "22" (message blank, nothing logged); any other gives 9/200, the client's
// error text in the message area and one log line with it. Returns the error number.
int32_t check_error();

// One log line through GERALOG (by name), from a copy of `text` in the handler's storage
// (cut at 1024 bytes, the width of a message).
void log_line(std::string_view text);
// GERALOG on a caller's own area (NUL-terminated, with room for the byte after the NUL):
// GERALOG writes CR LF over the NUL and the byte after it. Returns GERALOG's result.
int32_t log_area(char* area);

}  // namespace tabrelay
