#include "platform/window/input.h"

#include <GL/freeglut.h>

#include <optional>

#include "platform/keys.h"
#include "platform/window/following.h"
#include "platform/window/full_screen.h"
#include "platform/window/key_translation.h"
#include "platform/window/menu_line.h"
#include "platform/window/window_side.h"
#include "winapi/user32.h"

namespace {
// An item that the left button went down on, released when the button comes up wherever it is.
struct PressedItem {
  HMENU menu;
  UINT position;
};
std::optional<PressedItem> pressed;
}  // namespace

void on_character_key(unsigned char key, int, int) {
  if (key == 13 && (glutGetModifiers() & GLUT_ACTIVE_ALT)) {
    toggle_full_screen();
    return;
  }
  const RingKey ring_key = ring_key_for_character(key);
  if (ring_key.extended) {
    push_extended_key(ring_key.code);
  } else {
    push_character_key(ring_key.code);
  }
}

void on_special_key(int key, int, int) {
  if (const auto scan_code = scan_code_for_special(key)) push_extended_key(*scan_code);
}

// The left button on the menu line: a press on an item presses it, the release lets it go,
// wherever the pointer is then (X keeps sending a pressed button's events to this window).
// Presses elsewhere and the other buttons do nothing; hovering has no handler at all.
void on_mouse_button(int button, int state, int x, int y) {
  if (button != GLUT_LEFT_BUTTON) return;
  follow_menu();  // the items as they stand now
  if (state == GLUT_DOWN) {
    if (pressed || !menu_line_shown()) return;
    const std::optional<unsigned> item = menu_item_at(window_side.menu_items, x, y);
    if (!item) return;
    press_menu_item(window_side.menu, *item);
    pressed = PressedItem{window_side.menu, *item};
  } else {
    if (!pressed) return;
    release_menu_item(pressed->menu, pressed->position);
    pressed.reset();
  }
  follow_menu();
  glutPostRedisplay();
}
