// The screen callbacks of the engine built into the IDE: cls clears the
// console through the engine thread's pending output, and the old console
// window and cursor-shape commands are accepted and do nothing. The names
// and argument lists are those the terminal programs define for the same
// places.
#pragma once

extern "C" {
void gui_clearScreen(void);
int gui_dosWinOpen(void);
void gui_dosWinCloseAll(void);
int gui_setCursorType(int type);
}

// Hands the callbacks above to the engine (cls, csrtype).
void installScreenCallbacks();
