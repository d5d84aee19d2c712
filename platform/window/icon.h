// Orbelin's icon: a small chart of a day's spots, drawn from a few shapes on a 48 x 48 canvas.
// The window carries it (_NET_WM_ICON); the build writes it as SVG and PNG files for the
// desktop's menu (tools/make_icon.cpp), so all of them show the same picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int icon_canvas = 48;

// The icon as an SVG document, icon_canvas units square.
std::string icon_svg();

// The icon drawn `size` pixels square, row by row, each pixel 0xAARRGGBB (not premultiplied),
// edges smoothed; transparent around its rounded square.
std::vector<uint32_t> icon_pixels(int size);

// The sizes the window offers the window manager, which picks one to show.
inline const std::vector<int>& window_icon_sizes() {
  static const std::vector<int> sizes = {16, 32, 48, 64};
  return sizes;
}
