// lu(x): L and U with x = L U through LAPACK (L a row permutation of a unit
// lower triangle), in x's slot and the one above. crout(x) and croutp(x):
// the engine's own Crout factor packed into one matrix (L on and below the
// diagonal, unit-diagonal U above), without and with row pivoting; croutp
// appends the row order as a last row. crout and croutp leave det x for
// detl; lu does not.

#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "la_frame.h"
#include "linalg.h"
#include "linalg_handlers.h"
#include "mkl_lapack_lu.h"
#include "negligible_imag.h"

namespace {

int crout_driver(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top, int pivoting) {
    auto fail = [&](int number) { return raise_error(ws, stack, holder, top, number); };
    if (la::operands_missing(ctx, top, 1)) return fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (la::promote_operand(x)) return fail(ERR_NO_MEMORY);
    if (x->type & tw::TARGET) return fail(ERR_BAD_EXPRESSION);
    // Only a dense matrix may be read as one.
    if (type_code(x) != MAT) return fail(ERR_TYPE_OR_ARGS);
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return fail(ERR_COMPLEX);
    if (x->rows != x->cols) return fail(ERR_NOT_SQUARE);
    value_drop_metadata(ws, x);
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const uint64_t words = nn + (pivoting ? uint64_t(n) : 0);
    if (!value_owns_data(x) || pivoting) {
        double* d = nullptr;
        if (value_owns_data(x)) {
            d = static_cast<double*>(std::realloc(x->data, size_t(words ? words : 1) * 8));
        } else {
            d = static_cast<double*>(std::malloc(size_t(words ? words : 1) * 8));
            if (d && nn) std::memcpy(d, x->data, nn * 8);
        }
        if (!d) return fail(ERR_NO_MEMORY);
        x->data = d;
        x->type &= ~tw::NOT_OWNED;
    }
    auto* a = static_cast<double*>(x->data);
    transpose_square_inplace(a, n);
    auto* perm = static_cast<uint64_t*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(uint64_t)));
    if (!perm) {
        transpose_square_inplace(a, n);
        return fail(ERR_NO_MEMORY);
    }
    const int st = crout_lu(a, perm, n, pivoting, &ctx->last_determinant.real,
                            &ctx->last_determinant.is_complex, ctx->crout_tol);
    if (st != 0) {
        std::free(perm);
        transpose_square_inplace(a, n);
        return fail(pivoting ? ERR_SINGULAR : ERR_ZERO_PIVOT);
    }
    ctx->last_determinant.imag = 0.0;
    transpose_square_inplace(a, n);
    if (pivoting) {
        for (int64_t i = 0; i < n; ++i) a[nn + uint64_t(i)] = double(perm[i] + 1);
        x->rows = n + 1;
        x->count = words;
    }
    std::free(perm);
    return top;
}

} // namespace

int intrinsic_crout(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return crout_driver(ws, ctx, stack, holder, top, 0);
}

int intrinsic_croutp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return crout_driver(ws, ctx, stack, holder, top, 1);
}

int intrinsic_lu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top) {
    auto fail = [&](int number) { return raise_error(ws, stack, holder, top, number); };
    if (la::operands_missing(ctx, top, 1)) return fail(ERR_BAD_EXPRESSION);
    if (top + 1 >= int(ws->local_slot_limit)) return fail(ERR_EXEC_STACK_TOO_DEEP);
    ValueDescriptor* x = &stack[top];
    // The shape is tested before the kind: a string of two characters is
    // not square.
    if (x->rows != x->cols) return fail(ERR_NOT_SQUARE);
    if (type_code(x) != MAT) return fail(ERR_NOT_DENSE_MATRIX);
    // The empty matrix's placeholder element is nothing to factor (L kept
    // the empty flag while U came out as an ordinary missing value).
    if (x->type & tw::EMPTY) return fail(ERR_EMPTY_MATRIX);
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const bool complex = value_is_complex(x) && !drop_negligible_imag(ctx, x);
    const int parts = complex ? 2 : 1;
    const size_t block = size_t(nn ? nn : 1) * 8 * size_t(parts);
    auto* ipiv = static_cast<mkl::MKL_INT*>(std::malloc(size_t(n > 0 ? n : 1) * 8));
    auto* sigma = static_cast<int64_t*>(std::malloc(size_t(n + 1) * 8));
    auto* f = static_cast<double*>(std::malloc(block));
    auto* l = static_cast<double*>(std::calloc(1, block));
    auto* u = static_cast<double*>(std::calloc(1, block));
    auto release = [&] {
        std::free(ipiv);
        std::free(sigma);
        std::free(f);
        std::free(l);
        std::free(u);
    };
    if (!ipiv || !sigma || !f || !l || !u) {
        release();
        return fail(ERR_NO_MEMORY);
    }
    const auto* xd = static_cast<const double*>(x->data);
    const mkl::MKL_INT order = n, lda = n > 0 ? n : 1;
    mkl::MKL_INT info = 0;
    int st;
    if (complex) {
        complex_split_to_interleaved('T', xd, xd + nn, f, n, n);
        st = mkl::zgetrf(&order, &order, reinterpret_cast<mkl::MKL_Complex16*>(f), &lda, ipiv,
                         &info);
        info = 0;
    } else {
        transpose_real(xd, n, n, f);
        st = mkl::dgetrf(&order, &order, f, &lda, ipiv, &info);
    }
    if (st != mkl::BLAS_OK || info < 0) {
        release();
        return fail(ERR_INTERNAL_SUPPORT);
    }
    if (info > 0) {
        release();
        return fail(ERR_SINGULAR);
    }
    for (int64_t i = 0; i <= n; ++i) sigma[i] = i;
    for (int64_t k = n - 1; k >= 0; --k) std::swap(sigma[k], sigma[ipiv[k] - 1]);
    // F(i, j) of the column-major factor: real part, imaginary part.
    auto fr = [&](int64_t i, int64_t j) { return complex ? f[2 * (j * n + i)] : f[j * n + i]; };
    auto fi = [&](int64_t i, int64_t j) { return f[2 * (j * n + i) + 1]; };
    for (int64_t i = 0; i < n; ++i) {
        const int64_t s = sigma[i];
        for (int64_t j = 0; j < n; ++j) {
            if (j == s) l[i * n + j] = 1.0;
            if (j < s) {
                l[i * n + j] = fr(s, j);
                if (complex) l[nn + i * n + j] = fi(s, j);
            }
            if (j >= i) {
                u[i * n + j] = fr(i, j);
                if (complex) u[nn + i * n + j] = fi(i, j);
            }
        }
    }
    std::free(ipiv);
    std::free(sigma);
    std::free(f);
    const uint32_t kept = x->type & ~(tw::NOT_OWNED | tw::DATAFRAME);
    value_release(ws, x);
    x->type = kept;
    x->data = l;
    x->rows = n;
    x->cols = n;
    x->count = nn * uint64_t(parts);
    ValueDescriptor* y = &stack[top + 1];
    *y = ValueDescriptor{};
    y->type = MAT | (complex ? tw::COMPLEX : 0);
    y->data = u;
    y->rows = n;
    y->cols = n;
    y->count = nn * uint64_t(parts);
    return top + 1;
}
