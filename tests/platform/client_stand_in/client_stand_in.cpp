// A database client as the call-by-name tests see one: a library that needs zlib and
// libcrypto, built under the SONAME the test gives it (one of a later MySQL client, and one
// that names no known client). It uses a function of each, so that the link keeps them.
#include <cstdint>

#include "cbl_export.h"

extern "C" unsigned long crc32(unsigned long crc, const unsigned char* data, unsigned int length);
extern "C" unsigned char* MD5(const unsigned char* data, unsigned long length, unsigned char* digest);

CBL_ENTRY int32_t client_stand_in_check(void) {
  unsigned char digest[16];
  const unsigned char data[] = "x";
  return static_cast<int32_t>(crc32(0, data, 1)) ^ MD5(data, 1, digest)[0];
}
