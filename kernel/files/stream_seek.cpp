// fseek: moves a stream to an offset from its start (base 0), its current
// position (1) or its end (2); 0 when stdio moved it, else 1 with the errno
// kept for fstrerror.
#include <cmath>
#include <cstdio>

#include "error_numbers.h"
#include "errors.h"
#include "files/streams.h"

namespace {

// A real number argument: a SCALAR or the first element of a non-empty real
// MAT. 0, 165, 436 or 44.
int real_number(const ValueDescriptor* v, double* out) {
    const uint32_t t = type_code(v);
    if (t == SCALAR) {
        *out = v->inl.d;
        return 0;
    }
    if (t != MAT) return ERR_TYPE_OR_ARGS;
    if ((v->type & tw::EMPTY) || !v->data || v->count == 0) return ERR_EMPTY_MATRIX;
    if (value_is_complex(v)) return ERR_MUST_BE_REAL;
    *out = *static_cast<const double*>(v->data);
    return 0;
}

} // namespace

int intrinsic_fseek(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - ctx->frame->top < 3) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (int i = top - 2; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int64_t handle = 0;
    double offset = 0, base = 0;
    int e = stream_handle_value(&stack[top - 2], false, &handle);
    if (!e) e = real_number(&stack[top - 1], &offset);
    if (!e) e = real_number(&stack[top], &base);
    if (!e && !(std::trunc(base) == base)) e = ERR_NOT_INTEGER;
    if (!e && (base < 0 || base > 2)) e = ERR_ARGUMENT_OUT_OF_RANGE;
    FILE* stream = nullptr;
    if (!e) e = stream_of_handle(ws, handle, &stream);
    if (e) return raise_error(ws, stack, holder, top, e);
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    StreamErrno guard(ctx);
    const bool failed = std::fseek(stream, long(truncate_to_int64(offset)), whence[int(base)]) != 0;
    guard.done(failed);
    for (int i = top; i >= top - 2; --i) value_release(ws, &stack[i]);
    value_set_scalar(&stack[top - 2], failed ? 1 : 0);
    return top - 2;
}
