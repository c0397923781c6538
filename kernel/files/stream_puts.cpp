// fputs and fputst: a string, or a string array's elements in row order,
// written to a stream as they are (fputs) or each followed by a newline
// (fputst). The result counts the strings written; the first failed write
// ends the loop and keeps its errno.
#include <cstdio>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "files/streams.h"

namespace {

// One string, with a newline after it when asked: true when written.
bool put_one(FILE* stream, const char* text, bool newline) {
    if (std::fputs(text, stream) == EOF) return false;
    return !newline || std::fputc('\n', stream) != EOF;
}

int write_texts(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top, bool newline) {
    if (top - ctx->frame->top < 2 || (stack[top - 1].type & tw::TARGET) ||
        (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    FILE* stream = nullptr;
    int e = stream_handle_arg(ws, &stack[top - 1], false, &stream);
    const ValueDescriptor* text = &stack[top];
    const uint32_t t = type_code(text);
    if (!e && t != STRING && t != STRARRAY) e = ERR_TYPE_OR_ARGS;
    if (e) return raise_error(ws, stack, holder, top, e);
    const int64_t n = t == STRING ? 1 : value_string_count(text);
    int64_t written = 0;
    StreamErrno guard(ctx);
    bool failed = false;
    for (int64_t i = 0; i < n; ++i) {
        const char* s = value_string_ptr_at(text, i);
        if (!put_one(stream, s ? s : "", newline)) {
            failed = true;
            break;
        }
        ++written;
    }
    guard.done(failed);
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    value_set_scalar(&stack[top - 1], double(written));
    return top - 1;
}

} // namespace

int intrinsic_fputs(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return write_texts(ws, ctx, stack, holder, top, false);
}

int intrinsic_fputst(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return write_texts(ws, ctx, stack, holder, top, true);
}
