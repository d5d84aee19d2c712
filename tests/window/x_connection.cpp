#include "x_connection.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <map>

namespace {

struct Connection {
  Display* x = nullptr;
  bool lost = false;
};

// The connections of this process, by display name; what a test left open goes at exit.
class Connections {
 public:
  ~Connections() {
    for (auto& [name, connection] : open_) XCloseDisplay(connection.x);
  }
  std::map<std::string, Connection>& open() { return open_; }

 private:
  std::map<std::string, Connection> open_;
};

Connections& connections() {
  static Connections all;
  return all;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }  // a window that has gone is an answer too

XIOErrorHandler previous_io_handler = nullptr;

// Xlib's own handler ends the process at a lost connection; one of the tests' is marked lost
// instead (its requests answer nothing from now on) and the test goes on to fail or pass on
// what it finds. Any other connection of the process is left to the handler it had.
int on_connection_lost(Display* x) {
  for (auto& [name, connection] : connections().open()) {
    if (connection.x != x) continue;
    connection.lost = true;
    std::fprintf(stderr, "window tests: the X server of %s has gone\n", name.c_str());
    return 0;
  }
  return previous_io_handler ? previous_io_handler(x) : 0;
}

// Called once the handler above has returned; Xlib's own would end the process here.
void stay_after_connection_lost(Display*, void*) {}

}  // namespace

_XDisplay* x_connection(const std::string& display) {
  static const bool handlers_set = [] {
    XSetErrorHandler(ignore_x_errors);
    previous_io_handler = XSetIOErrorHandler(on_connection_lost);
    return true;
  }();
  (void)handlers_set;
  auto& open = connections().open();
  if (const auto found = open.find(display); found != open.end()) {
    Connection& connection = found->second;
    if (!connection.lost) {
      // Nothing asks for events, but the server sends some all the same (MappingNotify): the
      // queue does not grow over a test.
      XEvent event;
      while (XEventsQueued(connection.x, QueuedAlready) > 0) XNextEvent(connection.x, &event);
      return connection.x;
    }
    close_x_connection(display);
  }
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return nullptr;
  XSetIOErrorExitHandler(x, stay_after_connection_lost, nullptr);
  open[display] = Connection{x, false};
  return x;
}

void close_x_connection(const std::string& display) {
  auto& open = connections().open();
  const auto found = open.find(display);
  if (found == open.end()) return;
  XCloseDisplay(found->second.x);  // after a lost connection this only frees it
  open.erase(found);
}
