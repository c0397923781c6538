// fopen: a stdio stream on a file in a free slot of the handle table. A file
// that cannot be opened gives the handle 0 with its errno kept for fstrerror;
// a full table is a run-time error naming the file.
#include <cstring>
#include <string>

#include "error_numbers.h"
#include "errors.h"
#include "files.h"
#include "files/streams.h"

namespace {

// A text argument: a STRING's text, or the characters of the first 8-byte
// element of a SCALAR or MAT. 0, 436 or 165.
int text_argument(const ValueDescriptor* v, std::string* out) {
    const uint32_t t = type_code(v);
    if (t == STRING) {
        const char* s = static_cast<const char*>(v->data);
        out->assign(s ? s : "");
        return 0;
    }
    const void* word;
    if (t == SCALAR) {
        word = &v->inl.d;
    } else if (t == MAT) {
        if ((v->type & tw::EMPTY) || !v->data || v->count == 0) return ERR_EMPTY_MATRIX;
        word = v->data;
    } else {
        return ERR_TYPE_OR_ARGS;
    }
    char chars[9] = {};
    std::memcpy(chars, word, 8);
    out->assign(chars);
    return 0;
}

} // namespace

int intrinsic_fopen(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 2 || (stack[top - 1].type & tw::TARGET) ||
        (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    std::string name, mode;
    int e = text_argument(&stack[top - 1], &name);
    if (!e) e = text_argument(&stack[top], &mode);
    if (e) return raise_error(ws, stack, holder, top, e);
    if (name.empty()) return raise_error(ws, stack, holder, top, ERR_INVALID_FILENAME);
    if (!stream_mode_valid(mode.c_str()))
        return raise_error(ws, stack, holder, top, ERR_INVALID_MODE);
    StreamErrno guard(ctx);
    const int handle = file_handle_fopen(ws, ctx, name.c_str(), mode.c_str());
    if (handle < 0) {
        guard.done(false);
        post_runtime_error(ctx, nullptr, ERR_TOO_MANY_FILES, name.c_str(), ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return raise_error(ws, stack, holder, top, 0);
    }
    // A failed open has already kept its errno in the context.
    guard.done(handle == 0);
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    value_set_scalar(&stack[top - 1], double(handle));
    return top - 1;
}
