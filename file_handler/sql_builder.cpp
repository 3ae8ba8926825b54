/*
 * Builds SQL text in a caller's fixed-width buffer. Each builder tracks the bytes used, the bytes
 * it may fill and an overflow flag; once the flag is set, every later append does nothing. Pieces
 * are copied whole or not at all, and identifiers are quoted first.
 */
#include "sql_builder.h"

#include <cstring>

#include "tabrelay_state.h"
#include "text.h"

namespace tabrelay {

SqlBuilder::SqlBuilder(char* target, size_t width)
    : SqlBuilder(target, width, text::length_to_nul(target, width)) {}

SqlBuilder::SqlBuilder(char* target, size_t width, size_t length)
    : target_(target), width_(width), length_(length), room_(width > 0 ? width - 1 : 0) {
  // A text filled to its width has no room for the NUL: nothing more can be added.
  overflowed_ = length_ >= width_;
}

SqlBuilder SqlBuilder::fresh(char* target, size_t width) {
  std::memset(target, 0, width);
  return SqlBuilder(target, width);
}

SqlBuilder SqlBuilder::fresh_statement(char* target, size_t width) {
  SqlBuilder b = fresh(target, width);
  b.room_ = width;
  return b;
}

SqlBuilder& SqlBuilder::append(const char* piece, size_t piece_width) {
  return append(std::string_view(piece, text::length_to_nul(piece, piece_width)));
}

SqlBuilder& SqlBuilder::append(std::string_view piece) {
  if (overflowed_) return *this;
  // The room left is room_ minus length_. With width 10, room 9 and length 7, a 2-byte piece fits
  // and a 3-byte piece sets overflow.
  if (piece.size() > room_ - length_) {
    overflowed_ = true;
    return *this;
  }
  std::memcpy(target_ + length_, piece.data(), piece.size());
  length_ += piece.size();
  // A statement that fills its whole width gets no NUL, because the NUL would land past the
  // target.
  if (length_ < width_) target_[length_] = '\0';
  return *this;
}

SqlBuilder& SqlBuilder::append_identifier(std::string_view name) {
  return append(quoted_identifier(name));
}

SqlBuilder& SqlBuilder::append_identifier(const char* name, size_t name_width) {
  return append_identifier(std::string_view(name, text::length_to_nul(name, name_width)));
}

std::string quoted_identifier(std::string_view name) {
  std::string quoted = "`";
  for (char c : name) {
    // Doubling keeps a backquote inside the name from closing the identifier.
    if (c == '`') quoted.push_back('`');
    quoted.push_back(c);
  }
  quoted.push_back('`');
  return quoted;
}

void refuse_statement_too_long() { fail(kStatementTooLongStatus, kStatementTooLongMessage); }

}  // namespace tabrelay
