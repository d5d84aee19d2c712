// The run state. Any thread may set the event flag, ask for the exit or press and end Pause;
// the rest is the plotter's thread's.
#include "platform/run_state.h"

#include <mutex>
#include <utility>

#include "platform/clock.h"

std::atomic<bool> PollState::event_flag{false};
std::atomic<int32_t> PollState::pending_error{0};

namespace {
// Touched by the plotter's thread only; atomic so that a test thread may look.
std::atomic<int32_t> kept_step{0};

std::atomic<bool> exit_request{false};
std::atomic<bool> pause_state{false};

std::mutex handler_mutex;
std::function<void(int)> handler;  // empty: the default
}  // namespace

void set_event_flag() {
  PollState::event_flag.store(true, std::memory_order_release);
  wake_waiting_thread();  // a pause ends its wait for the poll
}

void clear_event_flag() { PollState::event_flag.store(false, std::memory_order_release); }

void record_error(int32_t number) {
  if (PollState::pending_error.load(std::memory_order_relaxed) != 0) return;  // the first error of a part is the one reported
  PollState::pending_error.store(number <= 0 ? 5 : number, std::memory_order_relaxed);
  set_event_flag();
}

void clear_pending_error() { PollState::pending_error.store(0, std::memory_order_relaxed); }

void keep_error_step(int32_t step) { kept_step.store(step, std::memory_order_relaxed); }
int32_t reported_step_number() { return kept_step.load(std::memory_order_relaxed); }

void reset_errors() {
  PollState::pending_error.store(0, std::memory_order_relaxed);
  kept_step.store(0, std::memory_order_relaxed);
  PollState::event_flag.store(false, std::memory_order_release);
}

void request_exit() {
  exit_request.store(true, std::memory_order_release);
  set_event_flag();
}
bool exit_requested() { return exit_request.load(std::memory_order_acquire); }

void press_pause() {
  pause_state.store(true, std::memory_order_release);
  set_event_flag();
}
bool pause_is_on() { return pause_state.load(std::memory_order_acquire); }
void end_pause() {
  pause_state.store(false, std::memory_order_release);
  wake_waiting_thread();  // the plotter held in the event poll goes on
}

void reset_exit_request_and_pause() {
  exit_request.store(false, std::memory_order_release);
  pause_state.store(false, std::memory_order_release);
}

void set_end_process_handler(std::function<void(int)> new_handler) {
  std::lock_guard lock(handler_mutex);
  handler = std::move(new_handler);
}

std::function<void(int)> end_process_handler() {
  std::lock_guard lock(handler_mutex);
  return handler;
}
