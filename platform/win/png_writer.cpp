/*
 * Encodes an RGB bitmap as an uncompressed PNG file. write_rgb puts a filter byte before each
 * pixel row and passes the rows to zlib_stored, which wraps them in stored deflate blocks. It then
 * frames the signature and the header, data and end chunks; chunk writes each one's length, type,
 * data and CRC through put32 and crc32. The whole file is built in memory and written in a single
 * fwrite.
 */
#include "png_writer.h"

#include <array>
#include <cstdio>

namespace png {
namespace {

uint32_t crc32(const uint8_t* data, size_t length, uint32_t crc = 0) {
  // The lookup table is built once, on the first call, and reused after that.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Because the value is inverted on entry and on exit, a caller can continue a running CRC by
  // passing the previous result as `crc`.
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so it starts just after the four
  // length bytes.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream holding `raw` in stored deflate blocks of at most 65535 bytes.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z{0x78, 0x01};
  size_t pos = 0;
  do {
    // For example, 70000 raw bytes give a block of 65535 bytes and then one of 4465 bytes. Because
    // the loop is a do-while, empty input still yields one empty final block.
    size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    // The length is followed by its one's complement, both low byte first.
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // An Adler-32 checksum of the uncompressed bytes closes the zlib stream, written big-endian by
  // put32.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  return z;
}

}  // namespace

bool write_rgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  // The pixel data must be exactly three bytes per pixel, so a 2x2 image needs 12 bytes; any other
  // size writes nothing.
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3)
    return false;
  std::vector<uint8_t> raw;
  // Each row takes one filter byte plus width*3 pixel bytes, so a 2x2 image makes 14 raw bytes.
  raw.reserve((static_cast<size_t>(width) * 3 + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    auto row = rgb.begin() + static_cast<long>(y) * width * 3;
    raw.insert(raw.end(), row, row + width * 3);
  }
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", zlib_stored(raw));
  chunk(out, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose's result counts as well, because buffered bytes may fail to reach the file only when it
  // closes.
  return std::fclose(f) == 0 && ok;
}

}  // namespace png
