// Starting a command line through the shell. Waiting for it is run_command's (blocking.h).
#pragma once
#include "platform/texts_numbers.h"
#include "winapi/windows_types.h"

// The process started for the line, or null when none was started or there is none to wait for.
HANDLE start_command(const Text& command_line);
