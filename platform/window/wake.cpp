/*
 * Lets another thread wake the window's thread by sending a synthetic 1x1 Expose event to the
 * stored window; wake_window does nothing until both the connection and the window id have been
 * stored.
 */
#include "platform/window/wake.h"

#include <X11/Xlib.h>

#include <atomic>

#include "winapi/x_error_chain.h"

namespace {
std::atomic<Display*> waker{nullptr};
std::atomic<unsigned long> target{0};
}  // namespace

void open_window_waker(Display* connection) {
  if (!connection) return;
  // A wake that reaches a window just destroyed (the close button) fails harmlessly.
  ignore_x_errors_on(connection);
  waker.store(connection);
}

void set_waker_window(unsigned long window_id) { target.store(window_id); }

void wake_window() {
  Display* display = waker.load();
  const unsigned long window = target.load();
  if (!display || !window) return;
  XEvent event{};
  event.xexpose.type = Expose;
  event.xexpose.window = static_cast<Window>(window);
  event.xexpose.width = 1;
  event.xexpose.height = 1;
  event.xexpose.count = 0;
  XSendEvent(display, static_cast<Window>(window), False, ExposureMask, &event);
  // XFlush pushes the event out now instead of leaving it in Xlib's output buffer.
  XFlush(display);
}
