// The screen operations: mode, palette, ink, text cursor, clearing. The image they change, with
// its size, palette and text cells, is screen_image.h.
#pragma once
#include <cstdint>

#include "platform/screen_image.h"

void set_screen_mode(int32_t mode);
void clear_screen();
void set_palette_entry(int32_t attribute, int32_t colour);
void set_ink_colour(int32_t colour);
void locate_text_cursor(int32_t row, int32_t column);
