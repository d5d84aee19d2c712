/*
 * Turns the platform screen's palette attributes into RGB pictures for tests. screen_attributes
 * copies the pixel attributes, through_palette maps each one to three bytes, and write_png writes
 * them as a 3-channel PNG. screen_matches compares a test's expected attributes with the screen.
 * Only when they differ does it call dump_screen_difference, which writes actual, expected and
 * diff PNGs into the test output folder, named after the running gtest test.
 */
#include "tests/support/screen_png.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/screen.h"
#include "tools/png_file.h"

namespace {

// Only the low four bits of an attribute pick the palette entry, so 0x1F and 0x0F give the same
// colour. Bits 16–23, 8–15 and 0–7 of that entry become the three bytes, in that order.
std::vector<uint8_t> through_palette(const std::vector<uint8_t>& attributes) {
  const auto& palette = screen_state().palette;
  std::vector<uint8_t> rgb;
  rgb.reserve(attributes.size() * 3);
  for (uint8_t a : attributes) {
    const uint32_t colour = palette[a & 15];
    rgb.push_back(static_cast<uint8_t>(colour >> 16));
    rgb.push_back(static_cast<uint8_t>(colour >> 8));
    rgb.push_back(static_cast<uint8_t>(colour));
  }
  return rgb;
}

// Outside a running test the stem stays "screen". Slashes and blanks become underscores, so
// "Suite/Param.Case 1" gives "Suite_Param.Case_1" and stays one file name in the folder.
std::string test_file_stem(const std::string& label) {
  std::string stem = "screen";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    stem = std::string(info->test_suite_name()) + "." + info->name();
  if (!label.empty()) stem += "-" + label;
  for (char& c : stem)
    if (c == '/' || c == ' ') c = '_';
  return stem;
}

}  // namespace

bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  return write_png_file(path, width, height, rgb, 3);
}

std::vector<uint8_t> screen_attributes() {
  const auto& pixels = screen_state().pixels;
  return std::vector<uint8_t>(pixels.begin(), pixels.end());
}

bool write_screen_png(const std::string& path) {
  return write_png(path, screen_width, screen_height, through_palette(screen_attributes()));
}

std::string dump_screen_difference(const std::vector<uint8_t>& expected, const std::string& label) {
  const std::string folder = ORBELIN_TEST_OUTPUT;
  std::filesystem::create_directories(folder);
  const std::string stem = folder + "/" + test_file_stem(label);
  const std::vector<uint8_t> actual = screen_attributes();
  write_png(stem + "-actual.png", screen_width, screen_height, through_palette(actual));
  // Expected and diff pictures need one attribute per pixel to line up with the screen. With
  // another size only the actual picture is written.
  if (expected.size() == actual.size()) {
    write_png(stem + "-expected.png", screen_width, screen_height, through_palette(expected));
    std::vector<uint8_t> diff = through_palette(actual);
    for (size_t i = 0; i < actual.size(); ++i) {
      uint8_t* p = &diff[i * 3];
      if (actual[i] != expected[i]) {
        p[0] = 255, p[1] = 0, p[2] = 0;
      } else {
        // Matching pixels are faded towards light grey so the red ones stand out: a channel of 200
        // becomes 160 + 50 = 210, and any channel lands in 160..223.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(160 + p[k] / 4);
      }
    }
    write_png(stem + "-diff.png", screen_width, screen_height, diff);
  }
  return folder;
}

::testing::AssertionResult screen_matches(const std::vector<uint8_t>& expected, const std::string& label) {
  const std::vector<uint8_t> actual = screen_attributes();
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "expected image has " << expected.size() << " pixels, not " << actual.size();
  std::ostringstream first;
  size_t differing = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    // Only the first eight differences are described, but all are counted. The index becomes x = i
    // % width, y = i / width, so for a width of 640, i = 1281 reads (1,2).
    if (++differing <= 8)
      first << " (" << i % screen_width << "," << i / screen_width << "): " << int(actual[i]) << " not "
            << int(expected[i]) << ";";
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::string folder = dump_screen_difference(expected, label);
  return ::testing::AssertionFailure() << differing << " pixels differ, first:" << first.str()
                                       << " PNGs in " << folder;
}
