// Host hooks: the nine per-thread functions through which the engine reaches
// its host (output, error output, formatted errors, flush, line input, keys,
// input check and cursor column). A hook never set on a thread is null there,
// and its caller returns the documented default.
#pragma once

struct formatted_error;

using OutputHookFn = void (*)(const char* text);
using FmtErrorHookFn = void (*)(const formatted_error* record);
using FlushHookFn = void (*)();
using LineInputHookFn = int (*)(char* buffer, int size);
using IntHookFn = int (*)();

struct HostHookSet {
    FmtErrorHookFn fmt_error;
    OutputHookFn error_output;
    OutputHookFn output;
    FlushHookFn flush;
    IntHookFn key;
    IntHookFn wait_key;
    IntHookFn cursor;
    LineInputHookFn line_input;
    IntHookFn input_check;
};

void set_output_hook(OutputHookFn fn);
void set_error_hook(OutputHookFn fn);
void set_fmt_error_hook(FmtErrorHookFn fn);
void set_flush_hook(FlushHookFn fn);
void set_line_input_hook(LineInputHookFn fn);
void set_key_hook(IntHookFn fn);
void set_wait_key_hook(IntHookFn fn);
void set_input_check_hook(IntHookFn fn);
void set_cursor_hook(IntHookFn fn);

OutputHookFn get_output_hook();
OutputHookFn get_error_hook();
FmtErrorHookFn get_fmt_error_hook();

void call_output_hook(const char* text);
void call_error_hook(const char* text);
void call_fmt_error_hook(const formatted_error* record);
void call_flush_hook();
int call_line_input_hook(char* buffer, int size);  // -1 without a hook
int call_key_hook();                               // -1 without a hook
int call_wait_key_hook();                          // -1 without a hook
int call_input_check_hook();                       // -1 without a hook
int call_cursor_hook();                            // 1 without a hook

// The calling thread's nine hooks as a set, and installing a whole set (a
// worker thread receives its creator's set before it runs any code).
HostHookSet get_thread_hooks();
void install_thread_hooks(const HostHookSet& hooks);

// The console hooks that engine start-up installs on its own thread.
void install_console_hooks();

extern "C" {
void engine_write_output(const char* text);
void forward_error_text(const char* text);
int engine_read_line(char* buffer, int size);
}
