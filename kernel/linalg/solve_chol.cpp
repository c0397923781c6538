// The engine's own Cholesky factorisation and solve on row-major storage
// (LINPACK dpofa and dposl), with the reference-BLAS daxpy they use.
//
// The factor L (L L' = A) is left in the diagonal and the strictly lower
// triangle; the strictly upper triangle is neither read nor written.

#include <cmath>
#include <cstring>

#include "linalg.h"

namespace {

double dot_unit(int64_t n, const double* x, const double* y) {
    double s = 0.0;
    for (int64_t i = 0; i < n; ++i) s = s + x[i] * y[i];
    return s;
}

void set_real_determinant(ExecContext* ctx, double det) {
    ctx->last_determinant.is_complex = 0;
    ctx->last_determinant.real = det;
    ctx->last_determinant.imag = 0.0;
}

// Back and forward substitution with L for one contiguous right-hand side.
void solve_vector(const double* a, int64_t n, double* b) {
    for (int64_t r = 0; r < n; ++r) b[r] = (b[r] - dot_unit(r, a + r * n, b)) / a[r * n + r];
    for (int64_t r = n - 1; r >= 0; --r) {
        b[r] = b[r] / a[r * n + r];
        blas_daxpy(r, a + r * n, 1, b, 1, -b[r]);
    }
}

} // namespace

void blas_daxpy(int64_t n, const double* x, int64_t incx, double* y, int64_t incy, double alpha) {
    if (n < 1 || alpha == 0.0) return;
    if (incx == 1 && incy == 1) {
        const int64_t head = n % 4;
        for (int64_t i = 0; i < head; ++i) y[i] = y[i] + alpha * x[i];
        for (int64_t i = head; i < n; i += 4) {
            y[i] = y[i] + alpha * x[i];
            y[i + 1] = y[i + 1] + alpha * x[i + 1];
            y[i + 2] = y[i + 2] + alpha * x[i + 2];
            y[i + 3] = y[i + 3] + alpha * x[i + 3];
        }
        return;
    }
    int64_t ix = incx < 0 ? (1 - n) * incx : 0;
    int64_t iy = incy < 0 ? (1 - n) * incy : 0;
    for (int64_t i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] = y[iy] + alpha * x[ix];
}

int chol_factor_own(ExecContext* ctx, double* a, int64_t n) {
    if (n <= 0) {
        set_real_determinant(ctx, 1.0);
        return 0;
    }
    if (n == 1) {
        set_real_determinant(ctx, a[0]);
        uint64_t bits;
        std::memcpy(&bits, a, 8);
        if (((bits >> 48) & 0x7FFF) >= 0x7FF1) return 1;
        a[0] = std::sqrt(a[0]);
        return 0;
    }
    double det = 1.0;
    for (int64_t j = 0; j < n; ++j) {
        double* row_j = a + j * n;
        double s = 0.0;
        for (int64_t k = 0; k < j; ++k) {
            const double t = (row_j[k] - dot_unit(k, a + k * n, row_j)) / a[k * n + k];
            row_j[k] = t;
            s = s + t * t;
        }
        s = row_j[j] - s;
        // A NaN s passes, as in LINPACK: it propagates into the solution.
        if (ctx->chol_tol > s) return 1;
        det = det * s;
        row_j[j] = std::sqrt(s);
    }
    set_real_determinant(ctx, det);
    return 0;
}

void chol_solve_own(const double* factor, int64_t n, double* b, int64_t k, double* work) {
    if (n <= 0) return;
    if (n == 1) {
        const double d = factor[0] * factor[0];
        for (int64_t c = 0; c < k; ++c) b[c] = b[c] / d;
        return;
    }
    if (k == 1) {
        solve_vector(factor, n, b);
        return;
    }
    for (int64_t c = 0; c < k; ++c) {
        for (int64_t r = 0; r < n; ++r) work[r] = b[r * k + c];
        solve_vector(factor, n, work);
        for (int64_t r = 0; r < n; ++r) b[r * k + c] = work[r];
    }
}
