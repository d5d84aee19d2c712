// Every place where the plotter's thread blocks or ends: the event poll (Pause, the exit
// request, the error box), the critical box, pauses, the wait for a command, the end prompt and
// the end of the process. Before it blocks, the picture is flushed and handed over, so the
// window shows all of it. The operations below never block (the bell waits on the clock alone)
// and never end the process: they record errors and set flags in the run state.
#pragma once
#include <cstdint>

#include "platform/texts_numbers.h"

// 259 and 260 are critical: an OK-only "Critical Error" box, then exit code 0; never returns.
// Any other number is recorded as a failing operation's error is (record_error, run_state.h).
void raise_error(int32_t number);

// The end of a part with the event flag set: Pause holds here, an exit request stops here for
// good, a pending error is reported here.
void poll_events(int32_t step);
void report_error();  // the Yes/No box of the pending error; No ends the process with exit code 0
const char* error_message(int32_t number);  // "Unprintable error" for a number without a message of its own

void pause_seconds(double seconds);

// Starts the command line (start_command) and waits for the process it started, the picture
// held and full screen left meanwhile.
void run_command(const Text& command_line);

[[noreturn]] void end_program();  // "Press any key to continue" on row 30, then exit code 0 at the next key

// Ends the process with the exit code after closing the files, through the end handler
// (run_state.h). Called on the plotter's thread.
[[noreturn]] void end_process(int exit_code);
// Where the plotter's thread stops after an exit request: with the default handler it parks for
// good (the window side ends the process); with an installed handler it calls it with 0.
[[noreturn]] void stop_for_exit_request();
