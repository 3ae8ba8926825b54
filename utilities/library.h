// What every KITBAG entry shares: the library return code, one 4-byte signed value for the
// whole library. It is 0 when the library is loaded; an entry that reports a system call's
// result stores it here, and every entry returns the value as it then stands.
#pragma once
#include <cstdint>

namespace kitbag {
extern int32_t return_code;
}  // namespace kitbag
