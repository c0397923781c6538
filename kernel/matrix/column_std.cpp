// stdc and stdsc: the operand checks and the installation of the result
// around the column_std kernel (divisor r - 1 or r).
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "errors.h"
#include "negligible_imag.h"
#include "reductions.h"
#include "small_kernels.h"

namespace {

// Replaces the value on top of the stack by the column deviations of a matrix, with ddof choosing
// the divisor. Scalars are answered in place, while a matrix gets a new block that is filled
// before the old one is let go.
inline bool nan_like(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    // The sign bit is masked off. Infinity gives exactly 0x7FF0 and fails the test; a quiet NaN
    // gives at least 0x7FF8 and passes.
    return ((b >> 48) & 0x7FFF) > 0x7FF0;
}

int std_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top, int32_t ddof) {
    const uint32_t base = static_cast<uint32_t>(ctx->frame->top);
    if (int err = matrix_frame_check(stack, &base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* v = &stack[top];
    const uint32_t code = type_code(v);
    if (code == SCALAR) {
        // One observation: no spread, except that stdc keeps a missing value.
        if (ddof == 0 || !nan_like(v->inl.d)) v->inl.d = 0.0;
        return top;
    }
    if (code != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (value_is_complex(v) && !drop_negligible_imag(ctx, v))
        return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    const int64_t r = v->rows, c = v->cols;
    // Same rule as for a scalar: a single missing value stays for stdc.
    if (ddof == 1 && r == 1 && c == 1 && nan_like(*static_cast<const double*>(v->data))) return top;
    auto* out = static_cast<double*>(std::malloc(size_t(c > 0 ? c : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // Gives the one-word block a defined value when there are no columns.
    out[0] = 0.0;
    if (value_is_dataframe(v)) {
        value_drop_metadata(ws, v);
        v->inl = ValueInline{};
    }
    column_std(v, out, ddof);
    // The kernel reads the old data, so it is freed only now. A borrowed block is left alone and
    // the slot becomes an owner.
    if (value_owns_data(v))
        std::free(v->data);
    else
        v->type &= ~tw::NOT_OWNED;
    v->data = out;
    v->count = uint64_t(c);
    v->rows = c;
    v->cols = 1;
    return top;
}

} // namespace

int intrinsic_stdc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    return std_handler(ws, ctx, stack, holder, top, 1);
}

int intrinsic_stdsc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return std_handler(ws, ctx, stack, holder, top, 0);
}
