// Host hooks: setting and calling the per-thread functions through which the
// engine reaches its host.
#include "hooks.h"

#include <cstdio>
#include <cstring>

namespace {
// Each thread reads only its own hooks, so nothing here is locked.
thread_local HostHookSet t_hooks{};

void console_output(const char* text) {
    fputs(text, stdout);
}

void console_error(const char* text) {
    fputs(text, stderr);
}

int console_line_input(char* buffer, int size) {
    if (size <= 0) return -1;
    buffer[0] = '\0';
    fflush(stdout);
    if (!fgets(buffer, size, stdin)) return 0;
    return static_cast<int>(strlen(buffer));
}
}  // namespace

void set_output_hook(OutputHookFn fn) { t_hooks.output = fn; }
void set_error_hook(OutputHookFn fn) { t_hooks.error_output = fn; }
void set_fmt_error_hook(FmtErrorHookFn fn) { t_hooks.fmt_error = fn; }
void set_flush_hook(FlushHookFn fn) { t_hooks.flush = fn; }
void set_line_input_hook(LineInputHookFn fn) { t_hooks.line_input = fn; }
void set_key_hook(IntHookFn fn) { t_hooks.key = fn; }
void set_wait_key_hook(IntHookFn fn) { t_hooks.wait_key = fn; }
void set_input_check_hook(IntHookFn fn) { t_hooks.input_check = fn; }
void set_cursor_hook(IntHookFn fn) { t_hooks.cursor = fn; }

OutputHookFn get_output_hook() { return t_hooks.output; }
OutputHookFn get_error_hook() { return t_hooks.error_output; }
FmtErrorHookFn get_fmt_error_hook() { return t_hooks.fmt_error; }

void call_output_hook(const char* text) {
    if (t_hooks.output) t_hooks.output(text);
}

void call_error_hook(const char* text) {
    if (t_hooks.error_output) t_hooks.error_output(text);
}

void call_fmt_error_hook(const formatted_error* record) {
    if (t_hooks.fmt_error) t_hooks.fmt_error(record);
}

void call_flush_hook() {
    if (t_hooks.flush) t_hooks.flush();
}

int call_line_input_hook(char* buffer, int size) {
    return t_hooks.line_input ? t_hooks.line_input(buffer, size) : -1;
}

int call_key_hook() { return t_hooks.key ? t_hooks.key() : -1; }
int call_wait_key_hook() { return t_hooks.wait_key ? t_hooks.wait_key() : -1; }
int call_input_check_hook() { return t_hooks.input_check ? t_hooks.input_check() : -1; }
int call_cursor_hook() { return t_hooks.cursor ? t_hooks.cursor() : 1; }

HostHookSet get_thread_hooks() { return t_hooks; }
void install_thread_hooks(const HostHookSet& hooks) { t_hooks = hooks; }

// Only output, error output and line input have a console form.
void install_console_hooks() {
    t_hooks.output = console_output;
    t_hooks.error_output = console_error;
    t_hooks.line_input = console_line_input;
}

extern "C" {
void engine_write_output(const char* text) { call_output_hook(text); }
void forward_error_text(const char* text) { call_error_hook(text); }
int engine_read_line(char* buffer, int size) { return call_line_input_hook(buffer, size); }
}
