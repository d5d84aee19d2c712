// PNG files of pictures, 8 bits a channel, in stored (uncompressed) deflate blocks: no library
// needed. Used by the icon's build step and by the tests' pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// `bytes`: the picture row by row, `channels` bytes a pixel: 3 (RGB) or 4 (RGBA). False when the
// sizes do not fit or the file cannot be written.
bool write_png_file(const std::string& path, int width, int height, const std::vector<uint8_t>& bytes, int channels);
