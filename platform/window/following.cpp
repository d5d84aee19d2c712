#include "platform/window/following.h"

#include <GL/freeglut.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/run_state.h"
#include "platform/screen_handover.h"
#include "platform/title.h"
#include "platform/window/desktop_properties.h"
#include "platform/window/ending.h"
#include "platform/window/full_screen.h"
#include "platform/window/presentation.h"
#include "platform/window/wake.h"
#include "platform/window/window_side.h"

namespace {
// The window's thread sleeps until woken (a new frame, a title, the menu line, a command, an
// ending); this slow tick is only a safety net. While the process ends it looks every few
// milliseconds.
constexpr int safety_tick_ms = 5000;
constexpr int ending_tick_ms = 5;

std::atomic<bool> command_running{false};

uint64_t title_generation = 0;
uint64_t menu_generation = ~uint64_t{0};
bool ending_tick_armed = false;

void follow_title() {
  const uint64_t generation = window_title_generation();
  if (generation == title_generation) return;
  title_generation = generation;
  const Text title = current_window_title();
  WindowSide& side = window_side;
  if (side.x_window) set_window_titles(side.x_display, side.x_window, title);  // cut to what X takes
}

// The size for the mode and the menu line: the window manager learns it at once as the size and
// the smallest one; the window takes it now, or when full screen is left (full_screen.cpp).
void follow_normal_size() {
  const WindowSide& side = window_side;
  const ClientSize size = client_size_for_mode(side.sized_for_mode, menu_line_shown());
  if (side.x_window) set_size_hints(side.x_display, side.x_window, size);
  if (full_screen_asked()) return;
  glutReshapeWindow(size.width, size.height);
}

bool same_items(const std::vector<MenuBarItem>& a, const std::vector<MenuBarItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].text != b[i].text || a[i].highlighted != b[i].highlighted) return false;
  }
  return true;
}

void follow_screen_mode() {
  const int32_t mode = handed_over_mode();
  if (mode == window_side.sized_for_mode) return;
  window_side.sized_for_mode = mode;
  follow_normal_size();
}

// A running command leaves full screen; it comes back afterwards if still wanted.
void follow_command() { show_command_running(command_running.load(std::memory_order_acquire)); }

void on_ending_tick(int) {
  if (const auto code = exit_code_due()) finish_process(*code);
  glutTimerFunc(ending_tick_ms, on_ending_tick, 0);
}
}  // namespace

// A running command leaves full screen and holds the picture; both come back afterwards.
void on_command_starting() {
  hold_presentation(true);
  command_running.store(true, std::memory_order_release);
  wake_window();
}

void on_command_finished() {
  command_running.store(false, std::memory_order_release);
  hold_presentation(false);
  wake_window();
}

Text start_following() {
  title_generation = window_title_generation();
  menu_generation = user32_generation() - 1;  // follow_menu looks at least once
  return current_window_title();
}

// A menu attached to the window (SetMenu on the plotter's thread), its items and their
// highlights. The line's appearing grows the window by its height; the picture stays 1:1.
void follow_menu() {
  const uint64_t generation = user32_generation();
  if (generation == menu_generation) return;
  menu_generation = generation;
  WindowSide& side = window_side;
  const bool was_shown = menu_line_shown();
  side.menu = GetMenu(side.handle);
  std::vector<MenuBarItem> items = menu_bar_items(side.handle);
  if (!same_items(items, side.menu_items)) {
    side.menu_items = std::move(items);
    side.menu_line_repaint_due = true;
    side.redraw_due = true;
  }
  if (menu_line_shown() == was_shown) return;
  side.redraw_due = true;
  follow_normal_size();
}

// Everything the other threads may have changed, taken over on the window's thread.
void follow_platform() {
  if (const auto code = exit_code_due()) finish_process(*code);
  if (exit_requested() && !ending_tick_armed) {
    ending_tick_armed = true;
    glutTimerFunc(ending_tick_ms, on_ending_tick, 0);
  }
  follow_title();
  follow_menu();
  follow_command();
  follow_screen_mode();
}

void start_safety_tick() {
  glutTimerFunc(
      safety_tick_ms,
      [](int) {
        follow_platform();
        if (new_frame_waiting() || window_side.redraw_due) glutPostRedisplay();
        start_safety_tick();
      },
      0);
}
