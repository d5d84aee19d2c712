/*
 * Describes the X window to the server and the window manager: two pairs of title properties,
 * class, size hints, process id and icon. A title is held to longest_title_for_x bytes. When it is
 * valid UTF-8, the same cut bytes go into both the STRING and the UTF8_STRING properties.
 * Otherwise the STRING pair takes the raw bytes cut at the bound, and the UTF8_STRING pair takes
 * them read as Latin-1. introduce_window withdraws the window, sets everything, then maps it again
 * and flushes.
 */
#include "platform/window/desktop_properties.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <vector>

#include "platform/window/icon.h"
#include "winapi/text_bytes.h"

namespace {
// A byte past the end reads as 0, which fails every range and continuation check, so a sequence
// cut short by the end of the text gives 0.
unsigned byte_at(const std::string& text, size_t at) {
  return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
}

// The length of the well-formed UTF-8 sequence at `at` (no overlong forms, no surrogates, nothing
// above U+10FFFF), or 0.
size_t sequence_at(const std::string& text, size_t at) {
  const unsigned lead = byte_at(text, at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the second byte's range
  // C0 and C1 are left out because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Narrowing the second byte refuses the remaining bad forms: E0 from A0 (overlong), ED up to
    // 9F (surrogates), F0 from 90 (overlong), F4 up to 8F (nothing above U+10FFFF).
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  const unsigned second = byte_at(text, at + 1);
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte_at(text, at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool valid_utf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = sequence_at(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Valid UTF-8 cut to the bound, backing off to the start of the sequence the bound falls in.
std::string cut_utf8(const std::string& text) {
  if (text.size() <= longest_title_for_x) return text;
  // The byte at end is the first one dropped; while it is a continuation byte, the bound lies
  // inside a sequence. Example: 4095 ASCII bytes then a three-byte character: byte 4096 is a
  // continuation, byte 4095 is the lead, so end becomes 4095 and the whole character goes.
  size_t end = longest_title_for_x;
  while (end > 0 && (byte_at(text, end) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void set_text_property(Display* display, unsigned long window, const char* name, Atom type, const std::string& value) {
  XChangeProperty(display, window, XInternAtom(display, name, False), type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
}
// _NET_WM_ICON: for each size its width, height and pixels (0xAARRGGBB), each a CARDINAL, which
// Xlib takes as a long.
void set_icon(Display* display, unsigned long window) {
  std::vector<long> data;
  for (const int size : window_icon_sizes()) {
    data.push_back(size);
    data.push_back(size);
    // Each value goes in a long because Xlib reads format-32 data as an array of longs.
    for (const uint32_t argb : icon_pixels(size)) data.push_back(static_cast<long>(argb));
  }
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

}  // namespace

std::string title_bytes_for_x(const Text& title) {
  // Bytes that are not UTF-8 have no sequence to keep whole, so they are cut exactly at the bound.
  return valid_utf8(title) ? cut_utf8(title) : title.substr(0, longest_title_for_x);
}

std::string title_utf8_for_x(const Text& title) {
  return valid_utf8(title) ? cut_utf8(title) : latin1_to_utf8(title, longest_title_for_x);
}

void set_window_titles(Display* display, unsigned long window, const Text& title) {
  const std::string bytes = title_bytes_for_x(title);
  const std::string utf8 = title_utf8_for_x(title);
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  set_text_property(display, window, "WM_NAME", XA_STRING, bytes);
  set_text_property(display, window, "WM_ICON_NAME", XA_STRING, bytes);
  set_text_property(display, window, "_NET_WM_NAME", utf8_string, utf8);
  set_text_property(display, window, "_NET_WM_ICON_NAME", utf8_string, utf8);
  XFlush(display);
}

void set_size_hints(Display* display, unsigned long window, ClientSize size) {
  XSizeHints hints{};
  hints.flags = PSize | PMinSize;
  hints.width = hints.min_width = size.width;
  hints.height = hints.min_height = size.height;
  XSetWMNormalHints(display, window, &hints);
  XFlush(display);
}

void introduce_window(Display* display, unsigned long window, const Text& title, ClientSize size) {
  XWithdrawWindow(display, window, DefaultScreen(display));
  char instance[] = "orbelin";
  char program_class[] = "Orbelin";
  XClassHint class_hint{instance, program_class};
  XSetClassHint(display, window, &class_hint);
  set_size_hints(display, window, size);
  set_window_titles(display, window, title);
  // The process behind the window: a window manager's, and Orbelin's own helpers' (the command
  // interpreter's notices open over this window), way to it.
  const long pid = ::getpid();
  // One long, with format 32, for the same reason as the icon data.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  set_icon(display, window);
  XMapWindow(display, window);
  XFlush(display);
}
