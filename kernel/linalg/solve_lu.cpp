// The engine's own blocked LU solve of one real system, and the LAPACK dgesv
// wrapper for one right-hand side.
//
// lu_factor_blocked reads the row-major engine matrix A as its column-major
// view W = A' (W(i, j) = a[j * n + i]) and factors W = P L U right-looking in
// column blocks. Every product is stored before it is added, and each sum
// runs in a fixed order, so the factors are the same bit for bit everywhere.

#include <cmath>

#include "linalg.h"
#include "mkl_lapack.h"

namespace {

inline double& w(double* a, int64_t n, int64_t i, int64_t j) {
    return a[j * n + i];
}

void swap_rows(double* a, int64_t n, int64_t r1, int64_t r2, int64_t c0, int64_t c1) {
    for (int64_t c = c0; c < c1; ++c) {
        const double t = w(a, n, r1, c);
        w(a, n, r1, c) = w(a, n, r2, c);
        w(a, n, r2, c) = t;
    }
}

} // namespace

int64_t lu_factor_blocked(double* a, int64_t n, int64_t* pivots, int64_t nb) {
    if (nb < 1) nb = 1;
    for (int64_t J = 0; J < n; J += nb) {
        const int64_t E = J + nb < n ? J + nb : n;
        for (int64_t j = J; j < E; ++j) {
            int64_t p = j;
            double best = std::fabs(w(a, n, j, j));
            for (int64_t i = j + 1; i < n; ++i) {
                const double v = std::fabs(w(a, n, i, j));
                if (v > best) {
                    best = v;
                    p = i;
                }
            }
            pivots[j] = p;
            if (best == 0.0) return j;
            if (p != j) swap_rows(a, n, j, p, J, E);
            const double r = 1.0 / w(a, n, j, j);
            for (int64_t i = j + 1; i < n; ++i) w(a, n, i, j) = w(a, n, i, j) * r;
            for (int64_t c = j + 1; c < E; ++c) {
                const double t = w(a, n, j, c);
                for (int64_t i = j + 1; i < n; ++i) {
                    const double prod = w(a, n, i, j) * t;
                    w(a, n, i, c) = w(a, n, i, c) - prod;
                }
            }
        }
        for (int64_t j = J; j < E; ++j)
            if (pivots[j] != j) {
                swap_rows(a, n, j, pivots[j], 0, J);
                swap_rows(a, n, j, pivots[j], E, n);
            }
        if (E < n) {
            for (int64_t c = E; c < n; ++c)
                for (int64_t m = J; m < E; ++m) {
                    const double t = w(a, n, m, c);
                    for (int64_t r = m + 1; r < E; ++r) {
                        const double prod = w(a, n, r, m) * t;
                        w(a, n, r, c) = w(a, n, r, c) - prod;
                    }
                }
            for (int64_t c = E; c < n; ++c)
                for (int64_t i = E; i < n; ++i) {
                    double s = w(a, n, i, J) * w(a, n, J, c);
                    for (int64_t m = J + 1; m < E; ++m) {
                        const double prod = w(a, n, i, m) * w(a, n, m, c);
                        s = s + prod;
                    }
                    w(a, n, i, c) = w(a, n, i, c) - s;
                }
        }
    }
    return -1;
}

int64_t lu_solve_blocked(double* a, double* b, int64_t n, int64_t* pivots, int64_t nb) {
    if (n < 1) return 0;
    if (lu_factor_blocked(a, n, pivots, nb) >= 0) return 1;
    // W = A', so A = U' L' P': forward with U', back with the unit L', then
    // the interchanges undone (LAPACK's dgetrs with TRANS = 'T').
    for (int64_t k = 0; k < n; ++k) {
        b[k] = b[k] / a[k * n + k];
        for (int64_t i = k + 1; i < n; ++i) {
            const double prod = a[i * n + k] * b[k];
            b[i] = b[i] - prod;
        }
    }
    for (int64_t k = n - 1; k >= 1; --k)
        for (int64_t i = 0; i < k; ++i) {
            const double prod = a[i * n + k] * b[k];
            b[i] = b[i] - prod;
        }
    for (int64_t j = n - 1; j >= 0; --j)
        if (pivots[j] != j) {
            const double t = b[j];
            b[j] = b[pivots[j]];
            b[pivots[j]] = t;
        }
    return 0;
}

int64_t dgesv_one_rhs(double* a, double* b, int64_t n, int64_t* pivots) {
    const mkl::MKL_INT nn = n, one = 1, ld = n > 0 ? n : 1;
    mkl::MKL_INT info = 0;
    // A refusal of the layer (a count beyond 32 bits) is reported like an
    // illegal argument: no solution was computed.
    if (mkl::dgesv(&nn, &one, a, &ld, pivots, b, &ld, &info) != mkl::BLAS_OK) return -1;
    return info;
}
