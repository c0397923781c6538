// fft, fftn and ffti: the 2-D (rows, then columns) or, for a vector, the 1-D
// discrete Fourier transform of a matrix, padded with zeros to a power of
// two (fft) or to the next length the engine accepts (fftn, ffti). The
// result is always a complex matrix.
#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "numeric/fft_engine.h"
#include "numeric/numeric.h"

namespace {

int complex_fft_driver(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top, int smooth, int forward) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (type_code(x) == SCALAR) {
        if (value_scalar_to_matrix(x)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else {
        if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        if (type_code(x) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        if (x->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_EMPTY_MATRIX);
        value_drop_metadata(ws, x);
    }
    // A real operand goes through the real mode where its padded rows allow.
    if (forward && !value_is_complex(x)) {
        const int real = fft_real_operand(ws, stack, holder, x, top, smooth);
        if (real) return real == 1 ? top : real;
    }
    const int direct = fft_vector_operand(ws, stack, holder, x, top, smooth, forward);
    if (direct) return direct == 1 ? top : direct;
    const int padded = fft_pad_operand(ws, stack, holder, x, top, smooth, 0);
    if (padded != 1) return padded;
    auto* data = static_cast<double*>(x->data);
    if (fft_rows(data, uint64_t(x->rows), uint64_t(x->cols), forward, 0))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (x->rows > 1 && x->cols > 1 && fft_columns(data, x->rows, x->cols, forward))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    return top;
}

} // namespace

int intrinsic_fft(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top) {
    return complex_fft_driver(ws, ctx, stack, holder, top, 0, 1);
}

int intrinsic_fftn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    return complex_fft_driver(ws, ctx, stack, holder, top, 1, 1);
}

int intrinsic_ffti(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    return complex_fft_driver(ws, ctx, stack, holder, top, 1, 0);
}
