/*
 * Answers screen and window requests without drawing: the clear and close calls do nothing, the
 * others return 1 or their argument.
 */
#include "display_callbacks.h"

#include "system_services.h"

void gui_clearScreen(void) {}

void gui_dosWinCloseAll(void) {}

int gui_dosWinOpen(int, int) {
    return 1;
}

int gui_showOldGraphic(const char*, const char*) {
    return 1;
}

int gui_setCursorType(int type) {
    return type;
}

void install_display_callbacks() {
    set_console_screen_functions(gui_clearScreen, gui_setCursorType);
}
