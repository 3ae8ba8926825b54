// Builds SQL text by appending pieces into a fixed-width text. A piece given by address and
// width is taken up to its first NUL and at most to that width; a std::string_view piece is
// taken whole. The text keeps a NUL after what was built, so at most width - 1 bytes fit,
// except in a statement built by fresh_statement(), which may fill the whole width.
//
// A piece that does not fit is never cut: the builder appends nothing more and reports
// overflow. A statement or condition cut short could touch rows the caller did not name,
// so a caller that sees overflow sends nothing and calls refuse_statement_too_long():
//
//   status 9/200 (the statement failed; nothing was sent, nothing changed)
//   message "Comando SQL longo demais, n\xE3o enviado" followed by spaces
//
// The target keeps the pieces appended before the overflow.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "file_status.h"

namespace tabrelay {

inline constexpr FileStatus kStatementTooLongStatus = status::kSqlError;
inline constexpr std::string_view kStatementTooLongMessage =
    "Comando SQL longo demais, n\xE3o enviado";

class SqlBuilder {
 public:
  // Appends after what `target` already holds up to its first NUL.
  SqlBuilder(char* target, size_t width);
  // Appends after the first `length` bytes of `target` (which may hold NULs).
  SqlBuilder(char* target, size_t width, size_t length);
  // Sets all `width` bytes of `target` to NUL first.
  static SqlBuilder fresh(char* target, size_t width);
  // A statement for the command text: as fresh(), but the statement may fill all `width`
  // bytes; one that does has no NUL after it and is sent by its length.
  static SqlBuilder fresh_statement(char* target, size_t width);

  // A piece: up to its first NUL, at most `piece_width` bytes.
  SqlBuilder& append(const char* piece, size_t piece_width);
  // A literal or computed text, whole.
  SqlBuilder& append(std::string_view piece);
  // One byte.
  SqlBuilder& append(char c) { return append(std::string_view(&c, 1)); }
  // A table, column or index name between backquotes (quoted_identifier), whole or not at all.
  SqlBuilder& append_identifier(std::string_view name);
  // The same for a name field: up to its first NUL, at most `name_width` bytes.
  SqlBuilder& append_identifier(const char* name, size_t name_width);

  bool overflowed() const { return overflowed_; }
  size_t length() const { return length_; }
  const char* text() const { return target_; }

 private:
  char* target_;
  size_t width_;
  size_t length_;
  bool overflowed_ = false;
  size_t room_;  // the bytes the text may fill: width - 1, or width for a statement
};

// A name as the server reads it between backquotes: `name`, with every backquote inside the
// name doubled (`na``me`), so that a name holding one stays one identifier. A name without a
// backquote gives just the name between two backquotes.
std::string quoted_identifier(std::string_view name);

// Reports a statement that was not sent because it did not fit (status and message above).
void refuse_statement_too_long();

}  // namespace tabrelay
