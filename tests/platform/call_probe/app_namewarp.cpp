// An application's own NAMEWARP, in a library that the probe program is linked with: it maps
// every name to "MAPPED" and returns 777, so that a test can tell it from the shipped one.
#include <cstdint>
#include <cstring>

#include "bytes.h"
#include "cbl_export.h"

CBL_ENTRY int32_t NAMEWARP(unsigned char* length, char* name, const unsigned char*) {
  if (length == nullptr || name == nullptr || bytes::get_be32(length) < 6) return 0;
  std::memcpy(name, "MAPPED", 6);
  bytes::put_be32(length, 6);
  return 777;
}
