/*
 * Replaces trailing spaces and NULs with NULs, lowering the big-endian length.
 */
#include "mnulfim.h"

#include "bytes.h"

int32_t MNULFIM(void* length, char* text) {
  if (!length || !text) return 0;
  uint32_t n = bytes::get_be32(length);
  while (n >= 1 && (text[n - 1] == ' ' || text[n - 1] == '\0')) {
    text[n - 1] = '\0';
    --n;
  }
  bytes::put_be32(length, n);
  return 0;
}
