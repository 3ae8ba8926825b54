// NAMEWARP: the application's program that turns a file name into the name to open. This
// stand-in leaves the name as it is and returns its length up to its last non-space
// character. An application can supply its own NAMEWARP instead: a call by name finds the
// program's own entry before this library.
#include <cstdint>

#include "bytes.h"
#include "cbl_export.h"
#include "text.h"

// length: 4 bytes big-endian, in: the buffer's size; out: the name's length.
// name: the buffer, in and out. flag: one byte, not read.
CBL_ENTRY int32_t NAMEWARP(unsigned char* length, const char* name, const unsigned char*) {
  if (length == nullptr || name == nullptr) return 0;
  uint32_t size = bytes::get_be32(length);
  bytes::put_be32(length, static_cast<uint32_t>(text::trimmed_length(name, size)));
  return 0;
}
