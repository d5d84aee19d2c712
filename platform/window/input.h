// The keyboard and the mouse on the window's thread, as freeglut reports them.
#pragma once

void on_character_key(unsigned char key, int x, int y);
void on_special_key(int key, int x, int y);
void on_mouse_button(int button, int state, int x, int y);
