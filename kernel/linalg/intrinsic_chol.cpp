// chol(A): the upper triangular Cholesky factor R (R'R = A) of a symmetric
// or Hermitian positive definite matrix, through LAPACK, reading A's upper
// triangle. invpd(A): the inverse of a symmetric positive definite matrix or
// of every square slice of an array, reading the lower triangle: the own
// LINPACK kernels up to order 12, LAPACK above and for every slice. Both
// leave det A for detl; a matrix that is not positive definite is error 121,
// or with trapping on the missing value 10 (chol) or 20 (invpd).

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "eigen/eigen_kernels.h"
#include "error_numbers.h"
#include "errors.h"
#include "la_frame.h"
#include "linalg.h"
#include "linalg_handlers.h"
#include "mkl_lapack_chol.h"
#include "moment_routines.h"
#include "ndarray.h"
#include "negligible_imag.h"

namespace {

constexpr uint32_t TRAP_CHOL = 10;
constexpr uint32_t TRAP_INVPD = 20;
constexpr int64_t INVPD_OWN_MAX_ORDER = 12;

void set_real_det(ExecContext* ctx, double d) {
    ctx->last_determinant.is_complex = 0;
    ctx->last_determinant.real = d;
    ctx->last_determinant.imag = 0.0;
}

struct Call : la::Frame {
    int not_pd(uint32_t code) const {
        return raise_or_trap_error(ctx, stack, holder, top, x(), code, ERR_NOT_POSITIVE_DEFINITE);
    }
};

// The complex factor of zpotrf (interleaved, pair i n + j is element (i, j))
// into split storage with zeros below the diagonal.
void chol_unpack_complex(double* dst, const double* src, int64_t n) {
    const int64_t nn = n * n;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            const bool upper = j >= i;
            dst[i * n + j] = upper ? src[2 * (i * n + j)] : 0.0;
            dst[nn + i * n + j] = upper ? src[2 * (i * n + j) + 1] : 0.0;
        }
}

int chol_complex(const Call& c) {
    ValueDescriptor* x = c.x();
    const int64_t n = x->rows, nn = n * n;
    auto* data = static_cast<double*>(x->data);
    auto* buf = static_cast<double*>(std::malloc(size_t(2 * (nn ? nn : 1)) * sizeof(double)));
    if (!buf) return c.fail(ERR_NO_MEMORY);
    complex_split_to_interleaved('N', data, data + nn, buf, n, n);
    const mkl::MKL_INT order = n, lda = n > 0 ? n : 1;
    mkl::MKL_INT info = 0;
    const int st =
        mkl::zpotrf("L", &order, reinterpret_cast<mkl::MKL_Complex16*>(buf), &lda, &info);
    if (st != mkl::BLAS_OK || info < 0) {
        std::free(buf);
        return c.fail(ERR_INTERNAL_SUPPORT);
    }
    if (info > 0) {
        std::free(buf);
        return c.not_pd(TRAP_CHOL);
    }
    double* out = data;
    if (!value_owns_data(x)) {
        out = static_cast<double*>(std::malloc(size_t(2 * (nn ? nn : 1)) * sizeof(double)));
        if (!out) {
            std::free(buf);
            return c.fail(ERR_NO_MEMORY);
        }
    }
    chol_unpack_complex(out, buf, n);
    std::free(buf);
    x->data = out;
    x->count = uint64_t(2 * nn);
    x->type = (x->type & ~tw::NOT_OWNED) | tw::COMPLEX;
    double pr = 1.0, pi = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double dr = out[i * n + i], di = out[nn + i * n + i];
        const double r = pr * dr - pi * di, im = pr * di + pi * dr;
        pr = r;
        pi = im;
    }
    c.ctx->last_determinant.is_complex = 1;
    c.ctx->last_determinant.real = pr * pr - pi * pi;
    c.ctx->last_determinant.imag = 2.0 * pr * pi;
    return c.top;
}

// dpotrf on the row-major a seen by LAPACK as its transpose: uplo 'U' works
// on the row-major lower triangle. The determinant, (product of the
// diagonal)^2, is stored whatever the status. Returns LAPACK's status, or -1
// when the call is refused.
int64_t chol_factor_lapack(ExecContext* ctx, double* a, int64_t n, const char* uplo) {
    const mkl::MKL_INT order = n, lda = n > 0 ? n : 1;
    mkl::MKL_INT info = 0;
    if (mkl::dpotrf(uplo, &order, a, &lda, &info) != mkl::BLAS_OK) return -1;
    double p = 1.0;
    for (int64_t i = 0; i < n; ++i) p = p * a[i * n + i];
    set_real_det(ctx, p * p);
    return info;
}

void chol_inverse_lapack(double* a, int64_t n) {
    const mkl::MKL_INT order = n, lda = n > 0 ? n : 1;
    mkl::MKL_INT info = 0;
    mkl::dpotri("U", &order, a, &lda, &info);
}

// inv(A) into the lower triangle from the factor L of chol_factor_own
// (LINPACK dpodi on row-major storage, inverse only).
void chol_inverse_own(double* a, int64_t n) {
    auto row = [&](int64_t r) { return a + r * n; };
    for (int64_t k = 0; k < n; ++k) {
        a[k * n + k] = 1.0 / a[k * n + k];
        blas_dscal(k, row(k), 1, -a[k * n + k]);
        for (int64_t j = k + 1; j < n; ++j) {
            const double t = a[j * n + k];
            a[j * n + k] = 0.0;
            blas_daxpy(k + 1, row(k), 1, row(j), 1, t);
        }
    }
    for (int64_t j = 0; j < n; ++j) {
        for (int64_t k = 0; k < j; ++k) blas_daxpy(k + 1, row(j), 1, row(k), 1, a[j * n + k]);
        blas_dscal(j + 1, row(j), 1, a[j * n + j]);
    }
}

int invpd_scalar(const Call& c, double v) {
    if (v < 0) return c.not_pd(TRAP_INVPD);
    set_real_det(c.ctx, v);
    value_set_scalar(c.x(), la::reciprocal_signed(v));
    return c.top;
}

int invpd_array(const Call& c) {
    ValueDescriptor* x = c.x();
    la::SquareSlices s{};
    const int layout = la::square_slice_layout(x, &s);
    if (layout) return c.fail(layout);
    if (value_is_complex(x) && !drop_negligible_imag_array(c.ctx, x)) return c.fail(ERR_COMPLEX);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    if (s.n < 1) return c.top;
    double* e = array_elements(x);
    const uint64_t nn = uint64_t(s.n) * uint64_t(s.n);
    for (int64_t k = 0; k < s.slices; ++k) {
        double* a = e + uint64_t(k) * nn;
        if (chol_factor_lapack(c.ctx, a, s.n, "U") != 0) {
            if (!trap_enabled(c.ctx)) return c.fail(ERR_NOT_POSITIVE_DEFINITE);
            const uint64_t bits = missing_with_code(TRAP_INVPD);
            std::memcpy(a, &bits, 8);
            continue;
        }
        chol_inverse_lapack(a, s.n);
        symmetrize_from_lower(a, s.n);
    }
    return c.top;
}

} // namespace

int intrinsic_chol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    if (type_code(x) == SCALAR) {
        if (x->inl.d < 0) return c.not_pd(TRAP_CHOL);
        value_set_scalar(x, std::sqrt(x->inl.d));
        return top;
    }
    if (type_code(x) != MAT) return c.fail(ERR_NOT_DENSE_MATRIX);
    if (x->rows != x->cols) return c.fail(ERR_NOT_SQUARE);
    if (value_is_complex(x)) return chol_complex(c);
    value_drop_metadata(ws, x);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    const int64_t n = x->rows;
    auto* a = static_cast<double*>(x->data);
    const mkl::MKL_INT order = n, lda = n > 0 ? n : 1;
    mkl::MKL_INT info = 0;
    if (mkl::dpotrf("L", &order, a, &lda, &info) != mkl::BLAS_OK || info < 0)
        return c.fail(ERR_INTERNAL_SUPPORT);
    if (info > 0) return c.not_pd(TRAP_CHOL);
    double p = 1.0;
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < i; ++j) a[i * n + j] = 0.0;
        p = p * a[i * n + i];
    }
    set_real_det(ctx, p * p);
    return top;
}

int intrinsic_invpd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    if (type_code(x) == SCALAR) return invpd_scalar(c, x->inl.d);
    if (x->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    if (type_code(x) == ARRAY) return invpd_array(c);
    if (type_code(x) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    // The empty matrix is its own inverse, as under inv: it stays empty
    // rather than turning into a scalar missing value.
    if (x->type & tw::EMPTY) return top;
    if (x->rows != x->cols) return c.fail(ERR_SQUARE_TO_INVERT);
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return c.fail(ERR_COMPLEX);
    value_drop_metadata(ws, x);
    const int64_t n = x->rows;
    if (n == 1) {
        const double v = static_cast<const double*>(x->data)[0];
        value_release(ws, x);
        value_set_scalar(x, v);
        return invpd_scalar(c, v);
    }
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    auto* a = static_cast<double*>(x->data);
    if (n <= INVPD_OWN_MAX_ORDER) {
        if (chol_factor_own(ctx, a, n)) return c.not_pd(TRAP_INVPD);
        chol_inverse_own(a, n);
    } else {
        if (chol_factor_lapack(ctx, a, n, "U") != 0) return c.not_pd(TRAP_INVPD);
        chol_inverse_lapack(a, n);
    }
    symmetrize_from_lower(a, n);
    return top;
}
