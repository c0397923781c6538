// Householder reduction of a real symmetric matrix to symmetric tridiagonal
// form (the EISPACK algorithms tred1 and tred2 in their 1983 form: each row
// scaled by the sum of its absolute values, no tolerance test), on row-major
// storage with 1-based indices inside.
#include <cmath>

#include "eigen/eigen_kernels.h"

namespace {

// The sign rule of the reflection: a zero f of either sign counts as
// non-negative.
double reflection_g(double h, double f) {
    // g takes the sign opposite to f, so the later f - g adds magnitudes and cannot cancel: h = 25
    // and f = 3 give g = -5 and f - g = 8.
    return f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
}

} // namespace

// Works from the last row up and touches only the lower triangle of a. On return d holds the
// diagonal, e(2..n) the subdiagonal and e2 its squares, with e(1) = e2(1) = 0.
void symmetric_tridiag(int64_t nm, int64_t n, double* a, double* d, double* e, double* e2) {
    if (n < 1) return;
    auto A = [a, nm](int64_t i, int64_t j) -> double& { return a[(i - 1) * nm + (j - 1)]; };
    auto D = [d](int64_t i) -> double& { return d[i - 1]; };
    auto E = [e](int64_t i) -> double& { return e[i - 1]; };
    auto E2 = [e2](int64_t i) -> double& { return e2[i - 1]; };

    // The diagonal is kept in the last row while the reduction overwrites it.
    for (int64_t i = 1; i <= n; ++i) {
        D(i) = A(n, i);
        A(n, i) = A(i, i);
    }
    for (int64_t i = n; i >= 1; --i) {
        const int64_t l = i - 1;
        double h = 0.0, scale = 0.0;
        if (l >= 1) {
            for (int64_t k = 1; k <= l; ++k) scale += std::fabs(D(k));
        }
        // A row that is already zero left of the diagonal needs no reflection, and skipping it
        // avoids dividing by a zero scale. The row exchange still happens, because the next step
        // expects its row in d.
        if (l < 1 || scale == 0.0) {
            for (int64_t j = 1; j <= l; ++j) {
                D(j) = A(l, j);
                A(l, j) = A(i, j);
                A(i, j) = 0.0;
            }
            E(i) = 0.0;
            E2(i) = 0.0;
            continue;
        }
        for (int64_t k = 1; k <= l; ++k) {
            D(k) /= scale;
            h += D(k) * D(k);
        }
        // Must precede the change to h, which is still the squared length of the scaled row. For
        // the row (3, 4), scale = 7 and h = 25/49, so e2 = 25 and e = -5; h then becomes 45/49,
        // half the squared length of the reflection vector u = (3/7, 9/7).
        E2(i) = scale * scale * h;
        double f = D(l);
        double g = reflection_g(h, f);
        E(i) = scale * g;
        h -= f * g;
        D(l) = f - g;
        if (l != 1) {
            // A times u, from the lower triangle.
            for (int64_t j = 1; j <= l; ++j) E(j) = 0.0;
            // e(1..l) is free as scratch here, since its final entries are set by later steps.
            // Each stored element below the diagonal serves twice, once for its mirror image.
            for (int64_t j = 1; j <= l; ++j) {
                f = D(j);
                g = E(j) + A(j, j) * f;
                for (int64_t k = j + 1; k <= l; ++k) {
                    g += A(k, j) * D(k);
                    E(k) += A(k, j) * f;
                }
                E(j) = g;
            }
            f = 0.0;
            for (int64_t j = 1; j <= l; ++j) {
                E(j) /= h;
                f += E(j) * D(j);
            }
            // With p = Au / h, subtracting hh times u gives q, and the reflection becomes the
            // symmetric update A - uq' - qu', needed only in the lower triangle.
            const double hh = f / (h + h);
            for (int64_t j = 1; j <= l; ++j) E(j) -= hh * D(j);
            for (int64_t j = 1; j <= l; ++j) {
                f = D(j);
                g = E(j);
                for (int64_t k = j; k <= l; ++k) A(k, j) = A(k, j) - f * E(k) - g * D(k);
            }
        }
        // Loads row l into d for the next step, moves the saved diagonal up from row i to row l,
        // and leaves the unscaled reflection vector in row i. The last pass leaves d(l) final.
        for (int64_t j = 1; j <= l; ++j) {
            f = D(j);
            D(j) = A(l, j);
            A(l, j) = A(i, j);
            A(i, j) = f * scale;
        }
    }
}

// Same reduction, but a stays unchanged and z ends as the orthogonal transformation, which needs
// the reflection vectors and their h values kept until the second phase.
void symmetric_tridiag_accumulate(int64_t nm, int64_t n, const double* a, double* d, double* e,
                                  double* z) {
    if (n < 1) return;
    auto A = [a, nm](int64_t i, int64_t j) { return a[(i - 1) * nm + (j - 1)]; };
    auto Z = [z, nm](int64_t i, int64_t j) -> double& { return z[(i - 1) * nm + (j - 1)]; };
    auto D = [d](int64_t i) -> double& { return d[i - 1]; };
    auto E = [e](int64_t i) -> double& { return e[i - 1]; };

    for (int64_t i = 1; i <= n; ++i) {
        for (int64_t j = i; j <= n; ++j) Z(j, i) = A(j, i);
        D(i) = A(n, i);
    }
    if (n > 1) {
        for (int64_t i = n; i >= 2; --i) {
            const int64_t l = i - 1;
            double h = 0.0, scale = 0.0;
            if (l >= 2) {
                for (int64_t k = 1; k <= l; ++k) scale += std::fabs(D(k));
            }
            // For i = 2 the single element is already the subdiagonal and is taken as it is, so
            // e(2) can differ in sign from symmetric_tridiag, which reflects there too: an element
            // 3 gives 3 here and -3 there.
            if (l < 2 || scale == 0.0) {
                E(i) = D(l);
                for (int64_t j = 1; j <= l; ++j) {
                    D(j) = Z(l, j);
                    Z(i, j) = 0.0;
                    Z(j, i) = 0.0;
                }
                // A zero h tells the accumulation that this step has no reflection.
                D(i) = h;
                continue;
            }
            for (int64_t k = 1; k <= l; ++k) {
                D(k) /= scale;
                h += D(k) * D(k);
            }
            double f = D(l);
            double g = reflection_g(h, f);
            E(i) = scale * g;
            h -= f * g;
            D(l) = f - g;
            for (int64_t j = 1; j <= l; ++j) E(j) = 0.0;
            for (int64_t j = 1; j <= l; ++j) {
                f = D(j);
                // Column i above the diagonal keeps u for the accumulation; the reduction reads
                // only the lower triangle, so the space is free.
                Z(j, i) = f;
                g = E(j) + Z(j, j) * f;
                for (int64_t k = j + 1; k <= l; ++k) {
                    g += Z(k, j) * D(k);
                    E(k) += Z(k, j) * f;
                }
                E(j) = g;
            }
            f = 0.0;
            for (int64_t j = 1; j <= l; ++j) {
                E(j) /= h;
                f += E(j) * D(j);
            }
            const double hh = f / (h + h);
            for (int64_t j = 1; j <= l; ++j) E(j) -= hh * D(j);
            for (int64_t j = 1; j <= l; ++j) {
                f = D(j);
                g = E(j);
                for (int64_t k = j; k <= l; ++k) Z(k, j) = Z(k, j) - f * E(k) - g * D(k);
                // Row l of column j is final once the inner loop ends, and d(j) is not read again
                // in this step, so the next row can be loaded here.
                D(j) = Z(l, j);
                Z(i, j) = 0.0;
            }
            D(i) = h;
        }
        // Accumulation of the transformations.
        for (int64_t i = 2; i <= n; ++i) {
            // Grows the product from the top left: before step i the leading block of order l - 1
            // is done, and row and column l join it as a unit border. The reduced diagonal element
            // is parked in row n first, because z(l, l) becomes 1 and d(1..l) turns into scratch.
            const int64_t l = i - 1;
            Z(n, l) = Z(l, l);
            Z(l, l) = 1.0;
            const double h = D(i);
            if (h != 0.0) {
                // Dividing by h once here lets each column be updated as z - (u'z)(u / h). Only
                // d(1..l) is overwritten, so the h values of later steps survive.
                for (int64_t k = 1; k <= l; ++k) D(k) = Z(k, i) / h;
                for (int64_t j = 1; j <= l; ++j) {
                    double g = 0.0;
                    for (int64_t k = 1; k <= l; ++k) g += Z(k, i) * Z(k, j);
                    for (int64_t k = 1; k <= l; ++k) Z(k, j) -= g * D(k);
                }
            }
            // Clears the used vector, so column i is zero above the diagonal when the next step
            // borders the block with it.
            for (int64_t k = 1; k <= l; ++k) Z(k, i) = 0.0;
        }
    }
    // Collects the parked diagonal and turns row n into a unit row, since no reflection acts on
    // the last index. For n = 1 this alone gives d(1) = a(1, 1) and z = 1.
    for (int64_t i = 1; i <= n; ++i) {
        D(i) = Z(n, i);
        Z(n, i) = 0.0;
    }
    Z(n, n) = 1.0;
    E(1) = 0.0;
}
