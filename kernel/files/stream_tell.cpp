// ftell: a stream's position, or -1 with the errno kept for fstrerror.
#include <cstdio>

#include "errors.h"
#include "files/streams.h"

int intrinsic_ftell(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    FILE* stream = nullptr;
    if (int e = stream_sole_handle(ws, ctx, stack, top, &stream))
        return raise_error(ws, stack, holder, top, e);
    StreamErrno guard(ctx);
    const long position = std::ftell(stream);
    guard.done(position < 0);
    value_release(ws, &stack[top]);
    value_set_scalar(&stack[top], double(position < 0 ? -1 : position));
    return top;
}
