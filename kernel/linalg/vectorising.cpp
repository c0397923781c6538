// vech, xpnd, vecr and invswp: the lower triangle of a square matrix as a
// column and back (symmetric, or Hermitian for complex data), any matrix or
// array as a column in row order, and the generalised inverse by sweeping,
// in the operand's own slot.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "la_frame.h"
#include "linalg_handlers.h"
#include "ndarray.h"
#include "negligible_imag.h"

namespace {

using Call = la::Frame;

using la::alloc_doubles;

// The slot owns data now: a real or complex MAT of rows x cols.
void install(const Call& c, double* data, int64_t rows, int64_t cols, bool complex) {
    ValueDescriptor* x = c.x();
    const uint32_t keep = x->type & ~(tw::TYPE_MASK | tw::NOT_OWNED | tw::COMPLEX | tw::EMPTY);
    value_release(c.ws, x);
    x->data = data;
    x->rows = rows;
    x->cols = cols;
    x->count = uint64_t(rows) * uint64_t(cols) * (complex ? 2 : 1);
    x->type = (keep & ~tw::DATAFRAME) | MAT | (complex ? tw::COMPLEX : 0);
}

} // namespace

// Rows and columns of pivots under tol are zeroed; the others are swept. A
// pivot of exactly zero is zeroed whatever tol is: dividing by it would fill
// the generalised inverse with infinities and NaNs.
void sweep_inverse(double* a, int64_t n, double tol) {
    for (int64_t k = 0; k < n; ++k) {
        const double d = a[k * n + k];
        if (tol > std::fabs(d) || d == 0.0) {
            for (int64_t j = 0; j < n; ++j) a[k * n + j] = 0.0;
            for (int64_t i = 0; i < n; ++i) a[i * n + k] = 0.0;
            continue;
        }
        for (int64_t j = 0; j < n; ++j) a[k * n + j] = a[k * n + j] / d;
        for (int64_t i = 0; i < n; ++i) {
            if (i == k) continue;
            const double f = a[i * n + k];
            for (int64_t j = 0; j < n; ++j) {
                if (j == k) continue;
                const double p = a[k * n + j] * f;
                a[i * n + j] = a[i * n + j] - p;
            }
        }
        for (int64_t i = 0; i < n; ++i)
            if (i != k) a[i * n + k] = -a[i * n + k] / d;
        a[k * n + k] = 1.0 / d;
    }
}

int intrinsic_vech(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    if (type_code(x) == SCALAR) return top;
    if (type_code(x) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    // The empty matrix (one missing word under the empty flag) has no
    // triangle: it stays the empty matrix, never a missing value.
    if (x->type & tw::EMPTY) return top;
    if (x->rows != x->cols) return c.fail(ERR_NOT_SQUARE);
    const int64_t n = x->rows, m = n * (n + 1) / 2;
    const bool complex = value_is_complex(x);
    double* out = alloc_doubles(uint64_t(complex ? 2 * m : m));
    if (!out) return c.fail(ERR_NO_MEMORY);
    const auto* src = static_cast<const double*>(x->data);
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
        const double* s = src + part * n * n;
        double* d = out + part * m;
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j <= i; ++j) *d++ = s[i * n + j];
    }
    install(c, out, m, 1, complex);
    return top;
}

int intrinsic_xpnd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    if (type_code(x) == SCALAR) return top;
    if (type_code(x) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    if (x->type & tw::EMPTY) return top;
    if (x->cols != 1) return c.fail(ERR_NOT_COLUMN);
    const int64_t m = x->rows;
    const auto n = int64_t((std::sqrt(8.0 * double(m) + 1.0) - 1.0) * 0.5);
    if (m != n * (n + 1) / 2) return c.fail(ERR_NOT_SQUARE);
    const bool complex = value_is_complex(x);
    double* out = alloc_doubles(uint64_t(complex ? 2 * n * n : n * n));
    if (!out) return c.fail(ERR_NO_MEMORY);
    const auto* src = static_cast<const double*>(x->data);
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
        const double* s = src + part * m;
        double* d = out + part * n * n;
        // The mirrored imaginary parts change sign: the result is Hermitian.
        const double mirror = part ? -1.0 : 1.0;
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j <= i; ++j) {
                const double v = *s++;
                d[i * n + j] = v;
                if (j != i) d[j * n + i] = mirror * v;
            }
    }
    install(c, out, n, n, complex);
    return top;
}

int intrinsic_vecr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    const uint32_t t = type_code(x);
    if (t == SCALAR || t == STRING) return top;
    if (t == MAT || t == STRARRAY) {
        value_drop_metadata(ws, x);
        x->rows = x->rows * x->cols;
        x->cols = 1;
        return top;
    }
    if (t != ARRAY) return c.fail(ERR_TYPE_OR_ARGS);
    const uint64_t words = x->count - uint64_t(x->rows);
    double* out = alloc_doubles(words);
    if (!out) return c.fail(ERR_NO_MEMORY);
    if (words) std::memcpy(out, array_elements(x), words * sizeof(double));
    const bool complex = value_is_complex(x);
    install(c, out, int64_t(complex ? words / 2 : words), 1, complex);
    return top;
}

int intrinsic_invswp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    if (la::promote_operand(x)) return c.fail(ERR_NO_MEMORY);
    if (type_code(x) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return c.fail(ERR_COMPLEX);
    if (x->rows != x->cols) return c.fail(ERR_SQUARE_TO_INVERT);
    value_drop_metadata(ws, x);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    sweep_inverse(static_cast<double*>(x->data), x->rows, ctx->crout_tol);
    return top;
}
