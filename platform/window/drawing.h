// GL drawing on the window's thread: the newest frame 1:1 and the menu line above it.
#pragma once

void set_up_gl();  // once the window exists: GLEW, the GL state, the textures
void draw_window();
void reshape_window(int width, int height);
