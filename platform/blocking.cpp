// Where the plotter's thread blocks or ends: the event poll, the boxes, pauses, commands, the
// end prompt and the end of the process.
#include "platform/blocking.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/fields.h"
#include "platform/front_end.h"
#include "platform/keys.h"
#include "platform/run_state.h"
#include "platform/screen_handover.h"
#include "platform/text.h"
#include "platform/thread_park.h"
#include "winapi/files.h"
#include "winapi/message_box.h"
#include "winapi/shell.h"

namespace {
constexpr UINT yes_no_box = MB_YESNO | MB_SYSTEMMODAL;  // 0x1004
constexpr UINT ok_box = MB_OK | MB_SYSTEMMODAL;         // 0x1000
// The end of Pause wakes the held plotter; it looks again now and then all the same.
constexpr int64_t pause_look_ms = 1000;
constexpr int64_t end_prompt_look_ms = 100;

// Waits on the clock with the picture shown: the window shows every printed cell meanwhile.
void sleep_showing_picture(int64_t ms) {
  flush_screen_text();
  clock_sleep_ms(ms);
}
int64_t wait_showing_picture(int64_t ms, const std::function<bool()>& woken) {
  flush_screen_text();
  return clock_wait_ms(ms, woken);
}

// Before a box opens: the picture behind it is complete, and its window is there to open over.
void ready_for_box() {
  flush_screen_text();
  notify_box_opening();
}

[[noreturn]] void critical_error(const char* text) {
  ready_for_box();
  MessageBoxA(nullptr, text, "Critical Error", ok_box);
  end_process(0);
}

[[noreturn]] void default_end(int exit_code) {
  std::fflush(nullptr);
  _exit(exit_code);
}
}  // namespace

void raise_error(int32_t number) {
  if (number == 259) critical_error("Cannot find dynamic library file");
  if (number == 260) critical_error("Sub/Function does not exist in dynamic library");
  record_error(number);
}

void poll_events(int32_t step) {
  clear_event_flag();
  // The flag is cleared before the states are read, so a key or request that comes meanwhile
  // sets it again and is seen at the next poll.
  // Held until the next key ends Pause or an exit request comes; both wake the wait.
  const auto held = [] { return pause_is_on() && !exit_requested(); };
  while (held()) wait_showing_picture(pause_look_ms, [&] { return !held(); });
  if (exit_requested()) stop_for_exit_request();
  if (error_pending()) {
    keep_error_step(step);
    report_error();
  }
}

void report_error() {
  const int32_t number = pending_error_number();
  const std::string caption = "Unhandled Error #" + std::to_string(number);
  const std::string text = "Line:" + std::to_string(reported_step_number()) + "\n" +
                           error_message(number) + "\nContinue?";
  ready_for_box();
  const int answer = MessageBoxA(nullptr, text.c_str(), caption.c_str(), yes_no_box);
  if (answer == IDNO) end_process(0);
  // Yes, or a box that could not be shown: go on with the next part.
  clear_pending_error();
}

const char* error_message(int32_t number) {
  switch (number) {
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 14: return "Out of string space";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 62: return "Input past end of file";
    case 64: return "Bad file name";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 259: return "Cannot find dynamic library file";
    case 260: return "Sub/Function does not exist in dynamic library";
    default: return "Unprintable error";
  }
}

void pause_seconds(double seconds) {
  if (error_pending()) return;
  // NaN is refused too: it would compare as neither short nor long.
  if (!(seconds >= 0.0 && seconds <= 2147483.647)) {
    record_error(5);
    return;
  }
  // Whole microseconds, so that 0.009 s is 9 ms and not a hair more.
  const double wanted = std::round(seconds * 1e6) / 1000.0;
  // One wait for the whole length: only the event flag (Pause, an exit request) ends it early,
  // and the event poll then holds or stops here. Time already waited only ever grows: where the
  // clock steps backwards across a wait, the wait itself counts.
  int64_t waited = 0;
  int64_t last = clock_now_ms();
  auto count = [&](int64_t slept) {
    const int64_t now = clock_now_ms();
    const int64_t progress = now - last;
    waited += progress >= 0 ? progress : slept;
    last = now;
  };
  for (;;) {
    const double remaining = wanted - static_cast<double>(waited);
    if (remaining <= 0.0) return;
    const int64_t length = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(remaining)));
    count(wait_showing_picture(length, event_flag_is_set));
    if (event_flag_is_set()) {
      poll_events(0);
      count(0);
    }
  }
}

void run_command(const Text& command_line) {
  if (error_pending()) return;
  const HANDLE process = start_command(command_line);
  if (!process) return;
  flush_screen_text();  // the picture holds while the command runs: show all of it
  notify_command_starting();
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  notify_command_finished();
}

void end_program() {
  close_all_files();
  // The process ends here, so a pending error would never be reported; the prompt shows all the same.
  reset_errors();
  make_row_30_the_text_area();
  print_text("Press any key to continue");
  drop_waiting_keys();
  for (;;) {
    if (exit_requested() || !take_waiting_key().empty()) end_process(0);
    sleep_showing_picture(end_prompt_look_ms);
  }
}

void end_process(int exit_code) {
  close_all_files();
  if (auto handler = end_process_handler()) handler(exit_code);
  default_end(exit_code);  // a handler that returned after all
}

void stop_for_exit_request() {
  close_all_files();
  if (auto handler = end_process_handler()) {
    handler(0);
    default_end(0);
  }
  // The window side ends the process; this thread does nothing more.
  flush_screen_text();
  park_thread_for_good();
}
