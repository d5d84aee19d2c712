/*
 * Answers the tests' questions about windows on an X display. Searches by name run xdotool through
 * run_tool and are retried under wait_until, while attributes, coordinates, properties, focus and
 * stacking are asked through the Display that x_connection gives for the display name. When that
 * Display cannot be had, those queries give 0, an empty value, nothing or false, and window_gone
 * keeps waiting.
 */
#include "x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

#include "x_connection.h"

std::optional<unsigned long> find_window(const std::string& display, const std::string& name_regex, Bound bound) {
  // Looked for again and again rather than with xdotool's --sync: a window that goes while
  // xdotool walks the tree (a window manager's start, a box closing) fails that search.
  std::optional<unsigned long> window;
  wait_until(
      [&] {
        const auto found = run_tool(display, {"xdotool", "search", "--onlyvisible", "--name", name_regex});
        // xdotool prints one id per line and std::stoul stops at the first newline, so with
        // several matches the first listed one is taken; a failed or empty search leaves window
        // unset and the loop asks again.
        if (found && !found->empty()) window = std::stoul(*found);
        return window.has_value();
      },
      bound);
  return window;
}

bool window_exists(const std::string& display, const std::string& name_regex) {
  // Rests only on the tool succeeding, not on its output being non-empty as find_window does, and
  // asks once without waiting.
  return run_tool(display, {"xdotool", "search", "--onlyvisible", "--name", name_regex}).has_value();
}

std::string window_name(const std::string& display, unsigned long window) {
  auto name = run_tool(display, {"xdotool", "getwindowname", std::to_string(window)});
  if (!name) return "";
  // Drops the newline the tool ends its output with; a failed call gives an empty name.
  if (!name->empty() && name->back() == '\n') name->pop_back();
  return *name;
}

namespace {
// Whether the window is shown; nothing when the display cannot be reached.
std::optional<bool> shown(const std::string& display, unsigned long window) {
  Display* x = x_connection(display);
  if (!x) return std::nullopt;
  XWindowAttributes attributes{};
  // IsViewable holds only when the window and every ancestor are mapped; a zero status from
  // XGetWindowAttributes also counts as not shown.
  return XGetWindowAttributes(x, static_cast<Window>(window), &attributes) && attributes.map_state == IsViewable;
}

// A property's 32-bit items (Xlib hands them over as longs), empty when it is not there.
std::vector<long> items_of(Display* x, Window window, const char* name, Atom type) {
  Atom got = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1L << 20, False, type, &got, &format, &count,
                         &after, &data) == Success &&
      data && format == 32) {
    // Format 32 data arrive as C longs, eight bytes each on a 64-bit system, so they are read as
    // long and not as 32-bit words.
    const auto* longs = reinterpret_cast<const long*>(data);
    items.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return items;
}

// The root's property of WINDOW values, empty when it is not there.
std::vector<Window> root_windows_property(Display* x, const char* name) {
  const std::vector<long> items = items_of(x, DefaultRootWindow(x), name, XA_WINDOW);
  return {items.begin(), items.end()};
}
}  // namespace

bool window_viewable(const std::string& display, unsigned long window) { return shown(display, window).value_or(false); }

bool window_gone(const std::string& display, unsigned long window, Bound bound) {
  // An unreachable display counts as still shown, so the wait runs on to the bound instead of
  // reporting the window gone.
  return wait_until([&] { return !shown(display, window).value_or(true); }, bound);
}

bool window_manager_running(const std::string& display) {
  Display* x = x_connection(display);
  if (!x) return false;
  const std::vector<Window> check = root_windows_property(x, "_NET_SUPPORTING_WM_CHECK");
  XWindowAttributes attributes{};
  // The listed check window must still exist, so a property naming a destroyed window does not
  // count.
  return !check.empty() && XGetWindowAttributes(x, check[0], &attributes);
}

bool stacked_above(const std::string& display, unsigned long upper, unsigned long lower) {
  Display* x = x_connection(display);
  if (!x) return false;
  // Both this list and XQueryTree's children run bottom to top, so a later index means higher.
  std::vector<Window> bottom_to_top = root_windows_property(x, "_NET_CLIENT_LIST_STACKING");
  if (bottom_to_top.empty()) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) && children) {
      bottom_to_top.assign(children, children + count);
      XFree(children);
    }
  }
  const auto upper_at = std::find(bottom_to_top.begin(), bottom_to_top.end(), upper);
  const auto lower_at = std::find(bottom_to_top.begin(), bottom_to_top.end(), lower);
  // Example: with {A, B, C}, stacked_above(C, A) is true and stacked_above(A, C) false; a window
  // missing from the list makes it false.
  return upper_at != bottom_to_top.end() && lower_at != bottom_to_top.end() && upper_at > lower_at;
}

unsigned long focused_window(const std::string& display) {
  Display* x = x_connection(display);
  if (!x) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(x, &focus, &revert);
  return focus;
}

unsigned long root_window(const std::string& display) {
  Display* x = x_connection(display);
  return x ? DefaultRootWindow(x) : 0;
}

int fixed_font_text_width(const std::string& display, const std::string& text) {
  Display* x = x_connection(display);
  if (!x) return 0;
  int width = 0;
  // Loaded and freed on each call; the width is 0 when the server has no font of that name.
  if (XFontStruct* font = XLoadQueryFont(x, "fixed")) {
    width = XTextWidth(font, text.data(), static_cast<int>(text.size()));
    XFreeFont(x, font);
  }
  return width;
}

WindowSize window_size(const std::string& display, unsigned long window) {
  Display* x = x_connection(display);
  if (!x) return {};
  XWindowAttributes attributes{};
  WindowSize size;
  // The inside size, without the border; 0 by 0 when the attributes cannot be read.
  if (XGetWindowAttributes(x, static_cast<Window>(window), &attributes)) size = {attributes.width, attributes.height};
  return size;
}

std::optional<Rect> window_rect_within(const std::string& display, unsigned long window, unsigned long within) {
  Display* x = x_connection(display);
  if (!x) return std::nullopt;
  XWindowAttributes attributes{};
  int at_x = 0, at_y = 0;
  Window child = 0;
  if (!XGetWindowAttributes(x, static_cast<Window>(window), &attributes) ||
      !XTranslateCoordinates(x, static_cast<Window>(window), static_cast<Window>(within), 0, 0, &at_x, &at_y, &child))
    return std::nullopt;
  // XTranslateCoordinates gives the inside corner, so the border is taken off the position and
  // added on both sides: border 1 at (10, 20) with 100 by 50 inside gives {9, 19, 102, 52}.
  const int border = attributes.border_width;
  return Rect{at_x - border, at_y - border, attributes.width + 2 * border, attributes.height + 2 * border};
}

bool centred_over(const std::string& display, unsigned long box, unsigned long window, int slack) {
  const unsigned long root = root_window(display);
  const auto box_at = window_rect_within(display, box, root), window_at = window_rect_within(display, window, root);
  // Each axis is checked on its own with integer halves: a box at x 100 that is 51 wide has its
  // centre at 125.
  return box_at && window_at &&
         std::abs(box_at->x + box_at->width / 2 - (window_at->x + window_at->width / 2)) <= slack &&
         std::abs(box_at->y + box_at->height / 2 - (window_at->y + window_at->height / 2)) <= slack;
}

bool size_becomes(const std::string& display, unsigned long window, int width, int height, Bound bound) {
  const auto is = [&](WindowSize size) { return size.width == width && size.height == height; };
  // The wait's own result is dropped; checking the returned last size again tells a reached size
  // from a bound that passed.
  return is(window_size_once(display, window, is, bound));
}

ScreenPoint window_position(const std::string& display, unsigned long window) {
  Display* x = x_connection(display);
  if (!x) return {};
  ScreenPoint point;
  Window child = 0;
  // Its result is not checked: on failure the point stays at 0, 0.
  XTranslateCoordinates(x, static_cast<Window>(window), DefaultRootWindow(x), 0, 0, &point.x, &point.y, &child);
  return point;
}

std::optional<WindowProperty> window_property(const std::string& display, unsigned long window,
                                              const std::string& name) {
  Display* x = x_connection(display);
  if (!x) return std::nullopt;
  std::optional<WindowProperty> property;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(x, name.c_str(), False);
  // The length is in 32-bit units, so up to 64 MiB; a type of None means the window has no such
  // property, and formats other than 8 give nothing.
  if (XGetWindowProperty(x, static_cast<Window>(window), atom, 0, 1L << 24, False, AnyPropertyType, &type, &format,
                         &items, &left, &data) == Success &&
      type != 0 && format == 8) {
    char* type_name = XGetAtomName(x, type);
    // For format 8 the item count is the byte count, and the string is built with that length, so
    // zero bytes inside are kept.
    property = WindowProperty{type_name, std::string(reinterpret_cast<const char*>(data), items)};
    XFree(type_name);
  }
  if (data) XFree(data);
  return property;
}

std::vector<long> window_cardinals(const std::string& display, unsigned long window, const std::string& name) {
  Display* x = x_connection(display);
  if (!x) return {};
  std::vector<long> items = items_of(x, static_cast<Window>(window), name.c_str(), XA_CARDINAL);
  // Example: a stored 0xFFFFFFFF read back as -1 becomes 4294967295.
  for (long& item : items) item &= 0xFFFFFFFFL;  // sign-extended by Xlib
  return items;
}
