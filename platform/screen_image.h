// The screen image: 8-bit attributes per pixel, the palette, the text cells, and the painting of
// printed cells (text is painted lazily). The image's own functions only: the operations that
// change it are screen.h, text.h and draw.h; its hand-over to a presentation is screen_handover.h.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/texts_numbers.h"

constexpr int screen_width = 640;
constexpr int screen_height = 480;
constexpr int text_columns = 80;
constexpr int text_rows = 30;
constexpr int cell_width = 8;
constexpr int cell_height = 16;

constexpr int text_cells = text_columns * text_rows;

// The standard 16-colour table of a new screen, 0x00RRGGBB.
inline constexpr std::array<uint32_t, 16> standard_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

template <class T, size_t n>
constexpr std::array<T, n> filled_array(T value) {
  std::array<T, n> a{};
  for (auto& e : a) e = value;
  return a;
}

// Everything the screen operations keep. Only the plotter's thread (the thread that runs the
// screen operations) touches it; a presentation on another thread gets copies (screen_handover.h).
//
// Text is painted lazily: print_text sets a cell's byte and ink at once and marks the cell
// pending; its pixels are painted at the next flush, and only when they do not already show that
// byte in that ink. Drawing into a cell paints it first if pending, so the order of effects holds.
// The plotter's thread flushes before it sleeps or blocks and when the presentation asks;
// screen_state() gives the image flushed to whoever printed, so readers on that thread (tests)
// always see painted pixels.
struct ScreenState {
  int32_t mode = 0;                 // 0 until a screen mode is chosen (the window is then 640 x 400)
  std::array<uint8_t, screen_width * screen_height> pixels{};
  std::array<uint32_t, 16> palette = standard_palette;  // 0x00RRGGBB, 8 bits a component
  std::array<uint8_t, text_cells> cells = filled_array<uint8_t, text_cells>(' ');  // the byte last printed in each cell (shadow for tests)
  std::array<uint8_t, text_cells> cell_ink{};
  // What each cell's pixels show: byte | ink << 8 | paper << 12, or drawn_over once a drawing
  // operation has written into the cell since it was last painted.
  static constexpr uint32_t drawn_over = 0x10000;
  std::array<uint32_t, text_cells> painted = filled_array<uint32_t, text_cells>(' ');
  // Pending cells: bit (c - 1) % 64 of word (c - 1) / 64 of row r - 1; bit r - 1 of pending_rows
  // when the row may hold any.
  std::array<std::array<uint64_t, 2>, text_rows> pending{};
  uint32_t pending_rows = 0;
  int32_t cursor_row = 1, cursor_column = 1;
  bool wrap_pending = false;
  int32_t ink = 15, paper = 0;
  int32_t text_top = 1, text_bottom = 29;  // the rows that print_text scrolls (row 30 alone at the end prompt)
  uint64_t generation = 0;  // bumped whenever pixels, palette or mode change
  void reset();  // as at process start (as constructed): no mode chosen, blank image, standard palette
};

// The screen image, with the text cells that the calling thread printed painted first. For the
// plotter's thread (and tests on it) only.
ScreenState& screen_state();

// Reading the image (presentation, tests).
inline uint8_t screen_pixel(int x, int y) { return screen_state().pixels[y * screen_width + x]; }
Text screen_row_text(int row);  // the 80 cell bytes of a text row, 1-based

// ---- For the operations that change the image (the plotter never uses these) ----------------

constexpr int32_t illegal_function_call = 5;

// The screen image as it stands, pending text cells unpainted: for the operations themselves.
extern ScreenState the_screen_image;
inline ScreenState& screen_image() { return the_screen_image; }

inline void mark_screen_changed(ScreenState& s) { ++s.generation; }

// Drawing needs a graphics mode; before a mode is chosen the screen is text-only.
inline bool screen_is_text_only(const ScreenState& s) { return s.mode == 0; }

// Fills text rows first..last (1-based, whole width) with the paper colour and blanks their cells.
void clear_text_rows(ScreenState& s, int first, int last);

// What a cell's pixels show once it is painted with `byte` in `ink` on `paper`.
inline uint32_t cell_look(uint8_t byte, int32_t ink, int32_t paper) {
  return byte | static_cast<uint32_t>(ink & 15) << 8 | static_cast<uint32_t>(paper & 15) << 12;
}

// The calling thread leaves cells pending (the first since the last flush): only it may paint them.
void claim_pending_cells();
// Paints every pending cell whose pixels do not show its byte and ink yet.
void flush_pending_cells(ScreenState& s);
// The same when the calling thread printed them (elsewhere: nothing).
void paint_own_pending_cells();

// Paints the pending cells of text row `row` (0-based), columns first..last (0-based).
void paint_pending_cells(ScreenState& s, int row, int first, int last);

// Before a drawing operation writes pixels in x left..right, y top..bottom (on the screen): the
// pending cells there are painted first, and every cell there counts as drawn over, so that text
// printed into it later is painted whatever it shows.
inline void prepare_cells_for_drawing(ScreenState& s, int left, int top, int right, int bottom) {
  const int first = left / cell_width, last = right / cell_width;
  for (int row = top / cell_height; row <= bottom / cell_height; ++row) {
    if (s.pending_rows >> row & 1u) [[unlikely]]
      paint_pending_cells(s, row, first, last);
    auto* painted = &s.painted[static_cast<size_t>(row * text_columns)];
    std::fill(painted + first, painted + last + 1, ScreenState::drawn_over);
  }
}
inline void prepare_cell_for_drawing(ScreenState& s, int x, int y) {
  const int row = y / cell_height, column = x / cell_width;
  if (s.pending_rows >> row & 1u) [[unlikely]]
    paint_pending_cells(s, row, column, column);
  s.painted[static_cast<size_t>(row * text_columns + column)] = ScreenState::drawn_over;
}
