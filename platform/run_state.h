// The run state: what the plotter's thread finds at its event poll (the event flag, the pending
// error, Pause, the exit request) and how the process is to end. Data and setters only: nothing
// here waits, shows a box or ends the process; that is blocking.h, above everything else.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

// The event flag and the pending error, read inline after every part (one load each) and
// written only by the functions named here.
class PollState {
  static std::atomic<bool> event_flag;
  static std::atomic<int32_t> pending_error;
  friend bool event_flag_is_set();
  friend void set_event_flag();
  friend void clear_event_flag();
  friend int32_t pending_error_number();
  friend void record_error(int32_t number);
  friend void clear_pending_error();
  friend void reset_errors();
};

// Set by a recorded error, the Pause key and an exit request; the plotter tests it after every part.
inline bool event_flag_is_set() { return PollState::event_flag.load(std::memory_order_acquire); }
void set_event_flag();    // safe from any thread; a pause waiting for the event poll wakes
void clear_event_flag();  // the event poll, before it looks at what set it

// The pending error's number, 0 when none. Written by the plotter's thread only; atomic so that
// a test thread may look.
inline int32_t pending_error_number() { return PollState::pending_error.load(std::memory_order_relaxed); }
inline bool error_pending() { return pending_error_number() != 0; }
// A failing operation's error. It becomes the pending error unless one is pending already (the
// first error of a part is the one reported), 0 or below as 5, and sets the event flag. The
// plotter raises its errors through raise_error (blocking.h), which also knows the critical ones.
void record_error(int32_t number);
void clear_pending_error();          // the error box was answered Yes (or could not show)
void keep_error_step(int32_t step);  // the event poll keeps the step for the box
int32_t reported_step_number();
void reset_errors();  // no pending error, no kept step, the event flag clear

void request_exit();  // close button, Ctrl+Break: the plotter stops at its next event poll or pause
bool exit_requested();

void press_pause();  // the Pause key: the event poll holds the plotter until the next key
bool pause_is_on();
void end_pause();    // wakes the plotter held in the event poll

void reset_exit_request_and_pause();

// How the process ends (end_process, blocking.h). The front end installs it (the window ends the
// process from its own thread); tests install a handler that throws. The handler must not
// return; empty: the default, which flushes stdio and calls _exit.
void set_end_process_handler(std::function<void(int)> handler);
std::function<void(int)> end_process_handler();
