// Console output, key answers and message writers: the thin layer over the
// calling thread's host hooks through which the engine writes program output,
// error output and formatted errors, and reads yes/no answers.
#pragma once

#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

struct ExecContext_struct;
struct formatted_error;

// Longest text outf writes; longer texts are cut.
constexpr int OUTF_MAX = 1023;

// Program output: formats the text (cut to OUTF_MAX characters, with a
// warning on the error output) and writes it to the screen when the
// workspace's screen setting is on (always without a workspace), and to the
// run's output file when one is open.
void outf(WorkspaceInfo* ws, ExecContext_struct* ctx, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Text to the output hook; count and length are accepted for the callers'
// convenience and not used. Both return 1.
int screen_write(const char* text, int count, int length);
int print_message(const char* text);
// Text to the error-output hook; returns 1.
int print_error_message(const char* text);
// A record to the formatted-error hook.
void pass_formatted_error(const formatted_error* record);
// Debug messages are not shown.
void debug_message(const char* text);
// "<Break>" or "<Break in line N>" on a line of its own.
void print_break_line(int line);

// Interactive answers: each waits for one key (flushing program output first).
int answer_is_yes();   // 1 for y or Y
int answer_is_no();    // 1 for n or N
int answer_continue(); // 0 for n, N, q or Q; 1 for any other key

// The text-window back end of the old window intrinsics. This system has no
// such windows: any handle is valid, no window is active and none opens.
int text_window_check_handle(int handle); // 0
int text_window_get_active();             // -1
int text_window_set_active(int handle);   // -1
int text_window_refresh(int handle);      // 0
int text_window_open();                   // -1

// The output-file road of outf: writes text to the run's output file when one
// is open; 1, or 0 after a short write.
int outf_output_file_write(WorkspaceInfo* ws, ExecContext_struct* ctx, const char* text,
                           int length);

// Executer handlers of the console statements and intrinsics. Each returns
// the new stack top, or a negative engine error after unwinding the stack.
// scroll: one operand above the frame's base (whose index is frame's first
// word; null: 0), a MAT of six elements, written as the terminal's escape
// sequence "ESC[a;b;c;d;e;fZ"; errors 159, 71 and 446.
int op_scroll(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
              const uint32_t* frame, int top);
// key, keyw, keyav push a scalar above the top: the pending key (0 for none),
// the next key (waiting for it), the input check (1 pending, 0 none, -1 no
// hook). Error 31 when the slot would reach the operand stack's capacity.
int op_key(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top);
int op_keyw(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top);
int op_keyav(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top);
// winprint (the opening word of its items): there are no text windows to
// print to, so the run ends with error 20 naming the statement, as for every
// word without a handler.
int op_winprint(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                tbbAddressHash* holder, int top);
// end: the run stops quietly (-1) with error 540 as the thread's error, the
// screen on, the output file and all files closed and the printer line ended.
int op_end(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
           tbbAddressHash* holder, int top);
