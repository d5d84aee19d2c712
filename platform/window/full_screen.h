// Full screen on the window's thread: wanted through Alt+Enter, given up while a command runs.
#pragma once

void toggle_full_screen();                // Alt+Enter
void show_command_running(bool running);  // full screen comes back afterwards if still wanted
void window_resized();                    // the window has been given a size (its reshape)
bool full_screen_asked();                 // what freeglut was last asked for
