// Text output in the cells of the screen image.
#pragma once
#include <cstdint>

#include "platform/texts_numbers.h"

void print_text(const Text& text, int32_t new_line = 0);

// For the end prompt: row 30 becomes the only row of the text area, and a new line there fills
// it with the paper colour; the cursor stands in row 30, column 1.
void make_row_30_the_text_area();
