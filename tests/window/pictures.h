// Pictures of windows: captured through xwd, compared pixel by pixel with the picture the window
// must show (the headless screen image through its palette), and kept as PNG for a person to
// look at when a test fails.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "processes.h"
#include "x_windows.h"

// A picture, 0x00RRGGBB row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// In an expected picture: a pixel that may show anything, such as one under another window.
constexpr uint32_t any_colour = 0xFF000000u;
// The expected picture with the part that `hidden` covers (in the picture's coordinates) made any colour.
Picture with_hidden(Picture picture, const Rect& hidden);
// Rows first .. first + count - 1 of a picture.
Picture rows_of(const Picture& picture, int first, int count);
// The window's contents through `xwd -id`, read from the XWD file it writes.
std::optional<Picture> capture_window(const std::string& display, unsigned long window);

// Writes a picture (a capture, say) as PNG for a person to look at.
bool write_picture_png(const Picture& picture, const std::string& path);
// The same into the test output folder, named after the running test and the label, when the
// test has failed so far: a passing test leaves no pictures.
bool keep_picture(const Picture& picture, const std::string& label);

// The current headless screen image through its palette, as the window must show it.
Picture expected_picture();

// Compares a region of a capture with the expected picture; on a difference names the first
// pixels and writes both pictures and their difference as PNG.
struct Comparison {
  bool same = false;
  std::string report;
};
// The expected picture is looked for at (at_x, at_y) of the capture.
Comparison compare_pictures(const Picture& actual, const Picture& expected, const std::string& label, int at_x = 0,
                            int at_y = 0);

// Captures until the window shows the expected picture or the bound passes (the frame reaches the
// window within a presentation pass or two); the result of the last comparison.
Comparison window_shows(const std::string& display, unsigned long window, const Picture& expected,
                        const std::string& label, int at_x = 0, int at_y = 0, Bound bound = 10s);
