// Following the platform on the window's thread: what the other threads have changed (the
// title, the menu line, the screen mode, a running command, an ending) taken over here.
#pragma once
#include "platform/texts_numbers.h"

// The front end's hooks for a command: it leaves full screen and holds the picture while it runs.
void on_command_starting();  // from the plotter's thread
void on_command_finished();

// The title to create the window with; its changes are followed from here on, and the menu
// line's too.
Text start_following();
void start_safety_tick();  // once the window is set up

void follow_platform();  // everything
void follow_menu();      // the menu line alone
