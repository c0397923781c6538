// Reduction of a complex Hermitian matrix to a real symmetric tridiagonal
// matrix by Householder reflections and a diagonal unitary scaling, and the
// back-transformation of the tridiagonal matrix's eigenvectors (the EISPACK
// algorithms htridi and htribk), on split row-major storage.
#include <cmath>

#include "eigen/eigen_kernels.h"

// Works from the last row up and reads only the lower triangle; the strict upper triangle is never
// touched. The imaginary diagonal must be zero on entry, since the products below read it. d, e
// and e2 receive the diagonal, the subdiagonal and its squares, with e[0] = 0. The reflectors stay
// in the rows of ar and ai, and tau (2 n doubles, in pairs) holds the unitary scaling;
// hermitian_tridiag_back needs all three.
void hermitian_tridiag(int64_t nm, int64_t n, double* ar, double* ai, double* d, double* e,
                       double* e2, double* tau) {
    if (n < 1) return;
    auto AR = [ar, nm](int64_t i, int64_t j) -> double& { return ar[(i - 1) * nm + (j - 1)]; };
    auto AI = [ai, nm](int64_t i, int64_t j) -> double& { return ai[(i - 1) * nm + (j - 1)]; };
    auto D = [d](int64_t i) -> double& { return d[i - 1]; };
    auto E = [e](int64_t i) -> double& { return e[i - 1]; };
    auto E2 = [e2](int64_t i) -> double& { return e2[i - 1]; };
    auto TAU1 = [tau](int64_t k) -> double& { return tau[2 * (k - 1)]; };
    auto TAU2 = [tau](int64_t k) -> double& { return tau[2 * (k - 1) + 1]; };

    TAU1(n) = 1.0;
    TAU2(n) = 0.0;
    for (int64_t i = 1; i <= n; ++i) D(i) = AR(i, i);
    for (int64_t i = n; i >= 1; --i) {
        const int64_t l = i - 1;
        double h = 0.0, scale = 0.0;
        if (l >= 1) {
            for (int64_t k = 1; k <= l; ++k) scale += std::fabs(AR(i, k)) + std::fabs(AI(i, k));
        }
        // Nothing to eliminate: the phase restarts at 1, and h stays 0, so the AI(i, i) stored
        // below tells the back-transformation to skip this row.
        if (l < 1 || scale == 0.0) {
            if (l >= 1) {
                TAU1(l) = 1.0;
                TAU2(l) = 0.0;
            }
            E(i) = 0.0;
            E2(i) = 0.0;
        } else {
            for (int64_t k = 1; k <= l; ++k) {
                AR(i, k) /= scale;
                AI(i, k) /= scale;
                h += AR(i, k) * AR(i, k) + AI(i, k) * AI(i, k);
            }
            // For the row (3, 4): scale = 7, h = 25/49 and g = 5/7, so E = 5 and E2 = 25.
            E2(i) = scale * scale * h;
            double g = std::sqrt(h);
            E(i) = scale * g;
            // The row is divided by its scale, so the squares cannot overflow.
            double f = std::sqrt(AR(i, l) * AR(i, l) + AI(i, l) * AI(i, l));
            double si;
            bool reduce = true;
            if (f == 0.0) {
                // The last element is zero, so g takes its place and h is already half the squared
                // length of the new vector u.
                TAU1(l) = -TAU1(i);
                si = TAU2(i);
                AR(i, l) = g;
            } else {
                TAU1(l) = (AI(i, l) * TAU2(i) - AR(i, l) * TAU1(i)) / f;
                si = (AR(i, l) * TAU2(i) + AI(i, l) * TAU1(i)) / f;
                // Keeps h equal to half the squared length of u. In the example f = 4/7, so h =
                // 45/49 and u = (3/7, 9/7).
                h += f * g;
                g = 1.0 + g / f;
                AR(i, l) *= g;
                AI(i, l) *= g;
                // With l = 1 the reflection only changes a sign, which leaves the 1 x 1 block as
                // it was.
                reduce = l != 1;
            }
            if (reduce) {
                f = 0.0;
                // Forms p = A u / h, with E and TAU2 up to l as scratch; their final values are
                // set later. Elements right of the diagonal are read as conjugates from below it.
                for (int64_t j = 1; j <= l; ++j) {
                    g = 0.0;
                    double gi = 0.0;
                    for (int64_t k = 1; k <= j; ++k) {
                        g = g + AR(j, k) * AR(i, k) + AI(j, k) * AI(i, k);
                        gi = gi - AR(j, k) * AI(i, k) + AI(j, k) * AR(i, k);
                    }
                    for (int64_t k = j + 1; k <= l; ++k) {
                        g = g + AR(k, j) * AR(i, k) - AI(k, j) * AI(i, k);
                        gi = gi - AR(k, j) * AI(i, k) - AI(k, j) * AR(i, k);
                    }
                    E(j) = g / h;
                    TAU2(j) = gi / h;
                    f = f + E(j) * AR(i, j) - TAU2(j) * AI(i, j);
                }
                const double hh = f / (h + h);
                // Turns p into q = p - hh u and subtracts u q* + q u* in the same pass. Row j
                // needs q only up to j, which is ready by then.
                for (int64_t j = 1; j <= l; ++j) {
                    f = AR(i, j);
                    g = E(j) - hh * f;
                    E(j) = g;
                    const double fi = -AI(i, j);
                    const double gi = TAU2(j) - hh * fi;
                    TAU2(j) = -gi;
                    for (int64_t k = 1; k <= j; ++k) {
                        AR(j, k) =
                            AR(j, k) - f * E(k) - g * AR(i, k) + fi * TAU2(k) + gi * AI(i, k);
                        AI(j, k) =
                            AI(j, k) - f * TAU2(k) - g * AI(i, k) - fi * E(k) - gi * AR(i, k);
                    }
                }
            }
            for (int64_t k = 1; k <= l; ++k) {
                AR(i, k) *= scale;
                AI(i, k) *= scale;
            }
            // Set only now, because the reduction above used TAU2(l) as scratch.
            TAU2(l) = -si;
        }
        // Later rows' updates have finished AR(i, i), so it moves to D and the original diagonal
        // goes back into AR.
        const double hh = D(i);
        D(i) = AR(i, i);
        AR(i, i) = hh;
        AI(i, i) = scale * std::sqrt(h);
    }
}

// On entry the first m columns of zr hold the real eigenvectors; zi is output only. Both have the
// row stride nm.
void hermitian_tridiag_back(int64_t nm, int64_t n, const double* ar, const double* ai,
                            const double* tau, int64_t m, double* zr, double* zi) {
    if (m <= 0 || n < 1) return;
    auto AR = [ar, nm](int64_t i, int64_t j) { return ar[(i - 1) * nm + (j - 1)]; };
    auto AI = [ai, nm](int64_t i, int64_t j) { return ai[(i - 1) * nm + (j - 1)]; };
    auto ZR = [zr, nm](int64_t i, int64_t j) -> double& { return zr[(i - 1) * nm + (j - 1)]; };
    auto ZI = [zi, nm](int64_t i, int64_t j) -> double& { return zi[(i - 1) * nm + (j - 1)]; };
    for (int64_t k = 1; k <= n; ++k) {
        const double t1 = tau[2 * (k - 1)], t2 = tau[2 * (k - 1) + 1];
        for (int64_t j = 1; j <= m; ++j) {
            // Multiplies by the conjugate phase. ZI comes first because the next line overwrites
            // ZR.
            ZI(k, j) = -ZR(k, j) * t2;
            ZR(k, j) = ZR(k, j) * t1;
        }
    }
    // The reflectors are applied in ascending order, the reverse of the reduction.
    for (int64_t i = 2; i <= n; ++i) {
        const int64_t l = i - 1;
        // h is the root of half the squared length of u: u = (3, 9) gives h * h = 45, and the
        // column (1, 0) becomes (0.8, -0.6).
        const double h = AI(i, i);
        if (h == 0.0) continue;
        for (int64_t j = 1; j <= m; ++j) {
            double s = 0.0, si = 0.0;
            for (int64_t k = 1; k <= l; ++k) {
                s = s + AR(i, k) * ZR(k, j) - AI(i, k) * ZI(k, j);
                si = si + AR(i, k) * ZI(k, j) + AI(i, k) * ZR(k, j);
            }
            // Two divisions each, which avoid underflow.
            s = (s / h) / h;
            si = (si / h) / h;
            for (int64_t k = 1; k <= l; ++k) {
                ZR(k, j) = ZR(k, j) - s * AR(i, k) - si * AI(i, k);
                ZI(k, j) = ZI(k, j) - si * AR(i, k) + s * AI(i, k);
            }
        }
    }
}
