// Writes Orbelin's icon into a hicolor icon theme tree for the install: the SVG and PNGs of the
// usual sizes, all drawn from the one description in platform/window/icon.cpp.
//   make_icon FOLDER   writes FOLDER/scalable/apps/orbelin.svg and FOLDER/NxN/apps/orbelin.png
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/window/icon.h"
#include "tools/png_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon FOLDER\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path theme = argv[1];
  const fs::path svg = theme / "scalable" / "apps" / "orbelin.svg";
  fs::create_directories(svg.parent_path());
  std::ofstream(svg, std::ios::binary) << icon_svg();
  for (const int size : {16, 24, 32, 48, 64, 128}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const fs::path png = theme / name / "apps" / "orbelin.png";
    fs::create_directories(png.parent_path());
    std::vector<uint8_t> rgba;
    for (const uint32_t argb : icon_pixels(size))
      for (const int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<uint8_t>(argb >> shift));
    if (!write_png_file(png.string(), size, size, rgba, 4)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", png.c_str());
      return 1;
    }
  }
  if (!fs::is_regular_file(svg)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", svg.c_str());
    return 1;
  }
  return 0;
}
