// The error state of streams: fcheckerr reads a stream's error indicator,
// fclearerr reads it and then clears both indicators, and fstrerror gives the
// text of the last stream error of the statement context and resets it.
#include <cstdio>
#include <cstring>
#include <string>

#include "error_numbers.h"
#include "errors.h"
#include "files/streams.h"

namespace {

int error_indicator(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, bool clear) {
    if (top - ctx->frame->top < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    FILE* stream = nullptr;
    const int e = stream_handle_arg(ws, &stack[top], false, &stream);
    if (e) return raise_error(ws, stack, holder, top, e);
    const bool set = std::ferror(stream) != 0;
    if (clear) std::clearerr(stream);
    value_release(ws, &stack[top]);
    value_set_scalar(&stack[top], set ? 1 : 0);
    return top;
}

} // namespace

int intrinsic_fcheckerr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    return error_indicator(ws, ctx, stack, holder, top, false);
}

int intrinsic_fclearerr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    return error_indicator(ws, ctx, stack, holder, top, true);
}

int intrinsic_fstrerror(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    if (ws->local_slot_limit <= top)
        return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    std::string text;
    if (ctx->saved_errno != 0) {
        char buffer[256];
        // The GNU strerror_r may return a static text instead of filling buffer.
        text = strerror_r(ctx->saved_errno, buffer, sizeof buffer);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        ctx->saved_errno = 0;
    }
    if (value_set_string_copy(&stack[top + 1], text.c_str()))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    return top + 1;
}
