// rfft, rfftn, rfftp, rfftnp, rffti and rfftip: transforms of real data
// through the real mode of the engine (a real row of N samples as a complex
// row of N/2 points), the spectrum given or returned in full (N columns) or
// as its non-redundant half (packed, N/2 + 1 columns). A column is handled
// as a row and shaped back as a column.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "numeric/fft_engine.h"
#include "numeric/numeric.h"

namespace {

// The even length of a real row of c samples: a power of two, or in smooth
// mode c made even and, past 20, twice a smooth length.
uint64_t real_row_length(uint64_t c, int smooth) {
    if (!smooth) return fft_padded_length(c, 0);
    // The result is even because a row of N samples runs as N/2 complex points. A row of 7 becomes
    // 8; 21 becomes 22, whose half 11 is padded to 12, giving 24.
    const uint64_t even = c + (c & 1);
    return even > 20 ? 2 * fft_padded_length(even / 2, 1) : even;
}

// Replaces x's data by a new block, freeing the old one unless not owned.
void adopt(WorkspaceInfo* ws, ValueDescriptor* x, double* data, uint64_t words, int64_t rows,
           int64_t cols, bool complex) {
    // The old block goes while type and data still describe it, so nothing may read the former
    // operand after this call.
    if (value_owns_data(x)) value_free_data(ws, x, 0);
    x->type = (x->type & ~(tw::NOT_OWNED | tw::COMPLEX)) | (complex ? tw::COMPLEX : 0);
    x->data = data;
    // The count is in doubles, so a complex block passes twice rows times cols.
    x->count = words;
    x->rows = rows;
    x->cols = cols;
}

// Expects c of at least 2, as the driver ensures, so that N/2 is never zero. Returns top on
// success.
int real_forward(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                 ValueDescriptor* x, int smooth, int unpacked) {
    const uint64_t R = uint64_t(x->rows), c = uint64_t(x->cols);
    const uint64_t Rp = fft_padded_length(R, smooth), N = real_row_length(c, smooth);
    const uint64_t h = N / 2 + 1, block = Rp * h;
    // Zeroed memory is the padding: the loop below writes only the R by c samples given.
    auto* buf = static_cast<double*>(std::calloc(size_t(2 * block), sizeof(double)));
    if (!buf) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const auto* src = static_cast<const double*>(x->data);
    // Even samples go to the real half of the block and odd ones to the imaginary half, both at
    // column q/2. The samples stop short of column N/2, which the spectrum needs for its last
    // point.
    for (uint64_t i = 0; i < R; ++i)
        for (uint64_t q = 0; q < c; ++q) buf[(q & 1 ? block : 0) + i * h + q / 2] = src[i * c + q];
    // Handing buf to x before the transforms means the error returns below need not free it.
    adopt(ws, x, buf, 2 * block, int64_t(Rp), int64_t(h), true);
    if (fft_rows(buf, Rp, N / 2, 1, 1)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (Rp > 1 && fft_columns(buf, int64_t(Rp), int64_t(h), 1))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // With N == 2 the half spectrum already has N columns, so there is nothing to mirror.
    if (!unpacked || N == 2) return top;
    const uint64_t full = Rp * N;
    auto* out = static_cast<double*>(std::malloc(size_t(2 * full) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (uint64_t i = 0; i < Rp; ++i) {
        std::memcpy(out + i * N, buf + i * h, size_t(h) * sizeof(double));
        std::memcpy(out + full + i * N, buf + block + i * h, size_t(h) * sizeof(double));
        // The modulo keeps row 0 its own mirror. With Rp = 4 and N = 8, row 1 column 5 is the
        // conjugate of row 3 column 3.
        const uint64_t mirror = (Rp - i) % Rp;
        for (uint64_t k = h; k < N; ++k) {
            out[i * N + k] = buf[mirror * h + (N - k)];
            out[full + i * N + k] = -buf[block + mirror * h + (N - k)];
        }
    }
    // For real input these two points of row 0 are sums with real weights, so their imaginary
    // parts are set to exact zeros.
    out[full] = 0;
    out[full + N / 2] = 0;
    // Also frees buf, which x has owned since the first adopt.
    adopt(ws, x, out, 2 * full, int64_t(Rp), int64_t(N), true);
    return top;
}

int real_inverse(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                 ValueDescriptor* x, int unpacked) {
    if (unpacked) {
        const uint64_t R = uint64_t(x->rows), c = uint64_t(x->cols);
        // Only the leading columns are read, the rest being taken as their mirror: 21 columns give
        // N = 24 and h = 13.
        const uint64_t h = real_row_length(c, 1) / 2 + 1, kept = h < c ? h : c;
        auto* buf = static_cast<double*>(std::calloc(size_t(2 * R * h), sizeof(double)));
        if (!buf) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        const auto* src = static_cast<const double*>(x->data);
        const bool complex = value_is_complex(x);
        for (uint64_t i = 0; i < R; ++i) {
            std::memcpy(buf + i * h, src + i * c, size_t(kept) * sizeof(double));
            if (complex)
                std::memcpy(buf + R * h + i * h, src + R * c + i * c,
                            size_t(kept) * sizeof(double));
        }
        // Whatever the operand held there, the imaginary parts at both ends of row 0 are dropped.
        buf[R * h] = 0;
        buf[R * h + h - 1] = 0;
        adopt(ws, x, buf, 2 * R * h, int64_t(R), int64_t(h), true);
    }
    // Keeping the last column apart pads hp - 1, not hp: 12 packed columns become 13, so n = 12
    // and N = 24. A real operand also gains zero imaginary parts here.
    const int padded = fft_pad_operand(ws, stack, holder, x, top, 1, 1);
    if (padded != 1) return padded;
    // Read again from x, since padding may have replaced the block.
    auto* data = static_cast<double*>(x->data);
    const uint64_t Rp = uint64_t(x->rows), hp = uint64_t(x->cols), n = hp - 1, N = 2 * n;
    // Columns are undone before rows, the reverse of the forward order: only then is each row the
    // half spectrum of a real row.
    if (Rp > 1 && fft_columns(data, int64_t(Rp), int64_t(hp), 0))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (fft_rows(data, Rp, n, 0, 1)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    auto* out = static_cast<double*>(std::malloc(size_t(Rp * N) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const uint64_t block = Rp * hp;
    for (uint64_t i = 0; i < Rp; ++i)
        for (uint64_t j = 0; j < n; ++j) {
            // Point j holds samples 2j and 2j + 1 as its real and imaginary parts; column n of the
            // work block is not copied.
            out[i * N + 2 * j] = data[i * hp + j];
            out[i * N + 2 * j + 1] = data[block + i * hp + j];
        }
    adopt(ws, x, out, Rp * N, int64_t(Rp), int64_t(N), false);
    return top;
}

// Returns top on success, with the result in the operand's own slot.
int real_fft_driver(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, int forward, int smooth, int unpacked) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (type_code(x) == SCALAR) return top;
    if (type_code(x) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (x->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_EMPTY_MATRIX);
    const bool complex = value_is_complex(x);
    if (forward && complex) return raise_error(ws, stack, holder, top, ERR_MUST_BE_REAL);
    // A column's elements are contiguous, so swapping the dimensions makes it a row without moving
    // data.
    const bool column = x->cols == 1;
    if (column) {
        x->cols = x->rows;
        x->rows = 1;
        if (x->cols == 1) {
            if (forward) return top;
            const auto* d = static_cast<const double*>(x->data);
            // A single point must be real to have a real inverse.
            if (complex && (std::isnan(d[1]) || d[1] != 0))
                return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
            // Copied out before the block it lives in is freed.
            const double v = d[0];
            if (value_owns_data(x)) value_free_data(ws, x, 1);
            value_set_scalar(x, v);
            return top;
        }
    }
    value_drop_metadata(ws, x);
    const int done = forward ? real_forward(ws, stack, holder, top, x, smooth, unpacked)
                             : real_inverse(ws, stack, holder, top, x, unpacked);
    // The column shape comes back only on success, with the new length: 8 samples packed give 5
    // rows.
    if (done == top && column) {
        x->rows = x->cols;
        x->cols = 1;
    }
    return done;
}

} // namespace

// Pads to powers of two: 10 samples a row give 16 columns.
int intrinsic_rfft(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    return real_fft_driver(ws, ctx, stack, holder, top, 1, 0, 1);
}

// Smooth lengths: 10 samples stay 10 columns, 21 give 24.
int intrinsic_rfftn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return real_fft_driver(ws, ctx, stack, holder, top, 1, 1, 1);
}

// 10 samples are padded to 16 and give 9 columns.
int intrinsic_rfftp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return real_fft_driver(ws, ctx, stack, holder, top, 1, 0, 0);
}

// 21 samples are padded to 24 and give 13 columns.
int intrinsic_rfftnp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return real_fft_driver(ws, ctx, stack, holder, top, 1, 1, 0);
}

// The inverse always uses smooth lengths, as real_inverse takes no such flag.
int intrinsic_rffti(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return real_fft_driver(ws, ctx, stack, holder, top, 0, 1, 1);
}

// The sample count comes from the packed width: 13 columns give 24 samples.
int intrinsic_rfftip(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return real_fft_driver(ws, ctx, stack, holder, top, 0, 1, 0);
}
