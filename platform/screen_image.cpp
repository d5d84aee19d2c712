// The screen image: its state, clearing rows, and painting the printed cells' glyphs.
#include "platform/screen_image.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstring>

#include "platform/glyphs.h"

// Constant-initialised: ready before any code runs, and reached without a guard.
constinit ScreenState the_screen_image;

namespace {

// For each glyph byte, the 8 pixels of its row as a mask of 0xFF bytes (leftmost pixel first in
// memory), so a pixel row of a cell is two ANDs and an OR, written as one 8-byte store.
struct RowMasks {
  std::array<uint64_t, 256> mask{};
  constexpr RowMasks() {
    for (unsigned byte = 0; byte < 256; ++byte)
      for (unsigned bit = 0; bit < 8; ++bit)
        if (byte & (0x80u >> bit)) mask[byte] |= uint64_t{0xFF} << (8 * bit);
  }
};
constexpr RowMasks row_masks;
static_assert(std::endian::native == std::endian::little, "the row masks put the leftmost pixel in the lowest byte");

// Paints a cell's pixels from its byte and ink: glyph pixels in the ink, the rest in the paper.
void paint_cell(ScreenState& s, size_t cell, uint32_t look) {
  constexpr uint64_t every_byte = 0x0101010101010101;
  const uint64_t ink = every_byte * (look >> 8 & 15);
  const uint64_t paper = every_byte * (look >> 12 & 15);
  const auto& glyph = glyph_rows[look & 0xFF];
  const size_t row = cell / text_columns, column = cell % text_columns;
  uint8_t* out = &s.pixels[row * cell_height * screen_width + column * cell_width];
  for (int y = 0; y < cell_height; ++y, out += screen_width) {
    const uint64_t mask = row_masks.mask[glyph[static_cast<size_t>(y)]];
    const uint64_t pixels = (ink & mask) | (paper & ~mask);
    std::memcpy(out, &pixels, sizeof pixels);
  }
  s.painted[cell] = look;
}

// A pending cell is painted only when its pixels do not show its byte and ink already. True
// when it painted.
bool paint_if_changed(ScreenState& s, size_t cell) {
  const uint32_t look = cell_look(s.cells[cell], s.cell_ink[cell], s.paper);
  if (s.painted[cell] == look) return false;
  paint_cell(s, cell, look);
  return true;
}

// The thread that left cells pending: only it may paint them (the presentation only reads).
thread_local const char this_thread = 0;
std::atomic<const void*> pending_owner{nullptr};

}  // namespace

ScreenState& screen_state() {
  paint_own_pending_cells();
  return screen_image();
}

void ScreenState::reset() {
  mode = 0;
  pixels.fill(0);
  palette = standard_palette;
  cells.fill(' ');
  cell_ink.fill(0);
  painted.fill(cell_look(' ', 0, 0));
  for (auto& row : pending) row = {};
  pending_rows = 0;
  cursor_row = cursor_column = 1;
  wrap_pending = false;
  ink = 15;
  paper = 0;
  text_top = 1;
  text_bottom = text_rows - 1;
  mark_screen_changed(*this);
}

void clear_text_rows(ScreenState& s, int first, int last) {
  const auto paper = static_cast<uint8_t>(s.paper & 15);
  const auto rows = static_cast<size_t>(last - first + 1);
  std::memset(&s.pixels[static_cast<size_t>((first - 1) * cell_height * screen_width)], paper,
              rows * cell_height * screen_width);
  const auto cell = static_cast<size_t>((first - 1) * text_columns);
  std::memset(&s.cells[cell], ' ', rows * text_columns);
  std::memset(&s.cell_ink[cell], paper, rows * text_columns);
  // Whatever was pending there is gone under the paper.
  std::fill_n(&s.painted[cell], rows * text_columns, cell_look(' ', paper, paper));
  for (int row = first - 1; row < last; ++row) {
    s.pending[static_cast<size_t>(row)] = {};
    s.pending_rows &= ~(1u << row);
  }
  mark_screen_changed(s);
}

Text screen_row_text(int row) {
  const ScreenState& s = screen_image();
  const auto first = s.cells.begin() + (row - 1) * text_columns;
  return Text(first, first + text_columns);
}

void claim_pending_cells() { pending_owner.store(&this_thread, std::memory_order_relaxed); }

void flush_pending_cells(ScreenState& s) {
  bool painted_any = false;
  for (uint32_t rows = s.pending_rows; rows != 0; rows &= rows - 1) {
    const int row = std::countr_zero(rows);
    auto& words = s.pending[static_cast<size_t>(row)];
    for (size_t word = 0; word < words.size(); ++word) {
      for (uint64_t bits = words[word]; bits != 0; bits &= bits - 1)
        painted_any |= paint_if_changed(s, static_cast<size_t>(row * text_columns) + word * 64 +
                                               static_cast<size_t>(std::countr_zero(bits)));
      words[word] = 0;
    }
  }
  s.pending_rows = 0;
  pending_owner.store(nullptr, std::memory_order_relaxed);
  if (painted_any) mark_screen_changed(s);
}

void paint_pending_cells(ScreenState& s, int row, int first, int last) {
  auto& words = s.pending[static_cast<size_t>(row)];
  for (int column = first; column <= last; ++column) {
    uint64_t& word = words[static_cast<size_t>(column / 64)];
    const uint64_t bit = uint64_t{1} << (column % 64);
    if (!(word & bit)) continue;
    word &= ~bit;
    paint_if_changed(s, static_cast<size_t>(row * text_columns + column));
  }
}

void paint_own_pending_cells() {
  if (pending_owner.load(std::memory_order_relaxed) == &this_thread) flush_pending_cells(screen_image());
}
