// The console statements and intrinsics that the executer runs: scroll, key,
// keyw, keyav and end.
#include <cmath>
#include <cstdio>

#include "console.h"
#include "print/console_input.h"
#include "errors.h"
#include "engine_global.h"
#include "hooks.h"
#include "interrupt.h"
#include "print.h"
#include "reset_services.h"
#include "settings_word.h"

namespace {
constexpr int INTERRUPT_END = 6;

// A matrix element as the integer the terminal expects: truncated, missing
// values and NaN as 0, out-of-range values held at the int limits.
int element_as_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(x);
}

int push_key_code(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                  int code) {
    if (!ws || top + 1 >= ws->local_slot_limit)
        return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    value_set_scalar(&stack[top + 1], code);
    return top + 1;
}
} // namespace

int op_scroll(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
              const uint32_t* frame, int top) {
    const int base = frame ? static_cast<int>(*frame) : 0;
    if (top - base != 1) return raise_error(ws, stack, holder, top, ERR_WRONG_PARAMETER_COUNT);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    if (v->rows * v->cols != 6 || !v->data || v->count < 6)
        return raise_error(ws, stack, holder, top, ERR_WRONG_SIZE);
    const double* e = static_cast<const double*>(v->data);
    char text[96];
    snprintf(text, sizeof text, "\x1b[%d;%d;%d;%d;%d;%dZ", element_as_int(e[0]),
             element_as_int(e[1]), element_as_int(e[2]), element_as_int(e[3]), element_as_int(e[4]),
             element_as_int(e[5]));
    print_message(text);
    call_flush_hook();
    value_release(ws, v);
    return top - 1;
}

int op_key(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    const int key = read_key_nowait();
    return push_key_code(ws, stack, holder, top, key == -1 ? 0 : key);
}

int op_keyw(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    const int key = read_wait_key();
    // An interrupt ends the wait for a key and, with it, the run.
    if (key <= 0 && interrupt_flag_raised()) return raise_error(ws, stack, holder, top, 0);
    return push_key_code(ws, stack, holder, top, key == -1 ? 0 : key);
}

int op_keyav(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    return push_key_code(ws, stack, holder, top, call_input_check_hook());
}

int op_winprint(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top) {
    raise_error(ws, stack, holder, top, 0);
    post_runtime_error(ctx, nullptr, ERR_NOT_IMPLEMENTED, "winprint", ctx->file_id, ctx->line,
                       ctx->src_file, ctx->src_line, &ctx->error_counter);
    return ERROR_ALREADY_POSTED;
}

int op_end(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top) {
    set_workspace_interrupt(ctx, INTERRUPT_END);
    if (ws) setting_write(ws->screen_on, 1);
    report_active_call(ws, ctx, 0);
    close_output_file(ws, ctx);
    close_all_files(ws, ctx);
    if (ws && ws->printer_active) lprint_write(ws, ctx, "\n", 0, 1);
    if (ctx) ctx->run_status = 1;
    set_thread_error(ERR_END);
    return raise_error(ws, stack, holder, top, 0);
}
