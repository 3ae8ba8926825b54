// LOWVFIM: the trailing blanks of a fixed-width field become NULs.
#include <cstdint>

#include "cbl_export.h"

// 1. length L (native, signed; in/out); 2. the text (at least L bytes, in/out). From position
// L backwards, each space or NUL becomes NUL and L drops by one, until a byte that is neither.
// L below 1, or a parameter left out, changes nothing.
CBL_ENTRY int32_t LOWVFIM(int32_t* length, char* text) {
  if (length == nullptr || text == nullptr) return 0;
  while (*length >= 1 && (text[*length - 1] == ' ' || text[*length - 1] == '\0')) {
    text[*length - 1] = '\0';
    --*length;
  }
  return 0;
}
