#include "x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <initializer_list>

#include "x_connection.h"

// Each key goes to the window itself as a sent press and release, whatever has the focus. xdotool
// would type into the focused window when that is the one, and send otherwise, deciding afresh
// for the release: a press typed, whose window then opens a box that takes the focus, got a sent
// release, and the server kept the key down, repeating it into whatever came next.
bool send_keys(const std::string& display, unsigned long window, const std::vector<std::string>& keys) {
  Display* x = x_connection(display);
  if (!x) return false;
  XWindowAttributes attributes{};
  bool sent = XGetWindowAttributes(x, static_cast<Window>(window), &attributes) != 0;
  for (size_t k = 0; sent && k < keys.size(); ++k) {
    // "ctrl+alt+Return": modifiers, then a key symbol by its X name.
    unsigned state = 0;
    std::string name = keys[k];
    for (size_t plus; (plus = name.find('+')) != std::string::npos && plus + 1 < name.size();) {
      const std::string modifier = name.substr(0, plus);
      name.erase(0, plus + 1);
      if (modifier == "ctrl" || modifier == "control") state |= ControlMask;
      else if (modifier == "alt") state |= Mod1Mask;
      else if (modifier == "shift") state |= ShiftMask;
      else if (modifier == "super") state |= Mod4Mask;
      else sent = false;
    }
    // The key and the modifiers that give the symbol (Y needs Shift, Break Ctrl on Pause's key).
    const KeySym symbol = XStringToKeysym(name.c_str());
    KeyCode code = 0;
    int first = 0, last = 0;
    XDisplayKeycodes(x, &first, &last);
    for (const unsigned level : {0u, unsigned{ShiftMask}, unsigned{ControlMask}, unsigned{Mod5Mask}}) {
      for (int c = first; symbol != NoSymbol && code == 0 && c <= last; ++c) {
        KeySym got = NoSymbol;
        unsigned consumed = 0;
        if (XkbLookupKeySym(x, static_cast<KeyCode>(c), level, &consumed, &got) && got == symbol) {
          code = static_cast<KeyCode>(c);
          state |= level;
        }
      }
      if (code != 0) break;
    }
    if (!sent || code == 0) {
      sent = false;
      break;
    }
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.display = x;
    key.window = static_cast<Window>(window);
    key.root = attributes.root;
    key.time = CurrentTime;
    key.x = key.y = key.x_root = key.y_root = 1;
    key.state = state;
    key.keycode = code;
    key.same_screen = True;
    key.type = KeyPress;
    sent = XSendEvent(x, static_cast<Window>(window), True, KeyPressMask, &event) != 0;
    key.type = KeyRelease;
    sent = sent && XSendEvent(x, static_cast<Window>(window), True, KeyReleaseMask, &event) != 0;
  }
  XSync(x, False);
  return sent;
}

bool move_pointer(const std::string& display, unsigned long window, int x, int y) {
  return run_tool(display, {"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                            std::to_string(y)})
      .has_value();
}

bool click(const std::string& display, unsigned long window, int x, int y, int button) {
  return move_pointer(display, window, x, y) && run_tool(display, {"xdotool", "click", std::to_string(button)});
}

bool press_button(const std::string& display, unsigned long window, int x, int y, int button) {
  return move_pointer(display, window, x, y) && run_tool(display, {"xdotool", "mousedown", std::to_string(button)});
}

bool release_button(const std::string& display, int button) {
  return run_tool(display, {"xdotool", "mouseup", std::to_string(button)}).has_value();
}

std::optional<int> end_at_prompt(const std::string& display, unsigned long window, Child& child) {
  press_until(display, window, "space", [&] { return child.wait_for_exit(500ms).has_value(); });
  return child.wait_for_exit(0ms);
}

namespace {
// A client message about the window, 32-bit data, sent as a pager sends one to the window manager
// (to the root window) or as the window manager sends one to the window itself.
bool send_client_message(const std::string& display, unsigned long window, const char* type,
                         std::initializer_list<long> data, bool to_window_manager) {
  Display* x = x_connection(display);
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(x, type, False);
  event.xclient.format = 32;
  std::copy(data.begin(), data.end(), event.xclient.data.l);
  const Status sent =
      to_window_manager
          ? XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event)
          : XSendEvent(x, static_cast<Window>(window), False, NoEventMask, &event);
  XSync(x, False);
  return sent != 0;
}
}  // namespace

bool ask_move_resize(const std::string& display, unsigned long window, int x, int y,
                     std::optional<WindowSize> size) {
  // The window's own gravity; x and y given, width and height when a size is; from a pager (2).
  constexpr long x_y = 1L << 8 | 1L << 9, width_height = 1L << 10 | 1L << 11, from_pager = 2L << 12;
  return send_client_message(display, window, "_NET_MOVERESIZE_WINDOW",
                             {x_y | (size ? width_height : 0) | from_pager, x, y, size ? size->width : 0,
                              size ? size->height : 0},
                             true);
}

bool press_close_button(const std::string& display, unsigned long window) {
  Display* x = x_connection(display);
  if (!x) return false;
  const auto delete_window = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  return send_client_message(display, window, "WM_PROTOCOLS", {delete_window, CurrentTime}, false);
}
