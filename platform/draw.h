// Drawing into the screen image: line, box and filled box, circle, pixel.
#pragma once
#include <cstdint>

void draw_line(float x1, float y1, float x2, float y2, int32_t colour, int32_t form);  // form 0 line, 1 box, 2 filled box
void draw_circle(double x, double y, double radius, int32_t colour);
void set_pixel(float x, float y, int32_t colour);
