// Console and cursor intrinsics: the cursor position and shape, clearing the
// screen, numbers and a line typed by the user, and the few that answer
// without touching the machine (coreleft, ndpcntrl, ndpchk, tab). The engine
// never touches a terminal itself: it goes through the thread's host hooks
// and the screen functions the host installs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine_global.h"
#include "errors.h"
#include "exec_context.h"
#include "hooks.h"
#include "interrupt.h"
#include "print/console_input.h"
#include "system/system_intrinsics.h"
#include "system_services.h"

namespace {

ClearScreenFn g_clear_screen = nullptr;
CursorTypeFn g_cursor_type = nullptr;

bool flagged(const ValueDescriptor* v) {
    return (v->type & tw::TARGET) != 0;
}

bool room(const WorkspaceInfo* ws, int top) {
    return top + 1 < ws->local_slot_limit;
}

// A scalar or 1x1 matrix argument of con and tab: 0, or 41 (another matrix;
// with real_only also a complex one), 165 (another type).
int single_number(const ValueDescriptor* v, bool real_only, double* x) {
    if (type_code(v) == SCALAR) {
        *x = v->inl.d;
        return 0;
    }
    if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
    if (v->rows != 1 || v->cols != 1 || !v->data || (real_only && (v->type & tw::COMPLEX)))
        return ERR_NOT_SCALAR;
    *x = static_cast<const double*>(v->data)[0];
    return 0;
}

} // namespace

void set_console_screen_functions(ClearScreenFn clear_screen, CursorTypeFn cursor_type) {
    g_clear_screen = clear_screen;
    g_cursor_type = cursor_type;
}

int flush_program_output() {
    call_flush_hook();
    return 0;
}

int end_run_normally(ExecContext_struct* ctx) {
    ctx->run_status = 1;
    return -1;
}

int intrinsic_csrcol(WorkspaceInfo* ws, ExecContext*, ValueDescriptor* stack, tbbAddressHash* hash,
                     int top) {
    if (!room(ws, top)) return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    value_set_scalar(&stack[top + 1], double(call_cursor_hook() & 0xFFFF));
    return top + 1;
}

int intrinsic_csrlin(WorkspaceInfo* ws, ExecContext*, ValueDescriptor* stack, tbbAddressHash* hash,
                     int top) {
    if (!room(ws, top)) return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    value_set_scalar(&stack[top + 1], double((unsigned(call_cursor_hook()) >> 16) & 0xFFFF));
    return top + 1;
}

int intrinsic_csrtype(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    if (top <= int(ctx->frame->top)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    double x;
    if (type_code(v) == SCALAR)
        x = v->inl.d;
    else if (type_code(v) == MAT)
        x = v->data && v->count ? static_cast<const double*>(v->data)[0] : 0;
    else
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const int mode = std::isfinite(x) && std::fabs(x) < 2147483648.0 ? int(x) : 0;
    const int r = g_cursor_type ? g_cursor_type(mode) : 0;
    value_release_typed(ws, v);
    value_set_scalar(v, double(r));
    return top;
}

int op_cls(WorkspaceInfo*, ExecContext*, ValueDescriptor*, int top) {
    if (g_clear_screen) g_clear_screen();
    return top;
}

int intrinsic_con(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                  int top) {
    if (top - int(ctx->frame->top) < 2)
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* rv = &stack[top - 1];
    ValueDescriptor* cv = &stack[top];
    if (type_code(rv) == MAT && flagged(rv))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    double r, c;
    int rc = single_number(rv, false, &r);
    if (!rc) rc = single_number(cv, false, &c);
    if (rc) return raise_error(ws, stack, hash, top, rc);
    // A missing or NaN count compares false both ways: refused here, before
    // anything is allocated.
    if (!(r >= 1) || !(c >= 1)) return raise_error(ws, stack, hash, top, ERR_NOT_POSITIVE);
    const double count = std::trunc(r) * std::trunc(c);
    if (!(count < 1e15)) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const auto n = static_cast<uint64_t>(count);
    auto* block = static_cast<double*>(calloc(2 * n, sizeof(double)));
    if (!block) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const auto rows = int64_t(std::trunc(r)), cols = int64_t(std::trunc(c));
    int complex_flag = 0;
    // The input ended (or the run was interrupted) before the editor was
    // left: no matrix is made of what was typed so far.
    if (!console_matrix_editor(block, rows, cols, &complex_flag)) {
        free(block);
        return raise_error(ws, stack, hash, top, interrupt_flag_raised() ? 0 : ERR_END_OF_FILE);
    }
    if (!complex_flag) {
        auto* real = static_cast<double*>(realloc(block, n * sizeof(double)));
        if (!real) {
            free(block);
            return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
        }
        block = real;
    }
    value_release_typed(ws, rv);
    value_set_matrix(rv, block, rows, cols);
    if (complex_flag) {
        rv->type |= tw::COMPLEX;
        rv->count = 2 * n;
    }
    value_release_typed(ws, cv);
    return top - 1;
}

int intrinsic_cons(WorkspaceInfo* ws, ExecContext*, ValueDescriptor* stack, tbbAddressHash* hash,
                   int top) {
    if (!room(ws, top)) return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    char line[4096] = {};
    // An interrupt ends the wait for a line and, with it, the run.
    if (read_input_line(line, sizeof line) <= 0 && interrupt_flag_raised())
        return raise_error(ws, stack, hash, top, 0);
    line[sizeof line - 1] = '\0';
    size_t len = strnlen(line, sizeof line - 1);
    while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
    if (value_set_string_copy(&stack[top + 1], line))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    return top + 1;
}

int intrinsic_coreleft(WorkspaceInfo* ws, ExecContext*, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    if (!room(ws, top)) return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    auto* d = static_cast<double*>(malloc(sizeof(double)));
    if (!d) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    d[0] = double(ws->coreleft_bytes);
    value_set_matrix(&stack[top + 1], d, 1, 1);
    return top + 1;
}

int intrinsic_ndpcntrl(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 2)
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    value_release_typed(ws, &stack[top - 1]);
    value_release_typed(ws, &stack[top]);
    value_set_scalar(&stack[top - 1], 0.0);
    return top - 1;
}

int intrinsic_ndpchk(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    if (top <= int(ctx->frame->top)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    value_release_typed(ws, &stack[top]);
    value_set_scalar(&stack[top], 0.0);
    return top;
}

int intrinsic_tab(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                  int top) {
    if (top <= int(ctx->frame->top)) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == MAT && flagged(v))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    double x;
    if (int rc = single_number(v, true, &x)) return raise_error(ws, stack, hash, top, rc);
    value_release_typed(ws, v);
    return top - 1;
}
