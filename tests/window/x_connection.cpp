#include "x_connection.h"

#include <X11/Xlibint.h>  // Display's flags: a lost connection is closed without a word to the server
#include <poll.h>

#include <cstdio>
#include <map>

namespace {

struct Connection {
  Display* x = nullptr;
  bool lost = false;
};

// Whether the server has closed its end: it has gone (a test killed it). Found before a request,
// so that none goes to a dead server.
bool hung_up(Display* x) {
  pollfd p{ConnectionNumber(x), POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}

void mark_lost(const std::string& display, Connection& connection) {
  if (connection.lost) return;
  connection.lost = true;
  std::fprintf(stderr, "window tests: the X server of %s has gone\n", display.c_str());
}

void close_connection(const std::string& display, Connection& connection) {
  if (hung_up(connection.x)) mark_lost(display, connection);
  // Xlib's own mark of a lost connection: closing it then only frees it, asking the server nothing.
  if (connection.lost) connection.x->flags = connection.x->flags | XlibDisplayIOError;  // volatile: no |=
  XCloseDisplay(connection.x);
}

// The connections of this process, by display name; what a test left open goes at exit.
class Connections {
 public:
  ~Connections() {
    for (auto& [display, connection] : open_) close_connection(display, connection);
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

// A server that goes in the middle of a request: Xlib's own handler ends the process; one of the
// tests' connections is marked lost instead (its requests answer nothing from now on) and the
// test goes on to pass or fail on what it finds. Any other connection of the process is left to
// the handler it had.
int on_connection_lost(Display* x) {
  for (auto& [display, connection] : connections().open()) {
    if (connection.x != x) continue;
    mark_lost(display, connection);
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
    if (hung_up(connection.x)) mark_lost(display, connection);
    if (!connection.lost) {
      // Nothing asks for events, but the server sends some all the same (MappingNotify): the
      // queue does not grow over a test.
      XEvent event;
      while (XEventsQueued(connection.x, QueuedAlready) > 0) XNextEvent(connection.x, &event);
      return connection.x;
    }
    close_x_connection(display);  // and a new one, should a server answer there again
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
  close_connection(display, found->second);
  open.erase(found);
}
