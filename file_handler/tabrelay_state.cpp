/*
 * Builds the handler's one state object on first use and gives setters that put its message,
 * command and extra texts back to their empty forms; every function reaches the object through
 * state().
 */
#include "tabrelay_state.h"

#include <cstring>

#include "text.h"

namespace tabrelay {

// Spaces mean an empty message or ORDER BY text, and NULs an empty command or WHERE text, which is
// what extra_where_set and extra_order_set test.
TabrelayState::TabrelayState() {
  std::memset(message, ' ', sizeof message);
  std::memset(command, 0, sizeof command);
  std::memset(extra_where, 0, sizeof extra_where);
  std::memset(extra_order, ' ', sizeof extra_order);
  std::memset(&connection, 0, sizeof connection);
  std::memset(database_item, 0, sizeof database_item);
}

TabrelayState& state() {
  static TabrelayState the_state;
  return the_state;
}

void set_message(std::string_view text) { text::put_padded(state().message, kMessageWidth, text); }

void set_message_nul_terminated(std::string_view text) {
  char* m = state().message;
  text::put_padded(m, kMessageWidth, text);
  if (text.size() < kMessageWidth) m[text.size()] = '\0';
}

void fill_message(char byte) { std::memset(state().message, byte, kMessageWidth); }

void clear_command() { std::memset(state().command, 0, kCommandWidth); }

void clear_extra_texts() {
  state().extra_where[0] = '\0';
  std::memset(state().extra_order, ' ', kExtraOrderWidth);
}

void clear_extra_texts_fully() {
  std::memset(state().extra_where, 0, kExtraWhereWidth);
  std::memset(state().extra_order, ' ', kExtraOrderWidth);
}

}  // namespace tabrelay
