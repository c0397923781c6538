// Singular value decomposition of a real matrix (the LINPACK algorithm
// dsvdc): Householder bidiagonalisation, generation of U and V, then the
// implicitly shifted QR iteration of Golub, Kahan and Reinsch on the
// bidiagonal matrix. x, u and v are column-major with leading dimensions.
#include <algorithm>
#include <cmath>
#include <utility>

#include "eigen/eigen_kernels.h"
#include "eigen/svd_support.h"
#include "linalg.h"

using svd_support::BidiagonalCase;
using svd_support::classify_bidiagonal;
using svd_support::euclid_norm;
using svd_support::golub_kahan_start;
using svd_support::vector_dot;

namespace {

// Columns j and k of a column-major matrix rotated by (cs, sn) over rows 1..rows.
void rotate_columns(double* a, int64_t lda, int64_t rows, int64_t j, int64_t k, double cs,
                    double sn) {
    double* cj = a + (j - 1) * lda;
    double* ck = a + (k - 1) * lda;
    for (int64_t i = 0; i < rows; ++i) {
        const double x = cj[i], y = ck[i];
        cj[i] = cs * x + sn * y;
        ck[i] = cs * y - sn * x;
    }
}

} // namespace

void dsvdc(double* x, int64_t ldx, int64_t n, int64_t p, double* s, double* e, double* u,
           int64_t ldu, double* v, int64_t ldv, double* work, int32_t job, int64_t* info,
           int64_t max_sweeps) {
    *info = 0;
    if (n < 1 || p < 1) return;
    auto X = [x, ldx](int64_t i, int64_t j) -> double& { return x[(i - 1) + (j - 1) * ldx]; };
    auto U = [u, ldu](int64_t i, int64_t j) -> double& { return u[(i - 1) + (j - 1) * ldu]; };
    auto V = [v, ldv](int64_t i, int64_t j) -> double& { return v[(i - 1) + (j - 1) * ldv]; };
    auto S = [s](int64_t i) -> double& { return s[i - 1]; };
    auto E = [e](int64_t i) -> double& { return e[i - 1]; };
    auto W = [work](int64_t i) -> double& { return work[i - 1]; };

    const int32_t jobu = (job % 100) / 10;
    const int64_t ncu = jobu > 1 ? std::min(n, p) : n;
    const bool wantu = jobu != 0;
    const bool wantv = job % 10 != 0;
    const int64_t nct = std::min(n - 1, p);
    const int64_t nrt = std::max<int64_t>(0, std::min(p - 2, n));
    const int64_t lu = std::max(nct, nrt);

    // Reduction to bidiagonal form.
    for (int64_t l = 1; l <= lu; ++l) {
        const int64_t lp1 = l + 1;
        if (l <= nct) {
            // The transformation of column l.
            S(l) = euclid_norm(n - l + 1, &X(l, l));
            if (S(l) != 0.0) {
                if (X(l, l) != 0.0) S(l) = std::copysign(std::fabs(S(l)), X(l, l));
                scale_vector(n - l + 1, 1.0 / S(l), &X(l, l), 1);
                X(l, l) = 1.0 + X(l, l);
            }
            S(l) = -S(l);
        }
        for (int64_t j = lp1; j <= p; ++j) {
            if (l <= nct && S(l) != 0.0) {
                const double t = -vector_dot(n - l + 1, &X(l, l), &X(l, j)) / X(l, l);
                blas_daxpy(n - l + 1, &X(l, l), 1, &X(l, j), 1, t);
            }
            // Row l of x, for the row transformation.
            E(j) = X(l, j);
        }
        if (wantu && l <= nct) {
            for (int64_t i = l; i <= n; ++i) U(i, l) = X(i, l);
        }
        if (l <= nrt) {
            // The transformation of row l.
            E(l) = euclid_norm(p - l, &E(lp1));
            if (E(l) != 0.0) {
                if (E(lp1) != 0.0) E(l) = std::copysign(std::fabs(E(l)), E(lp1));
                scale_vector(p - l, 1.0 / E(l), &E(lp1), 1);
                E(lp1) = 1.0 + E(lp1);
            }
            E(l) = -E(l);
            if (lp1 <= n && E(l) != 0.0) {
                for (int64_t i = lp1; i <= n; ++i) W(i) = 0.0;
                for (int64_t j = lp1; j <= p; ++j)
                    blas_daxpy(n - l, &X(lp1, j), 1, &W(lp1), 1, E(j));
                for (int64_t j = lp1; j <= p; ++j)
                    blas_daxpy(n - l, &W(lp1), 1, &X(lp1, j), 1, -E(j) / E(lp1));
            }
            if (wantv) {
                for (int64_t i = lp1; i <= p; ++i) V(i, l) = E(i);
            }
        }
    }

    // The final bidiagonal matrix of order m.
    int64_t m = std::min(p, n + 1);
    const int64_t nctp1 = nct + 1, nrtp1 = nrt + 1;
    if (nct < p) S(nctp1) = X(nctp1, nctp1);
    if (n < m) S(m) = 0.0;
    if (nrtp1 < m) E(nrtp1) = X(nrtp1, m);
    E(m) = 0.0;

    if (wantu) {
        for (int64_t j = nctp1; j <= ncu; ++j) {
            for (int64_t i = 1; i <= n; ++i) U(i, j) = 0.0;
            U(j, j) = 1.0;
        }
        for (int64_t l = nct; l >= 1; --l) {
            if (S(l) != 0.0) {
                for (int64_t j = l + 1; j <= ncu; ++j) {
                    const double t = -vector_dot(n - l + 1, &U(l, l), &U(l, j)) / U(l, l);
                    blas_daxpy(n - l + 1, &U(l, l), 1, &U(l, j), 1, t);
                }
                scale_vector(n - l + 1, -1.0, &U(l, l), 1);
                U(l, l) = 1.0 + U(l, l);
                for (int64_t i = 1; i <= l - 1; ++i) U(i, l) = 0.0;
            } else {
                for (int64_t i = 1; i <= n; ++i) U(i, l) = 0.0;
                U(l, l) = 1.0;
            }
        }
    }
    if (wantv) {
        for (int64_t l = p; l >= 1; --l) {
            const int64_t lp1 = l + 1;
            if (l <= nrt && E(l) != 0.0) {
                for (int64_t j = lp1; j <= p; ++j) {
                    const double t = -vector_dot(p - l, &V(lp1, l), &V(lp1, j)) / V(lp1, l);
                    blas_daxpy(p - l, &V(lp1, l), 1, &V(lp1, j), 1, t);
                }
            }
            for (int64_t i = 1; i <= p; ++i) V(i, l) = 0.0;
            V(l, l) = 1.0;
        }
    }

    // The QR iteration on the bidiagonal matrix.
    const int64_t mm = m;
    int64_t iter = 0;
    // Deflations and splits (cases 1 and 2) are no sweeps and leave iter
    // alone; a NaN can make them repeat for ever (a NaN s(m - 1) beside a
    // zeroed s(m) is found negligible again and again). In exact arithmetic
    // fewer than mm of them separate two sweeps, so every pass since the last
    // convergence is bounded as well.
    int64_t passes = 0;
    while (m > 0) {
        if (iter >= max_sweeps || passes > (max_sweeps + 1) * mm) {
            *info = m;
            return;
        }
        int64_t l = 0;
        const BidiagonalCase kind = classify_bidiagonal(
            m, &l, [&](int64_t i) { return std::fabs(S(i)); },
            [&](int64_t i) { return std::fabs(E(i)); }, [&](int64_t i) { S(i) = 0.0; },
            [&](int64_t i) { E(i) = 0.0; });
        if (kind != BidiagonalCase::Converged) ++passes;
        if (kind == BidiagonalCase::NegligibleLast) {
            // Deflate the negligible s(m).
            double f = E(m - 1);
            E(m - 1) = 0.0;
            for (int64_t k = m - 1; k >= l; --k) {
                double t1 = S(k), cs, sn;
                plane_rotation_setup(&t1, &f, &cs, &sn);
                S(k) = t1;
                if (k != l) {
                    f = -sn * E(k - 1);
                    E(k - 1) = cs * E(k - 1);
                }
                if (wantv) rotate_columns(v, ldv, p, k, m, cs, sn);
            }
        } else if (kind == BidiagonalCase::Split) {
            // Split at the negligible s(l - 1).
            double f = E(l - 1);
            E(l - 1) = 0.0;
            for (int64_t k = l; k <= m; ++k) {
                double t1 = S(k), cs, sn;
                plane_rotation_setup(&t1, &f, &cs, &sn);
                S(k) = t1;
                f = -sn * E(k);
                E(k) = cs * E(k);
                if (wantu) rotate_columns(u, ldu, n, k, l - 1, cs, sn);
            }
        } else if (kind == BidiagonalCase::Sweep) {
            // One QR sweep.
            double f, g;
            const double scale = std::max({std::fabs(S(m)), std::fabs(S(m - 1)),
                                           std::fabs(E(m - 1)), std::fabs(S(l)), std::fabs(E(l))});
            golub_kahan_start(scale, S(m), S(m - 1), E(m - 1), S(l), E(l), &f, &g);
            for (int64_t k = l; k <= m - 1; ++k) {
                double cs, sn;
                plane_rotation_setup(&f, &g, &cs, &sn);
                if (k != l) E(k - 1) = f;
                f = cs * S(k) + sn * E(k);
                E(k) = cs * E(k) - sn * S(k);
                g = sn * S(k + 1);
                S(k + 1) = cs * S(k + 1);
                if (wantv) rotate_columns(v, ldv, p, k, k + 1, cs, sn);
                plane_rotation_setup(&f, &g, &cs, &sn);
                S(k) = f;
                f = cs * E(k) + sn * S(k + 1);
                S(k + 1) = -sn * E(k) + cs * S(k + 1);
                g = sn * E(k + 1);
                E(k + 1) = cs * E(k + 1);
                if (wantu && k < n) rotate_columns(u, ldu, n, k, k + 1, cs, sn);
            }
            E(m - 1) = f;
            ++iter;
        } else {
            // s(l) has converged: make it non-negative and move it into order.
            if (S(l) < 0.0) {
                S(l) = -S(l);
                if (wantv) scale_vector(p, -1.0, &V(1, l), 1);
            }
            while (l != mm && S(l) < S(l + 1)) {
                std::swap(S(l), S(l + 1));
                if (wantv && l < p) swap_vectors(p, &V(1, l), 1, &V(1, l + 1), 1);
                if (wantu && l < n) swap_vectors(n, &U(1, l), 1, &U(1, l + 1), 1);
                ++l;
            }
            iter = 0;
            passes = 0;
            --m;
        }
    }
}
