// TABRELAY's RETURN-CODE: one 32-bit value shared by all its entries.
#pragma once
#include <cstdint>

namespace tabrelay {
int32_t& return_code();
}  // namespace tabrelay
