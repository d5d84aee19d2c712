#include "winapi/x_error_chain.h"

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex registering;
std::array<std::atomic<Display*>, 4> ignored{};  // filled from the front, never emptied
std::atomic<XErrorHandler> previous{nullptr};

// Without locks: Xlib calls it on whatever thread reads the error.
int on_x_error(Display* display, XErrorEvent* error) {
  for (const std::atomic<Display*>& connection : ignored) {
    if (connection.load() == display) return 0;
  }
  const XErrorHandler next = previous.load();
  return next ? next(display, error) : 0;
}
}  // namespace

void ignore_x_errors_on(Display* connection) {
  if (!connection) return;
  const std::lock_guard lock(registering);
  // Installed again each time: a handler set meanwhile by someone else is chained too.
  const XErrorHandler was = XSetErrorHandler(on_x_error);
  if (was != on_x_error) previous.store(was);
  for (std::atomic<Display*>& slot : ignored) {
    if (slot.load() == connection) return;
    if (!slot.load()) {
      slot.store(connection);
      return;
    }
  }
  std::fputs("ignore_x_errors_on: no room for another connection\n", stderr);
  std::abort();
}
