// Eigenvalues, and optionally eigenvectors, of a real upper Hessenberg matrix
// by Francis' shifted double-step QR iteration (the EISPACK algorithms hqr and
// hqr2 in the revision whose convergence tests compare a sum with one of its
// terms, with no machine epsilon). The two kernels share one iteration; the
// values kernel runs it over the row and column ranges of the vector kernel.
// The budget is 60 * n iterations for all eigenvalues together.
#include <algorithm>
#include <cmath>

#include "eigen/eigen_kernels.h"
#include "math_kernels.h"

namespace {

// norm + t for t starting at norm and shrinking by 0.01 until it no longer
// changes norm: the stand-in for an exactly zero denominator. A starting value
// of 0, infinity or NaN ends after one pass.
double negligible_against(double norm) {
    // With norm = 1, t falls through 0.01, 0.0001 and so on to about 1e-16, the first value that
    // the addition rounds away.
    double t = norm;
    do {
        t *= 0.01;
    } while (norm + t > norm);
    return t;
}

// A view of row-major storage with row stride nm and 1-based indices. It owns nothing, and a const
// Matrix still gives writable elements.
struct Matrix {
    double* a;
    int64_t nm;
    double& operator()(int64_t i, int64_t j) const { return a[(i - 1) * nm + (j - 1)]; }
};

// The back substitution of the vector kernel: eigenvectors of the real Schur
// form in h, then multiplied into z.
void back_substitute(int64_t n, int64_t low, int64_t igh, const Matrix& H, const Matrix& Z,
                     const double* wr, const double* wi, double norm) {
    auto WR = [wr](int64_t i) { return wr[i - 1]; };
    auto WI = [wi](int64_t i) { return wi[i - 1]; };
    // Columns go from right to left because the solution for column en reads H only in columns up
    // to en, and then overwrites that column above the diagonal.
    for (int64_t en = n; en >= 1; --en) {
        const double p = WR(en), q = WI(en);
        const int64_t na = en - 1;
        // A complex pair is stored with its positive imaginary part first. Both of its columns are
        // filled when en stands on the second, negative member, so the first is skipped.
        if (q > 0.0) continue;
        double zz = 0.0, s = 0.0, r = 0.0;
        if (q == 0.0) {
            // A real eigenvector, in column en.
            int64_t m = en;
            H(en, en) = 1.0;
            for (int64_t i = en - 1; i >= 1; --i) {
                const double w = H(i, i) - p;
                r = 0.0;
                // m is the topmost row solved so far. The term j = en brings in the right-hand
                // side, since H(en, en) was set to 1.
                for (int64_t j = m; j <= en; ++j) r += H(i, j) * H(j, en);
                // Row i is the lower row of a 2 x 2 block. Its diagonal and sum are kept and m
                // stays put, so the sum for the row above leaves out the unknown of row i, and
                // both are solved together there.
                if (WI(i) < 0.0) {
                    zz = w;
                    s = r;
                    continue;
                }
                m = i;
                if (WI(i) == 0.0) {
                    double t = w;
                    // Another eigenvalue equal to p gives a zero pivot. The tiny substitute keeps
                    // the division finite, at the price of a large component that the rescaling
                    // below may reduce.
                    if (t == 0.0) t = negligible_against(norm);
                    H(i, en) = -r / t;
                } else {
                    const double x = H(i, i + 1), y = H(i + 1, i);
                    // The determinant of the block minus p, written with its eigenvalues. Cramer's
                    // rule on w * u + x * v = -r and y * u + zz * v = -s gives u = (x * s - zz *
                    // r) / qq, and v then follows from the equation whose coefficient of v is
                    // larger.
                    const double qq = (WR(i) - p) * (WR(i) - p) + WI(i) * WI(i);
                    const double t = (x * s - zz * r) / qq;
                    H(i, en) = t;
                    H(i + 1, en) =
                        std::fabs(x) > std::fabs(zz) ? (-r - w * t) / x : (-s - y * t) / zz;
                }
                const double t = std::fabs(H(i, en));
                // True once 1 / t is lost in the rounding of t: t = 1e9 passes, t = 1e6 does not.
                // Dividing the part of the vector found so far keeps later sums from overflowing,
                // and an eigenvector may be scaled freely.
                if (t != 0.0 && t + 1.0 / t <= t) {
                    for (int64_t j = i; j <= en; ++j) H(j, en) /= t;
                }
            }
        } else {
            // The complex vector of the pair (na, en): real part in column na,
            // imaginary part in column en.
            int64_t m = na;
            // The component in row en is fixed as the imaginary unit, and the one in row na
            // follows from whichever row has the larger off-diagonal element. As q is negative
            // here, the vector belongs to p - i * q, the eigenvalue with the positive imaginary
            // part.
            if (std::fabs(H(en, na)) > std::fabs(H(na, en))) {
                H(na, na) = q / H(en, na);
                H(na, en) = -(H(en, en) - p) / H(en, na);
            } else {
                complex_divide(&H(na, na), &H(na, en), 0.0, -H(na, en), H(na, na) - p, q);
            }
            // This element was still needed as a divisor above. From here on the two columns hold
            // the vector, with 0 + 1i in row en.
            H(en, na) = 0.0;
            H(en, en) = 1.0;
            double ra = 0.0, sa = 0.0;
            for (int64_t i = en - 2; i >= 1; --i) {
                const double w = H(i, i) - p;
                ra = 0.0;
                sa = 0.0;
                for (int64_t j = m; j <= en; ++j) {
                    ra += H(i, j) * H(j, na);
                    sa += H(i, j) * H(j, en);
                }
                if (WI(i) < 0.0) {
                    zz = w;
                    r = ra;
                    s = sa;
                    continue;
                }
                m = i;
                if (WI(i) == 0.0) {
                    // Solves (w + i * q) * v = -ra - i * sa, the complex form of the single-row
                    // step.
                    complex_divide(&H(i, na), &H(i, en), -ra, -sa, w, q);
                } else {
                    const double x = H(i, i + 1), y = H(i + 1, i);
                    // vr + i * vi is the determinant of the 2 x 2 block minus the complex
                    // eigenvalue. It vanishes when the block has the same pair of eigenvalues, and
                    // vr then gets a tiny nonzero value.
                    double vr = (WR(i) - p) * (WR(i) - p) + WI(i) * WI(i) - q * q;
                    const double vi = (WR(i) - p) * 2.0 * q;
                    if (vr == 0.0 && vi == 0.0) {
                        const double tst1 = norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) +
                                                    std::fabs(y) + std::fabs(zz));
                        vr = negligible_against(tst1);
                    }
                    complex_divide(&H(i, na), &H(i, en), x * r - zz * ra + q * sa,
                                   x * s - zz * sa - q * ra, vr, vi);
                    // As in the real case, the second unknown comes from the row with the larger
                    // coefficient, here x against zz + i * q.
                    if (std::fabs(x) > std::fabs(zz) + std::fabs(q)) {
                        H(i + 1, na) = (-ra - w * H(i, na) + q * H(i, en)) / x;
                        H(i + 1, en) = (-sa - w * H(i, en) - q * H(i, na)) / x;
                    } else {
                        complex_divide(&H(i + 1, na), &H(i + 1, en), -r - y * H(i, na),
                                       -s - y * H(i, en), zz, q);
                    }
                }
                // Both columns are divided by the same number, since scaling the real and
                // imaginary parts differently would no longer give an eigenvector.
                const double t = std::max(std::fabs(H(i, na)), std::fabs(H(i, en)));
                if (t != 0.0 && t + 1.0 / t <= t) {
                    for (int64_t j = i; j <= en; ++j) {
                        H(j, na) /= t;
                        H(j, en) /= t;
                    }
                }
            }
        }
    }
    // Vectors of the eigenvalues that balancing isolated.
    for (int64_t i = 1; i <= n; ++i) {
        if (i >= low && i <= igh) continue;
        for (int64_t j = i; j <= n; ++j) Z(i, j) = H(i, j);
    }
    // Multiplication by the transformations gives the vectors of the full
    // matrix.
    for (int64_t j = n; j >= low; --j) {
        // The product is formed in place, which works because j descends: column j needs columns
        // of Z only up to j, and those to its left are still unmodified. Columns beyond igh
        // contribute nothing to rows low..igh of the accumulated Z, hence the limit.
        const int64_t mm = std::min(j, igh);
        for (int64_t i = low; i <= igh; ++i) {
            double zz = 0.0;
            for (int64_t k = low; k <= mm; ++k) zz += Z(i, k) * H(k, j);
            Z(i, j) = zz;
        }
    }
}

// Vectors also applies each transformation to z and restores the shifts on the diagonal of h.
// BackSubstitute turns the resulting Schur form into eigenvectors. With both false z is not
// accessed and may be null. On failure *ierr is the index of the eigenvalue being sought, and
// those above it up to igh are already final in wr and wi.
template <bool Vectors, bool BackSubstitute = Vectors>
void hessenberg_qr(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr,
                   double* wi, double* z, int64_t* ierr, int64_t budget_per_order) {
    *ierr = 0;
    if (n < 1) return;
    const Matrix H{h, nm};
    const Matrix Z{z, nm};
    auto WR = [wr](int64_t i) -> double& { return wr[i - 1]; };
    auto WI = [wi](int64_t i) -> double& { return wi[i - 1]; };

    double norm = 0.0;
    for (int64_t i = 1; i <= n; ++i) {
        // Only the Hessenberg part is summed, so multipliers or reflector vectors left below the
        // subdiagonal do not matter.
        for (int64_t j = std::max<int64_t>(1, i - 1); j <= n; ++j) norm += std::fabs(H(i, j));
        // Rows outside low..igh were isolated by balancing, and their diagonal elements already
        // are eigenvalues.
        if (i < low || i > igh) {
            WR(i) = H(i, i);
            WI(i) = 0.0;
        }
    }
    // An infinite element would make every subdiagonal element look
    // negligible against it and the iteration report the diagonal as
    // converged eigenvalues: such a matrix fails at once, at the first
    // eigenvalue sought, as a matrix of NaNs fails once its budget is spent.
    if (std::isinf(norm)) {
        *ierr = igh;
        return;
    }
    int64_t en = igh;
    // The sum of the exceptional shifts taken off the diagonal so far. It must be added back to
    // every eigenvalue that converges later.
    double t = 0.0;
    int64_t itn = budget_per_order * n;
    while (en >= low) {
        // Counts the iterations since the last deflation and only times the exceptional shifts,
        // while itn is the budget shared by all eigenvalues.
        int64_t its = 0;
        const int64_t na = en - 1;
        const int64_t enm2 = na - 1;
        for (;;) {
            int64_t l = low;
            for (int64_t ll = en; ll >= low + 1; --ll) {
                double s = std::fabs(H(ll - 1, ll - 1)) + std::fabs(H(ll, ll));
                if (s == 0.0) s = norm;
                // The subdiagonal element is negligible when adding it leaves s unchanged: with s
                // = 2, 1e-17 passes and 1e-15 does not. The search runs upwards from en, so l
                // becomes the start of the lowest unreduced block, or low if nothing splits.
                if (s + std::fabs(H(ll, ll - 1)) == s) {
                    l = ll;
                    break;
                }
            }
            double x = H(en, en);
            if (l == en) {
                // One eigenvalue has converged.
                if (Vectors) H(en, en) = x + t;
                WR(en) = x + t;
                WI(en) = 0.0;
                en = na;
                break;
            }
            double y = H(na, na);
            double w = H(en, na) * H(na, en);
            if (l == na) {
                // Two eigenvalues have converged.
                double p = (y - x) / 2.0;
                // The eigenvalues of the block are x + p plus or minus sqrt(q). For rows (2, 1)
                // and (1, 2), x = y = 2 and w = 1 give p = 0, q = 1, zz = 1, hence 3 and 2 - 1 / 1
                // = 1.
                double q = p * p + w;
                double zz = std::sqrt(std::fabs(q));
                if (Vectors) {
                    H(en, en) = x + t;
                    x = H(en, en);
                    H(na, na) = y + t;
                } else {
                    x += t;
                }
                if (q >= 0.0) {
                    // Adding the root with the sign of p avoids cancellation, and the other
                    // eigenvalue follows from the product of the two offsets, which is -w.
                    zz = p >= 0.0 ? p + zz : p - zz;
                    WR(na) = x + zz;
                    WR(en) = zz != 0.0 ? x - w / zz : x + zz;
                    WI(na) = 0.0;
                    WI(en) = 0.0;
                    if (Vectors) {
                        // Rotate the real pair into upper triangular form.
                        x = H(en, na);
                        // The sum is not zero: a zero H(en, na) would have been taken as a single
                        // converged eigenvalue. Scaling by it keeps the squares in range.
                        const double s = std::fabs(x) + std::fabs(zz);
                        p = x / s;
                        q = zz / s;
                        const double r = std::sqrt(p * p + q * q);
                        p /= r;
                        q /= r;
                        for (int64_t j = na; j <= n; ++j) {
                            zz = H(na, j);
                            H(na, j) = q * zz + p * H(en, j);
                            H(en, j) = q * H(en, j) - p * zz;
                        }
                        for (int64_t i = 1; i <= en; ++i) {
                            zz = H(i, na);
                            H(i, na) = q * zz + p * H(i, en);
                            H(i, en) = q * H(i, en) - p * zz;
                        }
                        for (int64_t i = low; i <= igh; ++i) {
                            zz = Z(i, na);
                            Z(i, na) = q * zz + p * Z(i, en);
                            Z(i, en) = q * Z(i, en) - p * zz;
                        }
                    }
                } else {
                    WR(na) = x + p;
                    WR(en) = x + p;
                    // The positive imaginary part goes first, an order that back_substitute relies
                    // on.
                    WI(na) = zz;
                    WI(en) = -zz;
                }
                en = enm2;
                break;
            }
            // Tested only after both convergence checks, so a block finished by the last permitted
            // iteration still counts.
            if (itn == 0) {
                *ierr = en;
                return;
            }
            if (its == 10 || its == 20) {
                // The exceptional shift.
                t += x;
                // The shift is taken off the whole active diagonal and remembered in t. The new x,
                // y and w replace the usual shifts to break a cycle: s = 2 gives x = y = 1.5 and w
                // = -1.75, that is, a shift pair with sum 3 and product 2.25 + 1.75 = 4.
                for (int64_t i = low; i <= en; ++i) H(i, i) -= x;
                const double s = std::fabs(H(en, na)) + std::fabs(H(na, enm2));
                x = 0.75 * s;
                y = x;
                w = -0.4375 * s * s;
            }
            ++its;
            --itn;
            // Look for two consecutive small subdiagonal elements.
            double p = 0.0, q = 0.0, r = 0.0, zz = 0.0;
            int64_t m = enm2;
            for (;; --m) {
                zz = H(m, m);
                r = x - zz;
                double s = y - zz;
                // p, q and r are proportional to the first column of the doubly shifted matrix
                // product. The divisor is nonzero because the search for l found no negligible
                // subdiagonal element below row l.
                p = (r * s - w) / H(m + 1, m) + H(m, m + 1);
                q = H(m + 1, m + 1) - zz - r - s;
                r = H(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                // Must come before the next test, which reads row and column m - 1; for m = l
                // these lie outside the active block.
                if (m == l) break;
                const double tst1 = std::fabs(p) * (std::fabs(H(m - 1, m - 1)) + std::fabs(zz) +
                                                    std::fabs(H(m + 1, m + 1)));
                if (tst1 + std::fabs(H(m, m - 1)) * (std::fabs(q) + std::fabs(r)) == tst1) break;
            }
            // Clears what earlier sweeps or the reduction left below the subdiagonal. The sweep
            // reads these places as part of its bulge, so stale values would enter the
            // reflections.
            for (int64_t i = m + 2; i <= en; ++i) {
                H(i, i - 2) = 0.0;
                if (i != m + 2) H(i, i - 3) = 0.0;
            }
            // The double QR step on rows l..en and columns m..en.
            for (int64_t k = m; k <= na; ++k) {
                // The last reflection spans two rows, as there is no row k + 2 within the block.
                const bool notlast = k != na;
                if (k != m) {
                    p = H(k, k - 1);
                    q = H(k + 1, k - 1);
                    r = notlast ? H(k + 2, k - 1) : 0.0;
                    x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                    // The column is already zero where the reflection would act, and dividing by x
                    // would fail.
                    if (x == 0.0) continue;
                    p /= x;
                    q /= x;
                    r /= x;
                }
                double s = std::sqrt(p * p + q * q + r * r);
                // Giving s the sign of p makes p + s free of cancellation and nonzero.
                if (p < 0.0) s = -s;
                if (k != m) {
                    // Has to use x before it is reused below. If the sweep starts inside the
                    // block, the element left of it merely changes sign; if it starts at l, there
                    // is nothing to its left to update.
                    H(k, k - 1) = -s * x;
                } else if (l != m) {
                    H(k, k - 1) = -H(k, k - 1);
                }
                // From here x, y, zz and 1, q, r are the two factors of the reflection. For the
                // column (3, 4, 0), scaled by 7, s = 5 / 7, x = 1.6, y = 0.8 and q = 0.5; applied
                // to (3, 4) the sum is 3 + 0.5 * 4 = 5, which leaves 3 - 8 = -5 and 4 - 4 = 0.
                p += s;
                x = p / s;
                y = q / s;
                zz = r / s;
                q /= p;
                r /= p;
                // Row k + 3 is the lowest with a nonzero element in the three columns changed,
                // namely the subdiagonal one in column k + 2.
                const int64_t last_row = std::min(en, k + 3);
                if (notlast) {
                    for (int64_t j = k; j <= n; ++j) {
                        p = H(k, j) + q * H(k + 1, j) + r * H(k + 2, j);
                        H(k, j) -= p * x;
                        H(k + 1, j) -= p * y;
                        H(k + 2, j) -= p * zz;
                    }
                    for (int64_t i = 1; i <= last_row; ++i) {
                        p = x * H(i, k) + y * H(i, k + 1) + zz * H(i, k + 2);
                        H(i, k) -= p;
                        H(i, k + 1) -= p * q;
                        H(i, k + 2) -= p * r;
                    }
                    if (Vectors) {
                        for (int64_t i = low; i <= igh; ++i) {
                            p = x * Z(i, k) + y * Z(i, k + 1) + zz * Z(i, k + 2);
                            Z(i, k) -= p;
                            Z(i, k + 1) -= p * q;
                            Z(i, k + 2) -= p * r;
                        }
                    }
                } else {
                    for (int64_t j = k; j <= n; ++j) {
                        p = H(k, j) + q * H(k + 1, j);
                        H(k, j) -= p * x;
                        H(k + 1, j) -= p * y;
                    }
                    for (int64_t i = 1; i <= last_row; ++i) {
                        p = x * H(i, k) + y * H(i, k + 1);
                        H(i, k) -= p;
                        H(i, k + 1) -= p * q;
                    }
                    if (Vectors) {
                        for (int64_t i = low; i <= igh; ++i) {
                            p = x * Z(i, k) + y * Z(i, k + 1);
                            Z(i, k) -= p;
                            Z(i, k + 1) -= p * q;
                        }
                    }
                }
            }
        }
    }
    // Reached only when all eigenvalues converged. For a zero matrix the vectors are z as passed
    // in, so nothing is left to do.
    if (BackSubstitute && norm != 0.0) back_substitute(n, low, igh, H, Z, wr, wi, norm);
}

} // namespace

// h is used as workspace and does not survive the call.
void hessenberg_qr_values(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr,
                          double* wi, int64_t* ierr, int64_t budget_per_order) {
    hessenberg_qr<false>(nm, n, low, igh, h, wr, wi, nullptr, ierr, budget_per_order);
}

// On entry z must hold the transformation that produced h, or the identity for the vectors of h
// itself. On return its columns are unnormalised eigenvectors, a complex pair taking two columns
// with the real part first.
void hessenberg_qr_vectors(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr,
                           double* wi, double* z, int64_t* ierr, int64_t budget_per_order) {
    hessenberg_qr<true>(nm, n, low, igh, h, wr, wi, z, ierr, budget_per_order);
}

// Stops at the real Schur form: h keeps the quasi-triangular matrix and z is multiplied by the
// transformations, with no back substitution.
void hessenberg_qr_schur(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr,
                         double* wi, double* z, int64_t* ierr, int64_t budget_per_order) {
    hessenberg_qr<true, false>(nm, n, low, igh, h, wr, wi, z, ierr, budget_per_order);
}
