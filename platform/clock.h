// The clock and the sleep, a seam: tests install a fake that advances instantly. Waiting here
// shows nothing: a caller whose picture must show while it waits flushes first.
#pragma once
#include <cstdint>
#include <functional>

struct Clock {
  std::function<int64_t()> now_ms;          // a millisecond clock (may step backwards)
  std::function<void(int64_t)> sleep_ms;    // sleep that many milliseconds
  // Sleep at most that many milliseconds, ending early once `woken` holds: it is looked at when
  // the wait begins and whenever wake_waiting_thread is called. Gives the milliseconds slept.
  std::function<int64_t(int64_t, const std::function<bool()>& woken)> wait_ms;
};
// An empty Clock (or an empty member) restores the real one; set it while nothing runs. With a
// sleep installed but no wait, a wait sleeps its whole length through the installed sleep.
void set_clock(Clock clock);
int64_t clock_now_ms();
void clock_sleep_ms(int64_t ms);
int64_t clock_wait_ms(int64_t ms, const std::function<bool()>& woken);
// Makes a thread in clock_wait_ms look at its condition again; call it after changing what the
// condition reads. Safe from any thread.
void wake_waiting_thread();

// The bell: a quarter of a second's wait, except that a bell within a quarter of a second of the
// end of the last one's wait is dropped, waiting nothing (a terminal's bell suppression). So a
// text that rings again and again costs at most as much waiting as work: a bell in a call that
// every later spot prints again cannot hold the plotter for minutes. A new clock forgets it.
// `before_waiting` runs just before the wait, not for a dropped bell (print_text shows the text
// so far).
void ring_bell(void (*before_waiting)());
