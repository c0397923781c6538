// QL iterations with implicit shifts on a real symmetric tridiagonal matrix:
// the rational form for eigenvalues only (EISPACK tqlrat, 1983) and the form
// with plane rotations of the eigenvector matrix (EISPACK tql2, 1983).
//
// Both bound every search by n: the published routines rely on e(n) = 0 to
// stop the search for a negligible subdiagonal element, which a NaN can
// defeat, and these kernels report that case as ierr = -1 instead of reading
// past the arrays. An infinite entry, against which every subdiagonal element
// would look negligible, ends in ierr = l, l the eigenvalue being sought.
//
// The shifts take sqrt(p * p + 1) and the sweep of tridiag_ql_vectors
// sqrt(p * p + e * e) directly, with no scaling: where p grows beyond about
// 1e154 (a strongly graded matrix, or huge entries) the square overflows and
// the iteration ends in NaNs and a nonzero ierr instead of a result.
#include <cmath>
#include <utility>

#include "eigen/eigen_kernels.h"

namespace {

// The root r of the shift taken with the sign of p, a zero p of either sign
// counting as non-negative.
double signed_root(double r, double p) {
    return p >= 0.0 ? r : -r;
}

} // namespace

double relative_epsilon(double x) {
    return std::fabs(x) * 2.220446049250313e-16;
}

void tridiag_ql_vectors(int64_t nm, int64_t n, double* d, double* e, double* z, int64_t* ierr,
                        int64_t max_iterations) {
    *ierr = 0;
    if (n <= 1) return;
    auto Z = [z, nm](int64_t i, int64_t j) -> double& { return z[(i - 1) * nm + (j - 1)]; };
    auto D = [d](int64_t i) -> double& { return d[i - 1]; };
    auto E = [e](int64_t i) -> double& { return e[i - 1]; };

    for (int64_t i = 2; i <= n; ++i) E(i - 1) = E(i);
    E(n) = 0.0;
    double f = 0.0, tst1 = 0.0;
    for (int64_t l = 1; l <= n; ++l) {
        const double bound = std::fabs(D(l)) + std::fabs(E(l));
        if (tst1 < bound) tst1 = bound;
        // An infinite bound would count every subdiagonal element negligible
        // and pass the diagonal off as eigenvalues: eigenvalue l fails.
        if (std::isinf(tst1)) {
            *ierr = l;
            return;
        }
        int64_t m = l;
        while (m <= n && tst1 + std::fabs(E(m)) != tst1) ++m;
        if (m > n) {
            *ierr = -1;
            return;
        }
        if (m != l) {
            int64_t iterations = 0;
            do {
                if (iterations == max_iterations) {
                    *ierr = l;
                    return;
                }
                ++iterations;
                const int64_t l1 = l + 1;
                double g = D(l);
                double p = (D(l1) - g) / (2.0 * E(l));
                double r = std::sqrt(p * p + 1.0);
                D(l) = E(l) / (p + signed_root(r, p));
                D(l1) = E(l) * (p + signed_root(r, p));
                const double dl1 = D(l1);
                double h = g - D(l);
                for (int64_t i = l + 2; i <= n; ++i) D(i) -= h;
                f += h;
                // The QL sweep.
                p = D(m);
                double c = 1.0, c2 = 1.0, c3 = 1.0, s = 0.0, s2 = 0.0;
                const double el1 = E(l1);
                for (int64_t i = m - 1; i >= l; --i) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * E(i);
                    h = c * p;
                    r = std::sqrt(p * p + E(i) * E(i));
                    E(i + 1) = s * r;
                    s = E(i) / r;
                    c = p / r;
                    p = c * D(i) - s * g;
                    D(i + 1) = h + s * (c * g + s * D(i));
                    for (int64_t k = 1; k <= n; ++k) {
                        h = Z(k, i + 1);
                        Z(k, i + 1) = s * Z(k, i) + c * h;
                        Z(k, i) = c * Z(k, i) - s * h;
                    }
                }
                p = -s * s2 * c3 * el1 * E(l) / dl1;
                E(l) = s * p;
                D(l) = c * p;
            } while (tst1 + std::fabs(E(l)) > tst1);
        }
        D(l) += f;
    }
    // Selection sort, ascending; an equal later value never displaces an
    // earlier one.
    for (int64_t i = 1; i < n; ++i) {
        int64_t k = i;
        double p = D(i);
        for (int64_t j = i + 1; j <= n; ++j) {
            if (!(D(j) >= p)) {
                k = j;
                p = D(j);
            }
        }
        if (k != i) {
            D(k) = D(i);
            D(i) = p;
            for (int64_t j = 1; j <= n; ++j) std::swap(Z(j, i), Z(j, k));
        }
    }
}

void tridiag_ql_values(int64_t n, double* d, double* e2, int64_t* ierr, int64_t max_iterations) {
    *ierr = 0;
    if (n <= 1) return;
    auto D = [d](int64_t i) -> double& { return d[i - 1]; };
    auto E2 = [e2](int64_t i) -> double& { return e2[i - 1]; };

    for (int64_t i = 2; i <= n; ++i) E2(i - 1) = E2(i);
    E2(n) = 0.0;
    double f = 0.0, t = 0.0, b = 0.0, c = 0.0;
    for (int64_t l = 1; l <= n; ++l) {
        double h = std::fabs(D(l)) + std::sqrt(E2(l));
        if (!(t > h)) {
            t = h;
            b = relative_epsilon(t);
            c = b * b;
        }
        // As in tridiag_ql_vectors: with an infinite bound eigenvalue l fails.
        if (std::isinf(t)) {
            *ierr = l;
            return;
        }
        int64_t m = l;
        while (m <= n && !(E2(m) <= c)) ++m;
        if (m > n) {
            *ierr = -1;
            return;
        }
        double p;
        if (m == l) {
            p = D(l) + f;
        } else {
            int64_t iterations = 0;
            for (;;) {
                if (iterations == max_iterations) {
                    *ierr = l;
                    return;
                }
                ++iterations;
                const int64_t l1 = l + 1;
                double s = std::sqrt(E2(l));
                double g = D(l);
                p = (D(l1) - g) / (2.0 * s);
                const double r = std::sqrt(p * p + 1.0);
                D(l) = s / (p + signed_root(r, p));
                h = g - D(l);
                for (int64_t i = l1; i <= n; ++i) D(i) -= h;
                f += h;
                // The rational QL sweep on the squared subdiagonal.
                g = D(m);
                if (g == 0.0) g = b;
                h = g;
                s = 0.0;
                for (int64_t i = m - 1; i >= l; --i) {
                    p = g * h;
                    const double ri = p + E2(i);
                    E2(i + 1) = s * ri;
                    s = E2(i) / ri;
                    D(i + 1) = h + s * (h + D(i));
                    g = D(i) - E2(i) / g;
                    if (g == 0.0) g = b;
                    h = g * p / ri;
                }
                E2(l) = s * g;
                D(l) = h;
                // The guard against underflow in the convergence test.
                if (h == 0.0 || std::fabs(E2(l)) <= std::fabs(c / h)) break;
                E2(l) = h * E2(l);
                if (E2(l) == 0.0) break;
            }
            p = D(l) + f;
        }
        // Insertion among the eigenvalues found so far, which are ascending.
        int64_t i = l;
        while (i > 1 && !(p >= D(i - 1))) {
            D(i) = D(i - 1);
            --i;
        }
        D(i) = p;
    }
}
