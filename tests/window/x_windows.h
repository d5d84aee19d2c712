// What the X server says about windows, as a window manager or a user sees them: found by name,
// shown or gone, their sizes, places, properties, the focus and the stacking. Through the test's
// own connection (x_connection.h), or xdotool where it searches by name.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "processes.h"

// The first visible window whose name matches the regular expression, waiting for it.
std::optional<unsigned long> find_window(const std::string& display, const std::string& name_regex, Bound bound = 20s);
bool window_exists(const std::string& display, const std::string& name_regex);
std::string window_name(const std::string& display, unsigned long window);
// Whether the window is shown (mapped, its parents too).
bool window_viewable(const std::string& display, unsigned long window);
// Waits until the window is no longer shown (unmapped or destroyed); false at the bound.
bool window_gone(const std::string& display, unsigned long window, Bound bound = 20s);

// A window manager has taken the screen: its check window is named on the root window.
bool window_manager_running(const std::string& display);
// Whether `upper` is stacked above `lower`: in the window manager's stacking list when one runs
// (_NET_CLIENT_LIST_STACKING), else in the order of the root window's children.
bool stacked_above(const std::string& display, unsigned long upper, unsigned long lower);
unsigned long focused_window(const std::string& display);
unsigned long root_window(const std::string& display);
// How wide a text is in the X server's built-in "fixed" font.
int fixed_font_text_width(const std::string& display, const std::string& text);

struct WindowSize {
  int width = 0;
  int height = 0;
};
WindowSize window_size(const std::string& display, unsigned long window);
// A window's outer rectangle (its border included) in the coordinates of another window.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};
std::optional<Rect> window_rect_within(const std::string& display, unsigned long window, unsigned long within);
// Whether the box's centre is within `slack` pixels of the window's centre, on the screen; a box
// follows its owner to a new centre when the owner takes its size late.
bool centred_over(const std::string& display, unsigned long box, unsigned long window, int slack);
// The window's size once `reached` holds for it, or the last size seen at the bound.
template <class Reached>
WindowSize window_size_once(const std::string& display, unsigned long window, Reached reached, Bound bound = 20s) {
  WindowSize size;
  wait_until([&] { return reached(size = window_size(display, window)); }, bound);
  return size;
}
// Whether the window comes to have that size within the bound.
bool size_becomes(const std::string& display, unsigned long window, int width, int height, Bound bound = 20s);

// Where the window's top-left pixel stands on the screen.
struct ScreenPoint {
  int x = 0;
  int y = 0;
};
ScreenPoint window_position(const std::string& display, unsigned long window);

// A property of a window: the name of its type and its bytes (8-bit properties); nothing when
// the window has none.
struct WindowProperty {
  std::string type;
  std::string bytes;
  bool operator==(const WindowProperty&) const = default;
};
std::optional<WindowProperty> window_property(const std::string& display, unsigned long window,
                                              const std::string& name);
// A CARDINAL list property of a window, each item a 32-bit value; empty when the window has none.
std::vector<long> window_cardinals(const std::string& display, unsigned long window, const std::string& name);
