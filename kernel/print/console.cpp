// Console output, key answers and message writers over the calling thread's
// host hooks.
#include "console.h"

#include <cstdarg>
#include <cstdio>

#include "print/console_input.h"
#include "errors.h"
#include "hooks.h"
#include "settings_word.h"

namespace {
// A key as the host delivers it; codes of a byte are compared as characters,
// anything else as the number it is.
bool key_is(int key, char lower) {
    const int upper = lower - 'a' + 'A';
    if (key < -128 || key > 255) return key == upper;
    const char c = static_cast<char>(key);
    return c == lower || c == upper;
}
} // namespace

void outf(WorkspaceInfo* ws, ExecContext_struct* ctx, const char* format, ...) {
    char text[OUTF_MAX + 1];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    if (n > OUTF_MAX) {
        print_error_message("Overwrite in outf()\a\n");
        n = OUTF_MAX;
    }
    if (!ws || setting_read(ws->screen_on)) screen_write(text, 1, n);
    if (ws && ctx) outf_output_file_write(ws, ctx, text, n);
}

int screen_write(const char* text, int, int) {
    call_output_hook(text);
    return 1;
}

int print_message(const char* text) {
    call_output_hook(text);
    return 1;
}

int print_error_message(const char* text) {
    call_error_hook(text);
    return 1;
}

void pass_formatted_error(const formatted_error* record) {
    call_fmt_error_hook(record);
}

void debug_message(const char*) {}

void print_break_line(int line) {
    char text[48];
    if (line == 0)
        snprintf(text, sizeof text, "\n<Break>\n");
    else
        snprintf(text, sizeof text, "\n<Break in line %d>\n", line);
    print_message(text);
}

int answer_is_yes() {
    return key_is(read_wait_key(), 'y') ? 1 : 0;
}

int answer_is_no() {
    return key_is(read_wait_key(), 'n') ? 1 : 0;
}

int answer_continue() {
    const int key = read_wait_key();
    if (key < -128 || key > 255) return 1;
    return key_is(key, 'n') || key_is(key, 'q') ? 0 : 1;
}

int text_window_check_handle(int) {
    return 0;
}
int text_window_get_active() {
    return -1;
}
int text_window_set_active(int) {
    return -1;
}
int text_window_refresh(int) {
    return 0;
}
int text_window_open() {
    return -1;
}
