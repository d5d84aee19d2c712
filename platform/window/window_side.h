// What the window's thread knows of its window, shared by the files that make up that thread:
// start.cpp (start-up), drawing.cpp, input.cpp, following.cpp and full_screen.cpp. Touched on
// that thread only; the other threads reach it through run_state, the hand-over and wake_window.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/window/layout.h"
#include "winapi/user32.h"

// Xlib's own declaration; its header defines macros (None, Bool, Status) that others trip on.
typedef struct _XDisplay Display;

struct WindowSide {
  ClientSize client{0, 0};     // the client area as the window was last given it
  int32_t sized_for_mode = 0;  // the screen mode its normal size is for
  // The window as X knows it, on freeglut's own connection, so that what is set here keeps its
  // order with what freeglut sends.
  Display* x_display = nullptr;
  unsigned long x_window = 0;
  // The window as user32 knows it (FindWindowA, SetMenu), and the menu line it shows.
  HWND handle = nullptr;
  HMENU menu = nullptr;  // attached: the menu line shows
  std::vector<MenuBarItem> menu_items;
  bool menu_line_repaint_due = true;  // its items have changed since it was painted
  bool redraw_due = false;            // something beside the frame changed: the menu line
};
inline WindowSide window_side;

inline bool menu_line_shown() { return window_side.menu != nullptr; }
