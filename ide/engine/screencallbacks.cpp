#include "system_services.h"

#include "engine/orvikthread.h"
#include "engine/screencallbacks.h"

extern "C" {

// Runs on the engine thread: the pending output becomes the clear-screen
// code (keeping a pending insert or overwrite code), which reaches the
// console with the next flush, in order with the output around it.
void gui_clearScreen(void) {
    if (OrvikThread* thread = OrvikThread::active()) thread->sendClsCommand();
}

int gui_dosWinOpen(void) {
    return 0;
}

void gui_dosWinCloseAll(void) {}

int gui_setCursorType(int) {
    return 0;
}
}

void installScreenCallbacks() {
    set_console_screen_functions(gui_clearScreen, gui_setCursorType);
}
