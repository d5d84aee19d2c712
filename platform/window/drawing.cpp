#include "platform/window/drawing.h"

// clang-format off
#include <GL/glew.h>
#include <GL/freeglut.h>
// clang-format on

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/screen.h"
#include "platform/window/following.h"
#include "platform/window/full_screen.h"
#include "platform/window/layout.h"
#include "platform/window/menu_line.h"
#include "platform/window/presentation.h"
#include "platform/window/window_side.h"

namespace {
GLuint frame_texture = 0;
Frame shown;
GLuint menu_texture = 0;
int menu_texture_width = 0;

void upload_frame() {
  glBindTexture(GL_TEXTURE_2D, frame_texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, screen_width, screen_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                  shown.pixels.data());
}

// 1:1, texel centres on pixel centres, GL_NEAREST: every pixel exactly as the texture holds it.
void draw_texture_at(GLuint texture, int x, int y, int width, int height) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  glTexCoord2i(0, 0);
  glVertex2i(x, y);
  glTexCoord2i(1, 0);
  glVertex2i(x + width, y);
  glTexCoord2i(1, 1);
  glVertex2i(x + width, y + height);
  glTexCoord2i(0, 1);
  glVertex2i(x, y + height);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

// The menu line across the whole client width, painted again only when it or the width changed.
void draw_menu_line() {
  WindowSide& side = window_side;
  const int width = side.client.width;
  if (width <= 0) return;
  if (side.menu_line_repaint_due || menu_texture_width != width) {
    const std::vector<uint32_t> pixels = paint_menu_line(side.menu_items, width);
    glBindTexture(GL_TEXTURE_2D, menu_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, menu_bar_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
    side.menu_line_repaint_due = false;
    menu_texture_width = width;
  }
  draw_texture_at(menu_texture, 0, 0, width, menu_bar_height);
}

// A texture bound for drawing 1:1: nearest texels, no wrapping, so every pixel shows as it is.
GLuint make_pixel_exact_texture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}
}  // namespace

void set_up_gl() {
  // GLEW is loaded once the window exists, as the platform has it, though no call here needs it.
  const GLenum glew = glewInit();
  if (glew != GLEW_OK) {
    // Presentation needs nothing beyond OpenGL 1.1, so the window goes on without the extensions.
    std::fprintf(stderr, "orbelin: GLEW: %s\n", reinterpret_cast<const char*>(glewGetErrorString(glew)));
  }
  glDisable(GL_DITHER);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  frame_texture = make_pixel_exact_texture();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, screen_width, screen_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               shown.pixels.data());
  menu_texture = make_pixel_exact_texture();
}

void draw_window() {
  follow_platform();
  window_side.redraw_due = false;
  if (take_new_frame(shown)) upload_frame();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (shown.mode != 0) {
    const PicturePlace at = place_picture(window_side.client, shown.mode, menu_line_shown());
    draw_texture_at(frame_texture, at.x, at.y, screen_width, screen_height);
  }
  if (menu_line_shown()) draw_menu_line();
  glutSwapBuffers();
}

void reshape_window(int width, int height) {
  window_side.client = {width, height};
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, width, height, 0.0, -1.0, 1.0);  // y downwards, as the screen image counts it
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  window_resized();  // a change of full screen has shown: a later wish may follow now
}
