// The small service entries through which callers set the extra texts and the equal-column
// mask and fetch the message area and the command text. Each copies exactly the stated
// number of bytes and returns 0, except SalvaCmd, which returns GERALOG's result. An entry
// whose parameter was left out does nothing and returns 0.
#include <cstdint>
#include <cstring>

#include "cbl_export.h"
#include "command_execution.h"
#include "entry_alias.h"
#include "tabrelay_state.h"

using namespace tabrelay;

// Extra WHERE text := the first 2048 bytes of `text`; it replaces the key condition of the
// next positioning.
CBL_ENTRY int32_t MONTAWHERE(const char* text) {
  if (text == nullptr) return 0;
  std::memcpy(state().extra_where, text, kExtraWhereWidth);
  return 0;
}
TABRELAY_ENTRY_ALIAS(MontaWhere, MONTAWHERE, (const char*))

// Extra ORDER BY text := the first 1024 bytes of `text`.
CBL_ENTRY int32_t MONTAORDER(const char* text) {
  if (text == nullptr) return 0;
  std::memcpy(state().extra_order, text, kExtraOrderWidth);
  return 0;
}
TABRELAY_ENTRY_ALIAS(MontaOrder, MONTAORDER, (const char*))

// Equal-column mask := the byte; it serves the next handler call only.
CBL_ENTRY int32_t IGUALACMP(const uint8_t* mask) {
  if (mask == nullptr) return 0;
  state().equal_mask = *mask;
  return 0;
}
TABRELAY_ENTRY_ALIAS(IgualaCmp, IGUALACMP, (const uint8_t*))

// area (1024 bytes) := the message area.
CBL_ENTRY int32_t RETORNAERRO(char* area) {
  if (area == nullptr) return 0;
  std::memcpy(area, state().message, kMessageWidth);
  return 0;
}
TABRELAY_ENTRY_ALIAS(RetornaErro, RETORNAERRO, (char*))

// area (2048 bytes) := the message area, then 1024 spaces.
CBL_ENTRY int32_t GETLSTMSGERR(char* area) {
  if (area == nullptr) return 0;
  std::memcpy(area, state().message, kMessageWidth);
  std::memset(area + kMessageWidth, ' ', kMessageWidth);
  return 0;
}
TABRELAY_ENTRY_ALIAS(GetLstMsgErr, GETLSTMSGERR, (char*))

// area (64000 bytes) := the whole command text.
CBL_ENTRY int32_t RETORNACMD(char* area) {
  if (area == nullptr) return 0;
  std::memcpy(area, state().command, kCommandWidth);
  return 0;
}
TABRELAY_ENTRY_ALIAS(RetornaCmd, RETORNACMD, (char*))

// area (64000 bytes) := the whole command text; then GERALOG with the area. Returns
// GERALOG's result.
CBL_ENTRY int32_t SALVACMD(char* area) {
  if (area == nullptr) return 0;
  std::memcpy(area, state().command, kCommandWidth);
  return log_area(area);
}
TABRELAY_ENTRY_ALIAS(SalvaCmd, SALVACMD, (char*))
