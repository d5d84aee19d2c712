#include "platform/window/full_screen.h"

#include <GL/freeglut.h>

#include <cstdint>
#include <optional>

#include "platform/window/layout.h"
#include "platform/window/window_side.h"

namespace {
// While a change of full screen is on its way, the window's thread looks four times a second.
constexpr int settling_tick_ms = 250;

struct FullScreen {
  bool wanted = false;          // Alt+Enter's choice
  bool asked = false;           // what freeglut was last asked for
  bool change_pending = false;  // asked, not yet made
  ClientSize size_before{0, 0};
  std::optional<ClientSize> size_asked;  // with leaving full screen, not yet shown
  uint64_t reshapes = 0;                 // sizes the window has been given
  uint64_t reshapes_at_change = 0;
  bool command_shown_running = false;
  bool settling_tick_armed = false;
};
FullScreen full_screen;

bool same_size(ClientSize a, ClientSize b) { return a.width == b.width && a.height == b.height; }

// Whether the change of full screen asked last has reached the window: freeglut has made it and
// the window has its new size (the size it had already, or a size given since).
bool change_made() {
  const ClientSize client = window_side.client;
  if ((glutGet(GLUT_FULL_SCREEN) != 0) != full_screen.asked) return false;
  if (full_screen.size_asked) return same_size(client, *full_screen.size_asked);
  const ClientSize expected = full_screen.asked
                                  ? ClientSize{glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT)}
                                  : full_screen.size_before;
  return full_screen.reshapes != full_screen.reshapes_at_change || same_size(client, expected);
}

// Full screen is wanted through Alt+Enter and given up while a command runs. freeglut makes a
// change at its next turn, merges two toggles asked within one turn into one (leaving and coming
// back at once would leave for good), and the window's size follows a little later still; a
// toggle asked meanwhile loses the full screen. So a change is asked only once the previous one
// has reached the window; and leaving asks for a size only when the one from before no longer
// fits.
void ask_change_when_due() {
  if (full_screen.change_pending) {
    if (!change_made()) return;
    full_screen.change_pending = false;
    full_screen.size_asked.reset();
  }
  const bool wanted = full_screen.wanted && !full_screen.command_shown_running;
  if (wanted == full_screen.asked) return;
  const ClientSize normal = client_size_for_mode(window_side.sized_for_mode, menu_line_shown());
  glutFullScreenToggle();
  full_screen.asked = wanted;
  full_screen.change_pending = true;
  full_screen.reshapes_at_change = full_screen.reshapes;
  if (wanted) {
    full_screen.size_before = normal;
  } else if (!same_size(normal, full_screen.size_before)) {
    // The mode or the menu line changed meanwhile.
    glutReshapeWindow(normal.width, normal.height);
    full_screen.size_asked = normal;
  }
}

// Looks again while a change of full screen is on its way.
void keep_settling() {
  if (!full_screen.change_pending || full_screen.settling_tick_armed) return;
  full_screen.settling_tick_armed = true;
  glutTimerFunc(
      settling_tick_ms,
      [](int) {
        full_screen.settling_tick_armed = false;
        ask_change_when_due();
        keep_settling();
      },
      0);
}

void settle() {
  ask_change_when_due();
  keep_settling();
}
}  // namespace

void toggle_full_screen() {
  full_screen.wanted = !full_screen.wanted;
  settle();
}

void show_command_running(bool running) {
  full_screen.command_shown_running = running;
  settle();
}

void window_resized() {
  ++full_screen.reshapes;
  settle();
}

bool full_screen_asked() { return full_screen.asked; }
