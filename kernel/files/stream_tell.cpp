// ftell: a stream's position, or -1 with the errno kept for fstrerror.
#include <cstdio>

#include "error_numbers.h"
#include "errors.h"
#include "files/streams.h"

// The result takes over the handle's own stack slot, so top comes back unchanged; a bad handle
// raises its error before ftell is called.
int intrinsic_ftell(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 1 || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    FILE* stream = nullptr;
    const int e = stream_handle_arg(ws, &stack[top], false, &stream);
    if (e) return raise_error(ws, stack, holder, top, e);
    StreamErrno guard(ctx);
    const long position = std::ftell(stream);
    // Runs straight after ftell, before the operand is released, so that no other call can change
    // the errno it keeps.
    guard.done(position < 0);
    value_release(ws, &stack[top]);
    value_set_scalar(&stack[top], double(position < 0 ? -1 : position));
    return top;
}
