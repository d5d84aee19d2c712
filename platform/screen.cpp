// The screen operations: mode, palette, ink, cursor placement and clearing.
#include "platform/screen.h"

#include "platform/run_state.h"
#include "platform/screen_handover.h"

void set_screen_mode(int32_t mode) {
  // Every operation does nothing while an error is pending, so the first error of a part stays the
  // one reported.
  if (error_pending()) return;
  // Modes 3 to 6 and above 13 record error 5; negative modes, 0 to 2, 7 to 11 and 13 pass on
  // unchanged.
  if ((mode >= 3 && mode <= 6) || mode > 13) {
    record_error(illegal_function_call);
    return;
  }
  if (mode != 12) return;  // the other modes are accepted and change nothing here
  ScreenState& s = screen_image();
  s.mode = 12;
  s.palette = standard_palette;
  s.ink = 15;
  s.paper = 0;
  s.text_top = 1;
  // Rows 1 to 29 scroll; row 30 stays outside the text area.
  s.text_bottom = text_rows - 1;
  clear_text_rows(s, 1, text_rows);
  s.cursor_row = s.cursor_column = 1;
  s.wrap_pending = false;
  obey_picture_request(s);
}

void clear_screen() {
  if (error_pending()) return;
  ScreenState& s = screen_image();
  clear_text_rows(s, 1, text_rows);
  s.cursor_row = s.text_top;
  s.cursor_column = 1;
  s.wrap_pending = false;
  obey_picture_request(s);
}

void set_palette_entry(int32_t attribute, int32_t colour) {
  if (error_pending()) return;
  const auto bits = static_cast<uint32_t>(colour);
  const uint32_t entry = static_cast<uint32_t>(attribute) & 0xFF;
  // Attribute 259 keeps its low byte, entry 3; each colour byte must be 0 to 63, the top byte 0.
  if (entry > 15 || (bits & 0xFFC0C0C0u) != 0) {
    record_error(illegal_function_call);
    return;
  }
  // 6-bit parts to 8 bits: 4c + c / 16, so 0 stays 0 and 63 becomes 255.
  const auto widen = [](uint32_t c) { return 4 * c + c / 16; };
  const uint32_t red = widen(bits & 0x3F), green = widen((bits >> 8) & 0x3F), blue = widen((bits >> 16) & 0x3F);
  ScreenState& s = screen_image();
  // The colour's low byte is red: colour 63 widens to red 255, stored as 0xFF0000.
  s.palette[entry] = red << 16 | green << 8 | blue;
  mark_screen_changed(s);
  obey_picture_request(s);
}

void set_ink_colour(int32_t colour) {
  if (error_pending()) return;
  if (colour < 0 || colour > 15) {
    record_error(illegal_function_call);
    return;
  }
  // No generation bump: pixels are unchanged, and the ink only colours later prints.
  screen_image().ink = colour;
}

void locate_text_cursor(int32_t row, int32_t column) {
  if (error_pending()) return;
  if (row < 1 || row > text_rows || column < 1 || column > text_columns) {
    record_error(illegal_function_call);
    return;
  }
  ScreenState& s = screen_image();
  s.cursor_row = row;
  s.cursor_column = column;
  // A wrap left by the last print is dropped, so the next byte lands at this cell.
  s.wrap_pending = false;
}
