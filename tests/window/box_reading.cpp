/*
 * Checks that a message box on the X display reads whole by looking at its pixels. inside_of cuts
 * the box's inside out of a capture of the root window, and ink_bands groups its dark rows into
 * bands. unread matches the bands against the caption and text lines and their expected pixel
 * widths. expect_box_reads_whole repeats capture and check until no fault is left or the time runs
 * out.
 */
#include "box_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "pictures.h"

namespace {

// Rows of dark pixels (text, on the box's light ground), with how far they reach left and right.
struct InkBand {
  int top = 0, bottom = 0, left = 0, right = 0;
};
// Weighted brightness (299, 587, 114 per thousand) below 128 counts as ink. A grey of 127 gives
// 127000 and is dark; a grey of 128 gives exactly 128000 and is not.
bool dark(uint32_t rgb) {
  const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  return 299 * r + 587 * g + 114 * b < 128 * 1000;
}
// A band is a run of rows that each hold at least one dark pixel; a fully light row ends it. Its
// left and right are the extremes over all of its rows.
std::vector<InkBand> ink_bands(const Picture& picture) {
  std::vector<InkBand> bands;
  bool in_band = false;
  for (int y = 0; y < picture.height; ++y) {
    int left = picture.width, right = -1;
    for (int x = 0; x < picture.width; ++x) {
      if (!dark(picture.at(x, y))) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (right < 0) {
      in_band = false;
      continue;
    }
    if (!in_band) bands.push_back({y, y, left, right});
    in_band = true;
    InkBand& band = bands.back();
    band.bottom = y;
    band.left = std::min(band.left, left);
    band.right = std::max(band.right, right);
  }
  return bands;
}

// The part of a picture of the screen that a window's inside covers.
std::optional<Picture> inside_of(const Picture& screen, const std::string& display, unsigned long window) {
  const auto outer = window_rect_within(display, window, root_window(display));
  const WindowSize inside = window_size(display, window);
  if (!outer) return std::nullopt;
  // The border is taken as half the width difference between the outer rectangle and the inside,
  // so an outer 322 with an inside 320 gives 1.
  const int border = (outer->width - inside.width) / 2;
  if (outer->x + border < 0 || outer->y + border < 0 || outer->x + border + inside.width > screen.width ||
      outer->y + border + inside.height > screen.height)
    return std::nullopt;
  Picture picture{inside.width, inside.height, {}};
  for (int y = 0; y < inside.height; ++y)
    for (int x = 0; x < inside.width; ++x)
      picture.pixels.push_back(screen.at(outer->x + border + x, outer->y + border + y));
  return picture;
}

// What keeps a picture of a box from reading whole, its lines `widths` pixels wide; nothing when
// it does.
std::vector<std::string> unread(const Picture& box, const std::vector<std::string>& lines,
                                const std::vector<int>& widths) {
  const std::vector<InkBand> bands = ink_bands(box);
  // The buttons are expected to add at least one band below the text, so there must be more bands
  // than lines. widths[i] belongs to lines[i], widths[0] to the caption.
  if (bands.size() <= lines.size())
    return {std::to_string(bands.size()) + " lines of text, fewer than the caption, its " +
            std::to_string(lines.size() - 1) + " lines and the buttons"};
  std::vector<std::string> faults;
  if (box.width <= widths[0] + 20)
    faults.push_back("the box is " + std::to_string(box.width) + " px wide, hardly wider than its caption");
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = "\"" + lines[i] + "\" ";
    const int wide = bands[i].right - bands[i].left + 1;
    const int wanted = widths[i];
    // Three pixels either way are allowed between the measured ink and the font's width.
    if (std::abs(wide - wanted) > 3)
      faults.push_back(line + "is " + std::to_string(wide) + " px wide, not " + std::to_string(wanted));
    if (bands[i].left != bands[0].left) faults.push_back(line + "does not start where the caption does");
    if (bands[i].left <= 0 || bands[i].right >= box.width - 1) faults.push_back(line + "is cut at the box's edge");
  }
  return faults;
}

}  // namespace

void expect_box_reads_whole(const std::string& display, unsigned long box, const std::vector<std::string>& lines) {
  std::vector<int> widths;
  for (const std::string& line : lines) widths.push_back(fixed_font_text_width(display, line));
  std::optional<Picture> screen, picture;
  std::vector<std::string> faults;
  // The box may repaint or still be moving, so each try starts from a fresh capture, and only the
  // faults of the last try fail the test.
  wait_until([&] {
    screen = capture_window(display, root_window(display));
    picture = screen ? inside_of(*screen, display, box) : std::nullopt;
    faults = picture ? unread(*picture, lines, widths) : std::vector<std::string>{"the box is not on the screen whole"};
    return faults.empty();
  }, 10s);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  if (screen) keep_picture(*screen, "screen");
  if (picture) keep_picture(*picture, "box");
}
