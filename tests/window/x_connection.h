// The test's own connection to an X display, for the requests it makes through Xlib: one for
// each display, opened at the first request and kept (a query inside a poll loop costs a round
// trip, not a new client), closed when the display's Xvfb goes. X errors on it are answers (a
// window that has gone); a server that goes away (a test may kill it) leaves the connection lost
// rather than ending the test process, and the queries on it answer nothing.
#pragma once
#include <string>

struct _XDisplay;  // Xlib's Display, without Xlib's macros (None, Bool) in every test

// The connection, opened when there is none or the last one was lost; nullptr when the display
// cannot be opened.
_XDisplay* x_connection(const std::string& display);
void close_x_connection(const std::string& display);
