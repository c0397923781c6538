// The engine's own Crout LU factorisation and its substitutions, used by the
// "/" operator for small square systems and by the Crout intrinsics.
//
// The matrix is column-major (element (r, c) at c * n + r). Rows stay in
// place: pivoting swaps entries of the permutation vector only, and every
// access to a row goes through it. Each sum is accumulated from t = 0
// upwards, one product at a time, so results are reproducible to the bit.

#include <cmath>
#include <cstring>

#include "linalg.h"

namespace {

// The kernels' NaN test: the high 16 bits with the sign cleared above 0x7FF0
// (every missing value and every quiet NaN; the infinities pass).
bool is_nan_or_missing(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return ((bits >> 48) & 0x7FFF) > 0x7FF0;
}

} // namespace

double crout_dot(int64_t k, int64_t stride, const uint64_t* perm, const double* a,
                 const double* b) {
    double s = 0.0;
    for (int64_t t = 0; t < k; ++t) s = s + a[perm[t]] * b[t * stride];
    return s;
}

double dot_strided(int64_t n, int64_t incx, int64_t incy, const double* x, const double* y) {
    double s = 0.0;
    for (int64_t i = 0; i < n; ++i) s = s + x[i * incx] * y[i * incy];
    return s;
}

void crout_pivot_search(int64_t n, int64_t j, uint64_t* perm, const double* column, int* parity) {
    int64_t p = j;
    double best = std::fabs(column[perm[j]]);
    for (int64_t i = j + 1; i < n; ++i) {
        const double v = std::fabs(column[perm[i]]);
        if (v > best) {
            best = v;
            p = i;
        }
    }
    if (perm[p] != perm[j]) {
        *parity ^= 1;
        const uint64_t t = perm[j];
        perm[j] = perm[p];
        perm[p] = t;
    }
}

int crout_lu(double* a, uint64_t* perm, int64_t n, int pivoting, double* det, uint32_t* det_flag,
             double tol) {
    *det_flag = 0;
    if (n < 1) {
        *det = 1.0;
        return 0;
    }
    if (n == 1) {
        *det = a[0];
        if (is_nan_or_missing(a[0])) return -1;
        perm[0] = 0;
        return 0;
    }
    for (int64_t i = 0; i < n; ++i) perm[i] = static_cast<uint64_t>(i);
    int parity = 0;
    for (int64_t j = 0; j < n; ++j) {
        double* col = a + j * n;
        // Column j of L: A(perm[i], j) -= sum over t < j of L(i, t) U(t, j).
        for (int64_t i = j; i < n; ++i)
            col[perm[i]] = col[perm[i]] - crout_dot(j, n, perm, col, a + perm[i]);
        if (pivoting) crout_pivot_search(n, j, perm, col, &parity);
        const double pivot = col[perm[j]];
        if (tol > std::fabs(pivot)) {
            *det = std::fabs(pivot);
            return 1;
        }
        // Row j of U, right of the diagonal (unit diagonal, not stored).
        for (int64_t c = j + 1; c < n; ++c) {
            double* cc = a + c * n;
            cc[perm[j]] = (cc[perm[j]] - crout_dot(j, n, perm, cc, a + perm[j])) / pivot;
        }
    }
    double d = 1.0;
    for (int64_t i = 0; i < n; ++i) d = d * a[i * n + perm[i]];
    *det = parity ? -d : d;
    return 0;
}

void crout_solve_one(const double* factor, const double* rhs, double* x, const uint64_t* perm,
                     int64_t n) {
    // Forward with L (its diagonal stored), then back with the unit U.
    for (int64_t i = 0; i < n; ++i)
        x[i] = (rhs[perm[i]] - dot_strided(i, 1, n, x, factor + perm[i])) / factor[i * n + perm[i]];
    for (int64_t i = n - 2; i >= 0; --i)
        x[i] = x[i] - dot_strided(n - 1 - i, 1, n, x + i + 1, factor + perm[i] + (i + 1) * n);
}

void crout_solve(const double* factor, const double* rhs, double* x, const uint64_t* perm,
                 int64_t n, int64_t m) {
    for (int64_t k = 0; k < m; ++k) crout_solve_one(factor, rhs + k * n, x + k * n, perm, n);
}

void transpose_square_inplace(double* a, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) {
            const double t = a[i * n + j];
            a[i * n + j] = a[j * n + i];
            a[j * n + i] = t;
        }
}
