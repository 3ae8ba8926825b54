// A minimal PNG encoder: 8-bit RGB, no filtering, zlib stream of stored (uncompressed)
// deflate blocks. Enough to look at a bitmap, with no library behind it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace png {
// `rgb` holds width x height pixels, three bytes each, row by row from the top.
bool write_rgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
}  // namespace png
