// Singular value decomposition of a complex matrix (the LINPACK algorithm
// zsvdc) on the engine's split row-major storage: every array holds all its
// real parts and then all its imaginary parts, so a complex matrix needs no
// conversion or transposition. The QR iteration rotates with real cosines and
// sines once a diagonal scaling has made the bidiagonal matrix real.
#include <algorithm>
#include <cmath>
#include <utility>

#include "eigen/eigen_kernels.h"
#include "eigen/svd_support.h"
#include "math_kernels.h"

using svd_support::BidiagonalCase;
using svd_support::classify_bidiagonal;
using svd_support::golub_kahan_start;
using svd_support::safe_hypot;
using svd_support::ScaledNorm;

namespace {

// Factors a complex matrix into left vectors, real singular values in decreasing order and right
// vectors, using only buffers of the caller. Reflections first reduce the matrix to bidiagonal
// form, and their vectors are parked in the arrays themselves. The vector matrices are then built
// from these, a scaling removes the phases from the two diagonals, and rotations drive the
// superdiagonal to zero, mirrored in the vector matrices when those are wanted. The stages cannot
// be reordered, since each one overwrites what the previous one left. Small value arithmetic and
// 1-based views over the split arrays carry all of it.
struct Complex {
    double re, im;
};

Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
Complex operator*(double s, Complex a) {
    return {s * a.re, s * a.im};
}
Complex operator+(Complex a, Complex b) {
    return {a.re + b.re, a.im + b.im};
}
Complex operator-(Complex a, Complex b) {
    return {a.re - b.re, a.im - b.im};
}
Complex operator-(Complex a) {
    return {-a.re, -a.im};
}
Complex conj(Complex a) {
    return {a.re, -a.im};
}
Complex quotient(Complex a, Complex b) {
    Complex q;
    complex_divide(&q.re, &q.im, a.re, a.im, b.re, b.im);
    return q;
}
// The magnitude of the nonzero tests.
double cabs1(Complex a) {
    // The sum is zero only when both parts are, with no square that could underflow to a false
    // zero.
    return std::fabs(a.re) + std::fabs(a.im);
}
double modulus(Complex a) {
    return safe_hypot(a.re, a.im);
}
// |a| times the unit number of b.
Complex transfer_sign(Complex a, Complex b) {
    // b must be nonzero, which the callers test first. |a| = 10 and b = 3 + 4i give 6 + 8i.
    const double mb = modulus(b);
    return modulus(a) * Complex{b.re / mb, b.im / mb};
}

// A complex vector (stride 1) or matrix (row stride cols) in split storage:
// the imaginary part of an element lies im_offset places after its real part.
struct Split {
    double* base;
    int64_t cols;
    int64_t im_offset;
    // Indices count from 1; the default j lets a vector view with cols = 1 be addressed by i
    // alone.
    double& re(int64_t i, int64_t j = 1) const { return base[(i - 1) * cols + (j - 1)]; }
    double& im(int64_t i, int64_t j = 1) const {
        return base[im_offset + (i - 1) * cols + (j - 1)];
    }
    Complex get(int64_t i, int64_t j = 1) const { return {re(i, j), im(i, j)}; }
    void set(int64_t i, Complex v) const { set(i, 1, v); }
    void set(int64_t i, int64_t j, Complex v) const {
        re(i, j) = v.re;
        im(i, j) = v.im;
    }
};

// Column operations over rows from..to.
double column_norm(const Split& a, int64_t j, int64_t from, int64_t to) {
    ScaledNorm norm;
    for (int64_t i = from; i <= to; ++i) {
        norm.add(a.re(i, j));
        norm.add(a.im(i, j));
    }
    return norm.value();
}
// The conjugated dot product a(:, ja)^H b(:, jb).
Complex column_dotc(const Split& a, int64_t ja, const Split& b, int64_t jb, int64_t from,
                    int64_t to) {
    Complex sum{0.0, 0.0};
    for (int64_t i = from; i <= to; ++i) sum = sum + conj(a.get(i, ja)) * b.get(i, jb);
    return sum;
}
// b(:, jb) += t a(:, ja).
void column_axpy(Complex t, const Split& a, int64_t ja, const Split& b, int64_t jb, int64_t from,
                 int64_t to) {
    for (int64_t i = from; i <= to; ++i) b.set(i, jb, b.get(i, jb) + t * a.get(i, ja));
}
void column_scale(Complex t, const Split& a, int64_t j, int64_t from, int64_t to) {
    for (int64_t i = from; i <= to; ++i) a.set(i, j, t * a.get(i, j));
}
// (col j, col k) := (cs a + sn b, cs b - sn a) over rows 1..rows.
void column_rotate(const Split& a, int64_t j, int64_t k, int64_t rows, double cs, double sn) {
    for (int64_t i = 1; i <= rows; ++i) {
        const Complex x = a.get(i, j), y = a.get(i, k);
        a.set(i, j, cs * x + sn * y);
        a.set(i, k, cs * y - sn * x);
    }
}
void column_swap(const Split& a, int64_t j, int64_t k, int64_t rows) {
    for (int64_t i = 1; i <= rows; ++i) {
        std::swap(a.re(i, j), a.re(i, k));
        std::swap(a.im(i, j), a.im(i, k));
    }
}

} // namespace

// x is n x p and is destroyed. The tens digit of job selects u (0 none, 1 all n columns, above 1
// the first min(n, p)) and a nonzero units digit selects v; an array not selected is not accessed.
// A nonzero info is the order m of the leading block that has not converged; the values after s(m)
// are already found.
void zsvdc(double* x, int64_t n, int64_t p, double* s, double* e, double* u, double* v,
           double* work, int32_t job, int64_t* info, int64_t max_sweeps) {
    *info = 0;
    if (n < 1 || p < 1) return;
    const int32_t jobu = job / 10;
    const int64_t ncu = jobu > 1 ? std::min(n, p) : n;
    const bool wantu = jobu != 0;
    const bool wantv = job % 10 != 0;
    // A wide matrix needs one more than n: n = 2, p = 5 gives mm = 3, as its last row keeps an
    // element right of the diagonal. s must hold mm complex numbers.
    const int64_t mm = std::min(n + 1, p);
    const Split X{x, p, n * p};
    const Split U{u, ncu, n * ncu};
    const Split V{v, p, p * p};
    const Split S{s, 1, mm};
    const Split E{e, 1, p};
    const Split W{work, 1, n};
    const Complex zero{0.0, 0.0}, one{1.0, 0.0};

    // Counts of column and row reflections; a lone last element needs none, hence n - 1 and p - 2.
    // A 5 x 3 matrix gives 3 and 1, a 2 x 5 matrix 1 and 2.
    const int64_t nct = std::min(n - 1, p);
    const int64_t nrt = std::max<int64_t>(0, std::min(p - 2, n));
    const int64_t lu = std::max(nct, nrt);

    // Reduction to bidiagonal form.
    for (int64_t l = 1; l <= lu; ++l) {
        const int64_t lp1 = l + 1;
        if (l <= nct) {
            S.set(l, {column_norm(X, l, l, n), 0.0});
            if (cabs1(S.get(l)) != 0.0) {
                // With the sign of the diagonal element the scaled X(l, l) is not negative, so
                // adding 1 cannot cancel. A column (3, 4) has s = 5, its vector becomes (1.6, 0.8)
                // and s(l) ends as -5.
                if (cabs1(X.get(l, l)) != 0.0) S.set(l, transfer_sign(S.get(l), X.get(l, l)));
                column_scale(quotient(one, S.get(l)), X, l, l, n);
                X.set(l, l, one + X.get(l, l));
            }
            S.set(l, -S.get(l));
        }
        for (int64_t j = lp1; j <= p; ++j) {
            if (l <= nct && cabs1(S.get(l)) != 0.0) {
                // Applies I - v v^H / v(l). With v = (1.6, 0.8), a column (3, 4) gives t = -8 /
                // 1.6 = -5 and becomes (-5, 0).
                const Complex t = -quotient(column_dotc(X, l, X, j, l, n), X.get(l, l));
                column_axpy(t, X, l, X, j, l, n);
            }
            // Row l is final only after the column reflection; its conjugate feeds the row
            // reflection below.
            E.set(j, conj(X.get(l, j)));
        }
        if (wantu && l <= nct) {
            for (int64_t i = l; i <= n; ++i) U.set(i, l, X.get(i, l));
        }
        if (l <= nrt) {
            ScaledNorm norm;
            for (int64_t i = lp1; i <= p; ++i) {
                norm.add(E.re(i));
                norm.add(E.im(i));
            }
            E.set(l, {norm.value(), 0.0});
            if (cabs1(E.get(l)) != 0.0) {
                if (cabs1(E.get(lp1)) != 0.0) E.set(l, transfer_sign(E.get(l), E.get(lp1)));
                const Complex r = quotient(one, E.get(l));
                for (int64_t i = lp1; i <= p; ++i) E.set(i, r * E.get(i));
                E.set(lp1, one + E.get(lp1));
            }
            E.set(l, -conj(E.get(l)));
            if (lp1 <= n && cabs1(E.get(l)) != 0.0) {
                // W gathers the product of the remaining rows with the vector over all columns
                // before X changes, because the product needs the old elements.
                for (int64_t i = lp1; i <= n; ++i) W.set(i, zero);
                for (int64_t j = lp1; j <= p; ++j) {
                    const Complex t = E.get(j);
                    for (int64_t i = lp1; i <= n; ++i) W.set(i, W.get(i) + t * X.get(i, j));
                }
                for (int64_t j = lp1; j <= p; ++j) {
                    const Complex t = conj(quotient(-E.get(j), E.get(lp1)));
                    for (int64_t i = lp1; i <= n; ++i) X.set(i, j, X.get(i, j) + t * W.get(i));
                }
            }
            if (wantv) {
                for (int64_t i = lp1; i <= p; ++i) V.set(i, l, E.get(i));
            }
        }
    }

    // The final bidiagonal matrix of order m.
    int64_t m = mm;
    const int64_t nctp1 = nct + 1, nrtp1 = nrt + 1;
    // nct < p means nct = n - 1: the last row had no column reflection, so its diagonal element is
    // still in X.
    if (nct < p) S.set(nctp1, X.get(nctp1, nctp1));
    if (n < m) S.set(m, zero);
    if (nrtp1 < m) E.set(nrtp1, X.get(nrtp1, m));
    // The chases below read e(m) at their last step, and this zero ends them.
    E.set(m, zero);

    if (wantu) {
        for (int64_t j = nctp1; j <= ncu; ++j) {
            for (int64_t i = 1; i <= n; ++i) U.set(i, j, zero);
            U.set(j, j, one);
        }
        // Runs backwards because column l holds its reflection vector until its own turn, and the
        // columns to its right must already be formed when the reflection is applied to them.
        for (int64_t l = nct; l >= 1; --l) {
            if (cabs1(S.get(l)) != 0.0) {
                for (int64_t j = l + 1; j <= ncu; ++j) {
                    const Complex t = -quotient(column_dotc(U, l, U, j, l, n), U.get(l, l));
                    column_axpy(t, U, l, U, j, l, n);
                }
                // The reflection turns unit vector l into that vector minus v, so (1.6, 0.8)
                // becomes (-0.6, -0.8).
                column_scale(-one, U, l, l, n);
                U.set(l, l, one + U.get(l, l));
                for (int64_t i = 1; i <= l - 1; ++i) U.set(i, l, zero);
            } else {
                for (int64_t i = 1; i <= n; ++i) U.set(i, l, zero);
                U.set(l, l, one);
            }
        }
    }
    if (wantv) {
        for (int64_t l = p; l >= 1; --l) {
            const int64_t lp1 = l + 1;
            if (l <= nrt && cabs1(E.get(l)) != 0.0) {
                for (int64_t j = lp1; j <= p; ++j) {
                    // The vector of row reflection l starts at row l + 1, so the divisor is V(lp1,
                    // l), and column l itself becomes a unit vector.
                    const Complex t = -quotient(column_dotc(V, l, V, j, lp1, p), V.get(lp1, l));
                    column_axpy(t, V, l, V, j, lp1, p);
                }
            }
            for (int64_t i = 1; i <= p; ++i) V.set(i, l, zero);
            V.set(l, l, one);
        }
    }

    // A diagonal unitary scaling makes s and e real; U and V absorb it.
    for (int64_t i = 1; i <= m; ++i) {
        if (cabs1(S.get(i)) != 0.0) {
            const double t = modulus(S.get(i));
            // s(i) = 3 + 4i gives t = 5 and r = 0.6 + 0.8i. Dividing e(i) by r and multiplying
            // column i of u by it keeps the product unchanged. The loop must run forward, since
            // making e(i) real alters s(i + 1).
            const Complex r = quotient(S.get(i), {t, 0.0});
            S.set(i, {t, 0.0});
            if (i < m) E.set(i, quotient(E.get(i), r));
            if (wantu) column_scale(r, U, i, 1, n);
        }
        if (i == m) break;
        if (cabs1(E.get(i)) != 0.0) {
            const double t = modulus(E.get(i));
            const Complex r = quotient({t, 0.0}, E.get(i));
            E.set(i, {t, 0.0});
            S.set(i + 1, S.get(i + 1) * r);
            if (wantv) column_scale(r, V, i + 1, 1, p);
        }
    }

    // The QR iteration on the real bidiagonal matrix.
    int64_t iter = 0;
    // Deflations and splits (cases 1 and 2) are no sweeps and leave iter
    // alone; a NaN can make them repeat for ever (a NaN s(m - 1) beside a
    // zeroed s(m) is found negligible again and again). In exact arithmetic
    // fewer than mm of them separate two sweeps, so every pass since the last
    // convergence is bounded as well.
    int64_t passes = 0;
    while (m > 0) {
        // With mm = 3 and max_sweeps = 30 the second limit is 93 passes.
        if (iter >= max_sweeps || passes > (max_sweeps + 1) * mm) {
            *info = m;
            return;
        }
        int64_t l = 0;
        const BidiagonalCase kind = classify_bidiagonal(
            m, &l, [&](int64_t i) { return modulus(S.get(i)); },
            [&](int64_t i) { return modulus(E.get(i)); }, [&](int64_t i) { S.set(i, zero); },
            [&](int64_t i) { E.set(i, zero); });
        if (kind != BidiagonalCase::Converged) ++passes;
        if (kind == BidiagonalCase::NegligibleLast) {
            double f = E.re(m - 1);
            E.set(m - 1, zero);
            // s(m) counts as zero, so e(m - 1) is rotated away from the bottom up. Each rotation
            // mixes columns k and m, hence v, and moves the leftover f one row higher until k = l.
            for (int64_t k = m - 1; k >= l; --k) {
                double t1 = S.re(k), cs, sn;
                plane_rotation_setup(&t1, &f, &cs, &sn);
                S.set(k, {t1, 0.0});
                if (k != l) {
                    f = -sn * E.re(k - 1);
                    E.set(k - 1, cs * E.get(k - 1));
                }
                if (wantv) column_rotate(V, k, m, p, cs, sn);
            }
        } else if (kind == BidiagonalCase::Split) {
            double f = E.re(l - 1);
            E.set(l - 1, zero);
            // Here s(l - 1) counts as zero: e(l - 1) is pushed right along its row by rotating
            // rows k and l - 1, hence u.
            for (int64_t k = l; k <= m; ++k) {
                double t1 = S.re(k), cs, sn;
                plane_rotation_setup(&t1, &f, &cs, &sn);
                S.set(k, {t1, 0.0});
                f = -sn * E.re(k);
                E.set(k, cs * E.get(k));
                if (wantu) column_rotate(U, k, l - 1, n, cs, sn);
            }
        } else if (kind == BidiagonalCase::Sweep) {
            const double scale =
                std::max({modulus(S.get(m)), modulus(S.get(m - 1)), modulus(E.get(m - 1)),
                          modulus(S.get(l)), modulus(E.get(l))});
            double f, g;
            // f and g only set the angle of the first rotation.
            golub_kahan_start(scale, S.re(m), S.re(m - 1), E.re(m - 1), S.re(l), E.re(l), &f, &g);
            for (int64_t k = l; k <= m - 1; ++k) {
                double cs, sn;
                // Rotates columns k and k + 1. After the first step it removes the g that the
                // previous step left outside the bidiagonal shape, and f is then the finished e(k
                // - 1).
                plane_rotation_setup(&f, &g, &cs, &sn);
                if (k != l) E.set(k - 1, {f, 0.0});
                // f and g must be taken from the old entries before the statements that overwrite
                // those.
                f = cs * S.re(k) + sn * E.re(k);
                E.set(k, cs * E.get(k) - sn * S.get(k));
                g = sn * S.re(k + 1);
                S.set(k + 1, cs * S.get(k + 1));
                if (wantv) column_rotate(V, k, k + 1, p, cs, sn);
                // Rotates rows k and k + 1 to clear g below the diagonal; the new g appears to the
                // right of e(k + 1) and is left to the next k.
                plane_rotation_setup(&f, &g, &cs, &sn);
                S.set(k, {f, 0.0});
                f = cs * E.re(k) + sn * S.re(k + 1);
                S.set(k + 1, -sn * E.get(k) + cs * S.get(k + 1));
                g = sn * E.re(k + 1);
                E.set(k + 1, cs * E.get(k + 1));
                // In a wide matrix k + 1 can reach n + 1, the added zero row, for which u has no
                // column.
                if (wantu && k < n) column_rotate(U, k, k + 1, n, cs, sn);
            }
            E.set(m - 1, {f, 0.0});
            ++iter;
        } else {
            // Negating s(l) together with column l of v leaves the product unchanged.
            if (S.re(l) < 0.0) {
                S.set(l, -S.get(l));
                if (wantv) column_scale(-one, V, l, 1, p);
            }
            // The values behind are already in decreasing order, so the new one moves back to its
            // place: 3 before 5, 2 becomes 5, 3, 2.
            while (l != mm && S.re(l) < S.re(l + 1)) {
                std::swap(S.re(l), S.re(l + 1));
                std::swap(S.im(l), S.im(l + 1));
                if (wantv && l < p) column_swap(V, l, l + 1, p);
                if (wantu && l < n) column_swap(U, l, l + 1, n);
                ++l;
            }
            // The sweep limit thus applies to each value, not to the whole matrix.
            iter = 0;
            passes = 0;
            --m;
        }
    }
}
