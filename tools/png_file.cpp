/*
 * Writes 8-bit RGB or RGBA pixels as a PNG file with no compression library: each row gets filter
 * byte 0, the rows go uncompressed into stored deflate blocks of a zlib stream, and that stream
 * becomes the IDAT chunk between IHDR and IEND, each chunk closed by its CRC-32.
 */
#include "tools/png_file.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace {

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverting on entry and exit lets a previous result be passed back in as crc to continue over
  // more data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  put32(out, static_cast<uint32_t>(body.size()));
  // The CRC covers the type and the body but not the length, as PNG requires, hence the copy into
  // typed.
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put32(out, crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  // Blocks hold at most 65535 bytes: 70000 raw bytes give one of 65535 and a last one of 4465, and
  // an empty input still gives one empty last block.
  do {
    const size_t size = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + size == raw.size();
    // Header byte 1 marks the last stored block, 0 any other; the length follows low byte first,
    // then its complement.
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(size));
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.push_back(static_cast<uint8_t>(~size));
    out.push_back(static_cast<uint8_t>(~size >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  } while (at < raw.size());
  // The Adler-32 sum of the uncompressed bytes ends the zlib stream, high byte first.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, b << 16 | a);
  return out;
}

}  // namespace

bool write_png_file(const std::string& path, int width, int height, const std::vector<uint8_t>& bytes, int channels) {
  // Example: 16 by 16 RGBA needs exactly 1024 bytes, and its raw data is 16 rows of 65 bytes.
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      bytes.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels))
    return false;
  std::vector<uint8_t> raw;  // each row starts with filter type 0
  const auto row_bytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), bytes.begin() + static_cast<std::ptrdiff_t>(y * row_bytes),
               bytes.begin() + static_cast<std::ptrdiff_t>((y + 1) * row_bytes));
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  // 8 bits, RGB (2) or RGBA (6), deflate, no filter, no interlace
  header.insert(header.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib_stored(raw));
  chunk(png, "IEND", {});
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // False when the file could not be opened or written.
  return static_cast<bool>(file);
}
