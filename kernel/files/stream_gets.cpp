// fgets and fgetst: the next line of a stream, at most the maximum length less
// one characters, with its newline (fgets) or without it (fgetst). The end of
// the file and a read error are told apart by reading one character ahead.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "files/streams.h"

namespace {

int read_line(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top, bool strip_newline) {
    if (top - ctx->frame->top < 2 || (stack[top - 1].type & tw::TARGET) ||
        (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    FILE* stream = nullptr;
    int e = stream_handle_arg(ws, &stack[top - 1], true, &stream);
    int64_t n = 0;
    if (!e) e = stream_count_arg(&stack[top], &n);
    if (!e && n > 1) e = stream_read_ahead(ctx, stream);
    if (e) return raise_error(ws, stack, holder, top, e);
    // One stdio call reads at most INT_MAX - 1 characters, so a larger buffer
    // would never fill.
    const int size = n > INT_MAX ? INT_MAX : int(n);
    const uint64_t bytes = words_for_bytes(uint64_t(size)) * 8;
    auto* text = static_cast<char*>(std::malloc(bytes));
    if (!text) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    text[0] = 0;
    if (size > 1) {
        StreamErrno guard(ctx);
        if (!std::fgets(text, size, stream)) {
            guard.done(true);
            std::free(text);
            return raise_error(ws, stack, holder, top, ERR_FILE_READ);
        }
        guard.done(false);
    }
    size_t length = std::strlen(text);
    if (strip_newline && length > 0 && text[length - 1] == '\n') text[--length] = 0;
    const uint64_t keep = words_for_bytes(length + 1) * 8;
    if (auto* shrunk = static_cast<char*>(std::realloc(text, keep))) text = shrunk;
    std::memset(text + length, 0, keep - length);
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    value_set_string(&stack[top - 1], text, int64_t(length + 1));
    return top - 1;
}

} // namespace

int intrinsic_fgets(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return read_line(ws, ctx, stack, holder, top, false);
}

int intrinsic_fgetst(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return read_line(ws, ctx, stack, holder, top, true);
}
