// Small services of the console and system area that other areas call: the
// wait of the sleep intrinsic, bounded copies of texts and environment
// values, and whole-file copies.
#pragma once

#include <cstdint>

// Waits ceil(seconds * 1e6) microseconds (seconds not negative), counted in
// 64 bits so that every accepted wait is carried out in full. 0, or -1 when
// the wait was interrupted.
double sleep_microseconds(double seconds);

// Copies at most n characters of source and a terminating zero into
// destination (n + 1 bytes); n below 1 gives the empty string.
char* copy_string_bounded(char* destination, const char* source, int64_t n);
// The value of the environment variable name without its leading blanks, at
// most size - 1 characters; the empty string when it is not set.
void copy_env_value(char* destination, uint32_t size, const char* name);
// Copies the file source to target: 0, or -1 (the target then as it was
// before: the copy replaces it only when whole).
int copy_file(const char* target, const char* source);

struct ExecContext_struct;

// The host's screen functions: clearing the screen (cls) and setting the
// cursor shape (csrtype, whose result is what the function returns). Without
// them cls does nothing and csrtype gives 0.
using ClearScreenFn = void (*)();
using CursorTypeFn = int (*)(int mode);
void set_console_screen_functions(ClearScreenFn clear_screen, CursorTypeFn cursor_type);
// Calls the thread's output-flush hook; 0.
int flush_program_output();
// Marks the run as ended without an error; -1, so that the executer stops
// without posting one.
int end_run_normally(ExecContext_struct* ctx);
// Lets the user edit the rows x cols elements through the line-input hook:
// real parts in block[0 .. n), imaginary parts in block[n .. 2n); sets
// *complex_flag once an element gets an imaginary part. Values, texts after
// a single quote, and commands that move, change the walking or display
// mode, show the size or leave ("x"); "?" prints the key summary. 1, or 0
// when the input ends before the editor is left.
int console_matrix_editor(double* block, int64_t rows, int64_t cols, int* complex_flag);
// The editor's key summary, through the output hook.
void console_editor_help();

struct WorkspaceInfo_struct;

// The job banner of a program file, posted as a message of kind 3: "Job:"
// with the file's name, then (unless short_form) its directory, the time,
// the process, thread and user.
void write_job_banner(WorkspaceInfo_struct* ws, const char* path, int short_form);
// The session banner, appended to the log file of the configuration when
// one is set.
void write_session_banner(WorkspaceInfo_struct* ws);
