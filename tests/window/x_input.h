// What a user and a window manager do to a window: keys sent to it, the pointer and its buttons
// (through xdotool, as a user moves them), the close button, and a pager's request to move it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "processes.h"
#include "x_windows.h"

// Each key ("a", "Return", "ctrl+alt+Return": modifiers, then a key symbol by its X name) goes
// to the window as a sent press and release, whatever has the focus; false when one could not.
bool send_keys(const std::string& display, unsigned long window, const std::vector<std::string>& keys);

// Presses a key in a window again until `done` tells that it has had its effect (waiting a little
// each time): a box may take keys only a moment after it shows, and the end prompt drops the keys
// typed before it waits for one, whatever the window shows by then.
template <typename Done>
bool press_until(const std::string& display, unsigned long window, const char* key, Done done) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    send_keys(display, window, {key});  // fails once the window has gone, which is the point
    if (done()) return true;
  }
  return false;
}
// A key at the end prompt until the process ends; its exit code (none if it did not end).
std::optional<int> end_at_prompt(const std::string& display, unsigned long window, Child& child);

// The pointer, as a user moves it, in the window's own coordinates; the left button is 1.
bool move_pointer(const std::string& display, unsigned long window, int x, int y);
bool click(const std::string& display, unsigned long window, int x, int y, int button = 1);
bool press_button(const std::string& display, unsigned long window, int x, int y, int button = 1);
bool release_button(const std::string& display, int button = 1);

// Asks the window manager to move the window (its frame's top left to x, y) and, when a size is
// given, to resize it, as a pager does: _NET_MOVERESIZE_WINDOW.
bool ask_move_resize(const std::string& display, unsigned long window, int x, int y,
                     std::optional<WindowSize> size);

// The window's close button, as a window manager presses it: WM_PROTOCOLS / WM_DELETE_WINDOW.
bool press_close_button(const std::string& display, unsigned long window);
