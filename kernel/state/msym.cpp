// msym: the text with which missing values are displayed, at most 8
// characters, kept in the workspace. The printers of every thread task read
// it in place, so a task may not change it under them.
#include <cstring>

#include "errors.h"
#include "executer.h"
#include "state/state_intrinsics.h"

int op_misstrng(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                tbbAddressHash* holder, int top) {
    const int base = ctx->frame ? int(ctx->frame->top) : 0;
    if (in_thread_body(ctx)) return refuse_in_thread_task(ws, ctx, stack, holder, top, "msym");
    if (top != base + 1) return raise_error(ws, stack, holder, top, ERR_WRONG_PARAMETER_COUNT);
    ValueDescriptor* v = &stack[top];
    char text[9] = {};
    if (const char* s = value_string_ptr(v)) {
        std::strncpy(text, s, 8);
    } else {
        // Any other value gives the 8 bytes of its first element.
        double x = 0.0;
        if (type_code(v) == SCALAR)
            x = v->inl.d;
        else if (v->data && v->count)
            x = static_cast<const double*>(v->data)[type_code(v) == ARRAY ? v->rows : 0];
        std::memcpy(text, &x, 8);
    }
    std::memcpy(ws->missing_value_text, text, sizeof ws->missing_value_text);
    ws->missing_value_text[8] = '\0';
    value_release_typed(ws, v);
    return base;
}
