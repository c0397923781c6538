// fflush: writes a stream's buffered output; 0, or -1 with the errno kept for
// fstrerror.
#include <cstdio>

#include "error_numbers.h"
#include "errors.h"
#include "files/streams.h"

int intrinsic_fflush(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    FILE* stream = nullptr;
    const int e = stream_handle_arg(ws, &stack[top], false, &stream);
    if (e) return raise_error(ws, stack, holder, top, e);
    StreamErrno guard(ctx);
    // A failed flush is no run-time error, as a bad handle is: the caller gets -1 and execution
    // goes on.
    const int result = std::fflush(stream);
    guard.done(result != 0);
    value_release(ws, &stack[top]);
    value_set_scalar(&stack[top], result == 0 ? 0 : -1);
    // The result has taken the handle's own slot, released just before, so the top of the stack
    // stays where it was.
    return top;
}
