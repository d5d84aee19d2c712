// Xlib has one error handler for the whole process. A connection of our own whose errors are
// expected and harmless (about a window that may go at any moment) has them ignored here; the
// errors of every other connection go on to the handler there was before.
#pragma once

struct _XDisplay;

// From now on X errors on `connection` are ignored. For the few connections that are opened once
// and kept for good (the window's waker, the message boxes').
void ignore_x_errors_on(_XDisplay* connection);
