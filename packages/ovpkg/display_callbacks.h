// The display callbacks of ovpkg: the engine's screen and window requests,
// which have nothing to act on in a program without a display.
#pragma once

extern "C" {
void gui_clearScreen(void);
void gui_dosWinCloseAll(void);
int gui_dosWinOpen(int first, int second);
int gui_showOldGraphic(const char* file, const char* viewer);
int gui_setCursorType(int type);
}

// Hands the clear-screen and cursor-type callbacks to the engine.
void install_display_callbacks();
