/*
 * Captures a window by running xwd into a temporary file and decodes its ZPixmap pixels into
 * 0x00RRGGBB pictures. The expected picture comes from the headless screen image through its
 * palette, and with_hidden and rows_of can shape it before comparing. Expected pixels set to
 * any_colour match anything. window_shows captures again and again, comparing quietly, and calls
 * compare_pictures only on a failing try after the deadline. compare_pictures writes the actual,
 * expected and difference pictures as PNG into the test output folder.
 */
#include "pictures.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/screen.h"
#include "test_output.h"
#include "tests/support/screen_png.h"

namespace {
using Clock = std::chrono::steady_clock;

// The caller keeps offset + 4 within data; the bytes 00 00 01 00 give 256.
uint32_t read_be32(const std::string& data, size_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data() + offset);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Counts a mask's trailing zero bits so its field can be moved down to bit 0: 0x00FF00 gives 8,
// and a zero mask gives 0.
int shift_of(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// The pixels of an XWD file as xwd writes them (ZPixmap, 24 or 32 bits a pixel), nothing for
// anything else.
std::optional<Picture> picture_of_xwd(const std::string& data) {
  // 100 bytes hold the 25 four-byte header fields, so every read_be32 offset below, up to 76, lies
  // inside the data.
  if (data.size() < 100) return std::nullopt;
  // The XWD header: 25 big-endian 32-bit fields, the window name, the colour map, the pixels.
  const uint32_t header_size = read_be32(data, 0);
  const uint32_t format = read_be32(data, 8);
  const auto width = static_cast<int>(read_be32(data, 16));
  const auto height = static_cast<int>(read_be32(data, 20));
  const uint32_t byte_order = read_be32(data, 28);
  const uint32_t bits_per_pixel = read_be32(data, 44);
  const uint32_t bytes_per_line = read_be32(data, 48);
  const uint32_t masks[3] = {read_be32(data, 56), read_be32(data, 60), read_be32(data, 64)};
  const uint32_t colours = read_be32(data, 76);
  // The pixels follow the header, whose size includes the window name, and `colours` colour-map
  // entries of 12 bytes each.
  const size_t start = header_size + size_t{colours} * 12;
  // Over windows of another visual (a dialog on the GL window, say) xwd reads the screen area
  // and writes packed 24-bit pixels.
  const uint32_t pixel_bytes = bits_per_pixel / 8;
  // Format 2 is the ZPixmap layout. Rows shorter than width pixels, or data shorter than height
  // rows, give no picture.
  if (format != 2 || (pixel_bytes != 3 && pixel_bytes != 4) || bytes_per_line < pixel_bytes * width ||
      data.size() < start + size_t{bytes_per_line} * height)
    return std::nullopt;
  Picture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto* p =
          reinterpret_cast<const unsigned char*>(data.data() + start + size_t{bytes_per_line} * y + pixel_bytes * x);
      uint32_t value = 0;
      // byte_order 0 puts the least significant byte first; either way byte b of the value lands
      // at bit 8 * b.
      for (uint32_t b = 0; b < pixel_bytes; ++b) value |= uint32_t{p[byte_order == 0 ? b : pixel_bytes - 1 - b]} << 8 * b;
      uint32_t rgb = 0;
      // Each mask's field is shifted down and cut to 8 bits, red first: masks 0xFF0000, 0xFF00 and
      // 0xFF turn the value 0x123456 into 0x123456.
      for (int c = 0; c < 3; ++c) rgb = rgb << 8 | ((value & masks[c]) >> shift_of(masks[c]) & 0xFF);
      picture.pixels[static_cast<size_t>(y) * width + x] = rgb;
    }
  }
  return picture;
}

}  // namespace

std::optional<Picture> capture_window(const std::string& display, unsigned long window) {
  // Through a file of its own, gone once read: a passing test leaves no pictures behind.
  std::string path = (std::filesystem::temp_directory_path() / "orbelin-capture-XXXXXX").string();
  // mkstemp rewrites the XXXXXX of path in place. The descriptor is closed at once because xwd
  // opens the file by its path.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return std::nullopt;
  ::close(fd);
  const bool captured = run_tool(display, {"xwd", "-silent", "-id", std::to_string(window), "-out", path}).has_value();
  // The file is read and unlinked even when xwd failed, so no temporary file stays behind.
  std::ifstream file(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ::unlink(path.c_str());
  if (!captured) return std::nullopt;
  return picture_of_xwd(data);
}

// No bounds check is made: first + count must not pass the picture's height.
Picture rows_of(const Picture& picture, int first, int count) {
  Picture part{picture.width, count, {}};
  part.pixels.assign(picture.pixels.begin() + static_cast<ptrdiff_t>(first) * picture.width,
                     picture.pixels.begin() + static_cast<ptrdiff_t>(first + count) * picture.width);
  return part;
}

Picture with_hidden(Picture picture, const Rect& hidden) {
  // Clamped to the picture, so a rectangle reaching past an edge only marks the overlap.
  for (int y = std::max(hidden.y, 0); y < std::min(hidden.y + hidden.height, picture.height); ++y)
    for (int x = std::max(hidden.x, 0); x < std::min(hidden.x + hidden.width, picture.width); ++x)
      picture.pixels[static_cast<size_t>(y) * picture.width + x] = any_colour;
  return picture;
}

Picture expected_picture() {
  const ScreenState& screen = screen_state();
  Picture picture{screen_width, screen_height, std::vector<uint32_t>(screen.pixels.size())};
  // The low four bits of each screen byte index the 16-entry palette. The top byte is cleared, so
  // no expected pixel equals any_colour.
  for (size_t i = 0; i < screen.pixels.size(); ++i) picture.pixels[i] = screen.palette[screen.pixels[i] & 15] & 0xFFFFFF;
  return picture;
}

bool write_picture_png(const Picture& picture, const std::string& path) {
  std::vector<uint8_t> rgb;
  rgb.reserve(picture.pixels.size() * 3);
  for (const uint32_t p : picture.pixels) {
    rgb.push_back(static_cast<uint8_t>(p >> 16));
    rgb.push_back(static_cast<uint8_t>(p >> 8));
    rgb.push_back(static_cast<uint8_t>(p));
  }
  return write_png(path, picture.width, picture.height, rgb);
}

bool keep_picture(const Picture& picture, const std::string& label) {
  // A test that has not failed writes nothing, and the result is true.
  if (!::testing::Test::HasFailure()) return true;
  return write_picture_png(picture, test_output_folder() + "/" + current_test_name() + "-" + label + ".png");
}

Comparison compare_pictures(const Picture& actual, const Picture& expected, const std::string& label, int at_x,
                            int at_y) {
  Comparison result;
  std::ostringstream report;
  // A capture too small for the expected picture at (at_x, at_y) skips the pixel loop; the
  // non-empty report makes the result differ.
  if (actual.width < at_x + expected.width || actual.height < at_y + expected.height) {
    report << "captured " << actual.width << " x " << actual.height << ", expected at least "
           << at_x + expected.width << " x " << at_y + expected.height;
  }
  int differing = 0;
  Picture difference = expected;
  if (report.str().empty()) {
    for (int y = 0; y < expected.height; ++y) {
      for (int x = 0; x < expected.width; ++x) {
        const uint32_t want = expected.at(x, y), got = actual.at(at_x + x, at_y + y);
        uint32_t& shown = difference.pixels[static_cast<size_t>(y) * expected.width + x];
        // In the difference picture a matching pixel shows the capture at a quarter brightness
        // (each channel shifted right by 2), so the red differing pixels stand out.
        shown = (got >> 2) & 0x3F3F3F;
        if (want == got || want == any_colour) continue;
        shown = 0xFF0000;
        // Only the first five differing pixels are named; the total count comes after the loop.
        if (++differing <= 5) {
          report << "pixel (" << x << ", " << y << "): got " << std::hex << got << ", expected " << want << std::dec
                 << "\n";
        }
      }
    }
    if (differing) report << differing << " pixels differ\n";
  }
  result.same = report.str().empty();
  if (!result.same) {
    // An empty label adds no dash to the file stem.
    const std::string stem = test_output_folder() + "/" + current_test_name() + (label.empty() ? "" : "-" + label);
    write_picture_png(actual, stem + "-actual.png");
    write_picture_png(expected, stem + "-expected.png");
    if (differing) write_picture_png(difference, stem + "-diff.png");
    report << "pictures in " << stem << "-*.png";
  }
  result.report = report.str();
  return result;
}

Comparison window_shows(const std::string& display, unsigned long window, const Picture& expected,
                        const std::string& label, int at_x, int at_y, Bound bound) {
  const auto deadline = Clock::now() + bound;
  // Returned when the try after the deadline gets no capture at all.
  Comparison last{false, "no capture"};
  // Tries follow one another with no pause; each one runs xwd.
  do {
    if (const auto picture = capture_window(display, window)) {
      // Compare quietly until the last try: the frame may still be on its way.
      bool same = picture->width >= at_x + expected.width && picture->height >= at_y + expected.height;
      for (int y = 0; same && y < expected.height; ++y) {
        for (int x = 0; same && x < expected.width; ++x) {
          const uint32_t want = expected.at(x, y);
          same = want == any_colour || picture->at(at_x + x, at_y + y) == want;
        }
      }
      if (same) return {true, ""};
      if (Clock::now() >= deadline) return compare_pictures(*picture, expected, label, at_x, at_y);
    } else if (Clock::now() >= deadline) {
      return last;
    }
  } while (true);
}
