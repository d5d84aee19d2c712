#include "platform/window/icon.h"

#include <algorithm>
#include <cstdio>

namespace {

// A shape of the icon, painted in order over the ones before it. Coordinates in canvas units.
struct Shape {
  enum Kind { box, disc } kind;
  double x0, y0, x1, y1;  // box: its corners; disc: its centre (x0, y0) and radius (x1)
  double corner;          // box: the radius of its rounded corners
  uint32_t rgb;
};

Shape box(double x0, double y0, double x1, double y1, uint32_t rgb, double corner = 0) {
  return {Shape::box, x0, y0, x1, y1, corner, rgb};
}
Shape disc(double x, double y, double radius, uint32_t rgb) { return {Shape::disc, x, y, radius, 0, 0, rgb}; }

// Orbelin's own colours: its cream paper, the frames' dark grey, the grid's light grey, and the
// first, second, fourth, fifth and sixth tracked calls' colours.
constexpr uint32_t cream = 0xFFFBCF, frame_grey = 0x555555, grid_grey = 0xAAAAAA, white = 0xFFFFFF, black = 0x000000;
constexpr uint32_t green = 0x00AA00, light_red = 0xFF5555, light_magenta = 0xFF55FF, blue = 0x0000AA, red = 0xAA0000;

uint32_t darker(uint32_t rgb) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) out |= ((rgb >> shift & 0xFF) * 11 / 20) << shift;
  return out;
}

// The picture: a cream tile; a white chart with two grid lines and the hour ruler's ticks; a
// day's spots rising and falling as black points, five of them tracked calls' dots; and a
// legend line of three dots with their calls.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = [] {
    std::vector<Shape> s = {
        box(1, 1, 47, 47, frame_grey, 7),
        box(2.5, 2.5, 45.5, 45.5, cream, 5.5),
        box(7, 6, 43, 37, frame_grey),
        box(8, 7, 42, 36, white),
        box(8, 16.5, 42, 17.5, grid_grey),
        box(8, 26.5, 42, 27.5, grid_grey),
    };
    for (const double x : {8.0, 16.5, 25.0, 33.5, 42.0}) s.push_back(box(x - 0.5, 37, x + 0.5, 40, frame_grey));
    const double points[][2] = {{11, 33}, {13, 30}, {15, 32}, {16, 25}, {18, 28}, {19, 23}, {21, 26}, {23, 22},
                                {24, 17}, {26, 20}, {28, 17}, {29, 23}, {30, 15}, {32, 18}, {34, 25}, {35, 19},
                                {36, 23}, {37, 32}, {39, 25}, {40, 33}};
    for (const auto& p : points) s.push_back(disc(p[0], p[1], 0.8, black));
    const struct {
      double x, y;
      uint32_t rgb;
    } dots[] = {{14, 27, green}, {21, 19, light_red}, {27, 12.5, blue}, {33, 21.5, light_magenta}, {38, 28, red}};
    for (const auto& d : dots) {
      s.push_back(disc(d.x, d.y, 3.3, darker(d.rgb)));
      s.push_back(disc(d.x, d.y, 2.4, d.rgb));
    }
    for (const auto& [x, rgb] : {std::pair{11.0, green}, std::pair{22.0, light_red}, std::pair{33.0, blue}}) {
      s.push_back(disc(x, 42.5, 1.6, rgb));
      s.push_back(box(x + 2.5, 42, x + 8, 43, black));
    }
    return s;
  }();
  return all;
}

bool covers(const Shape& shape, double x, double y) {
  if (shape.kind == Shape::disc) {
    const double dx = x - shape.x0, dy = y - shape.y0;
    return dx * dx + dy * dy <= shape.x1 * shape.x1;
  }
  if (x < shape.x0 || x > shape.x1 || y < shape.y0 || y > shape.y1) return false;
  // In a corner's square, only within the corner's circle.
  const double r = shape.corner;
  const double cx = std::clamp(x, shape.x0 + r, shape.x1 - r), cy = std::clamp(y, shape.y0 + r, shape.y1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string colour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb);
  return text;
}

}  // namespace

std::string icon_svg() {
  const std::string side = number(icon_canvas);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side +
                    "\">\n<title>Orbelin</title>\n";
  for (const Shape& s : shapes()) {
    if (s.kind == Shape::disc) {
      svg += "<circle cx=\"" + number(s.x0) + "\" cy=\"" + number(s.y0) + "\" r=\"" + number(s.x1) + "\"";
    } else {
      svg += "<rect x=\"" + number(s.x0) + "\" y=\"" + number(s.y0) + "\" width=\"" + number(s.x1 - s.x0) +
             "\" height=\"" + number(s.y1 - s.y0) + "\"";
      if (s.corner > 0) svg += " rx=\"" + number(s.corner) + "\"";
    }
    svg += " fill=\"" + colour(s.rgb) + "\"/>\n";
  }
  return svg + "</svg>\n";
}

std::vector<uint32_t> icon_pixels(int size) {
  constexpr int samples = 4;  // a side of each pixel's grid of samples
  const std::vector<Shape>& all = shapes();
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  const double unit = static_cast<double>(icon_canvas) / size;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      uint32_t sum[3] = {0, 0, 0}, covered = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const double x = (px + (sx + 0.5) / samples) * unit, y = (py + (sy + 0.5) / samples) * unit;
          const auto top = std::find_if(all.rbegin(), all.rend(), [&](const Shape& s) { return covers(s, x, y); });
          if (top == all.rend()) continue;
          ++covered;
          for (int c = 0; c < 3; ++c) sum[c] += top->rgb >> (16 - 8 * c) & 0xFF;
        }
      }
      if (covered == 0) continue;
      uint32_t argb = (covered * 255 + samples * samples / 2) / (samples * samples) << 24;
      for (int c = 0; c < 3; ++c) argb |= (sum[c] + covered / 2) / covered << (16 - 8 * c);
      pixels[static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)] = argb;
    }
  }
  return pixels;
}
