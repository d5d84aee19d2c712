// The millisecond clock, its sleep and its wait, through the clock seam; and the bell.
#include "platform/clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {
int64_t real_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
void real_sleep_ms(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::mutex wait_mutex;
std::condition_variable wait_signal;

int64_t real_wait_ms(int64_t ms, const std::function<bool()>& woken) {
  using namespace std::chrono;
  const auto start = steady_clock::now();
  std::unique_lock lock(wait_mutex);
  if (!wait_signal.wait_for(lock, milliseconds(ms > 0 ? ms : 0), woken)) return ms;
  return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

Clock installed;

constexpr int64_t bell_ms = 250;
std::optional<int64_t> last_bell_end;  // on the installed clock
}  // namespace

void set_clock(Clock clock) {
  installed = std::move(clock);
  last_bell_end.reset();
}

int64_t clock_now_ms() { return installed.now_ms ? installed.now_ms() : real_now_ms(); }

void clock_sleep_ms(int64_t ms) {
  if (installed.sleep_ms)
    installed.sleep_ms(ms);
  else
    real_sleep_ms(ms);
}

int64_t clock_wait_ms(int64_t ms, const std::function<bool()>& woken) {
  if (installed.wait_ms) return installed.wait_ms(ms, woken);
  if (installed.sleep_ms) {
    installed.sleep_ms(ms);
    return ms;
  }
  return real_wait_ms(ms, woken);
}

void wake_waiting_thread() {
  // Taking the lock orders this wake after the waiter's look at its condition or before it.
  { const std::lock_guard lock(wait_mutex); }
  wait_signal.notify_all();
}

void ring_bell(void (*before_waiting)()) {
  const int64_t now = clock_now_ms();
  // A clock that stepped back behind the last bell rings again rather than staying silent.
  if (last_bell_end && now >= *last_bell_end && now - *last_bell_end < bell_ms) return;
  before_waiting();
  clock_sleep_ms(bell_ms);
  last_bell_end = clock_now_ms();
}
