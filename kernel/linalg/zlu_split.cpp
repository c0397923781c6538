// The split-storage complex LU kernels (zlu_split.h), step for step after
// LINPACK's zgefa, zgeco and zgedi on the engine's row-major layout: element
// (i, j) has its real part at a[i n + j] and its imaginary part n^2 further.

#include "zlu_split.h"

#include <cfloat>
#include <cmath>

#include "eigen/svd_support.h"
#include "math_kernels.h"

namespace {

using svd_support::safe_hypot;

// Factors a complex square matrix in place into L and U with partial pivoting, then derives a
// condition estimate, the determinant and the inverse from the factors. SplitMatrix and
// SplitVector gather the two parts of an element into a C, while the inner loops run on raw
// pointers with a stride and an imaginary offset. zgeco_split calls zgefa_split itself;
// zgedi_split needs the factors and ipvt of an earlier factorisation. L is kept as negated
// multipliers whose rows are not swapped by later pivots, so each solve replays the interchanges
// of ipvt one step at a time.
struct C {
    double re, im;
};

inline double cabs1(double re, double im) {
    return std::fabs(re) + std::fabs(im);
}
inline double cabs1(C z) {
    return cabs1(z.re, z.im);
}
inline C mul(C a, C b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// a conj(b)
inline C mul_conj(C a, C b) {
    return {a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im};
}
inline C div(C a, C b) {
    C r;
    complex_divide_unscaled(&r.re, &r.im, a.re, a.im, b.re, b.im);
    return r;
}

// Element access of one square split matrix.
struct SplitMatrix {
    double* a;
    int64_t n;
    int64_t nn;
    double& re(int64_t i, int64_t j) const { return a[i * n + j]; }
    double& im(int64_t i, int64_t j) const { return a[nn + i * n + j]; }
    C get(int64_t i, int64_t j) const { return {re(i, j), im(i, j)}; }
    void set(int64_t i, int64_t j, C v) const {
        re(i, j) = v.re;
        im(i, j) = v.im;
    }
    // Column j from row r as a split vector.
    double* col(int64_t r, int64_t j) const { return a + r * n + j; }
};

// The work vector z of n elements, imaginary parts n further.
struct SplitVector {
    double* z;
    int64_t n;
    C get(int64_t k) const { return {z[k], z[n + k]}; }
    void set(int64_t k, C v) const {
        z[k] = v.re;
        z[n + k] = v.im;
    }
};

// Scales z by 1 / (sum of moduli), or by that sum itself when it is not
// positive; returns the factor used.
double normalise(const SplitVector& z) {
    const double s = modulus_sum_split(z.n, z.z, 1, z.n);
    // A zero vector is multiplied by 0 and stays zero, where 1 / 0 would turn it into NaNs. Moduli
    // summing to 8 give the factor 0.125, which zgeco_split folds into ynorm.
    const double f = s > 0.0 ? 1.0 / s : s;
    zdscal(z.n, z.z, z.n, f);
    return f;
}

} // namespace

void complex_divide_unscaled(double* out_re, double* out_im, double a_re, double a_im, double b_re,
                             double b_im) {
    // The plain formula needs the divisor's squared modulus and the products
    // of the parts in the range of a double. Outside it a finite, non-zero
    // divisor is scaled by the sum of its parts' magnitudes first, so that
    // 1 / (1e200 + 0i) is 1e-200 and not 0, and a well-conditioned matrix of
    // huge or tiny elements is not taken for a singular one.
    const double ma = std::fmax(std::fabs(a_re), std::fabs(a_im));
    const double mb = std::fmax(std::fabs(b_re), std::fabs(b_im));
    constexpr double lo = 0x1p-480, hi = 0x1p480;
    // A zero or infinite divisor takes the plain formula, so dividing by zero still yields a
    // non-finite result. Otherwise both the divisor and the product must be in range: a = 2^-490
    // with b = 2^-475 has an acceptable b, but the product 2^-965 is below 2^-960 and the scaled
    // path is used.
    const bool plain =
        !(mb > 0.0 && mb <= DBL_MAX && ma <= DBL_MAX) ||
        (mb >= lo && mb <= hi && (ma == 0.0 || (ma * mb >= lo * lo && ma * mb <= hi * hi)));
    if (!plain) {
        complex_divide(out_re, out_im, a_re, a_im, b_re, b_im);
        return;
    }
    const double d = b_re * b_re + b_im * b_im;
    const double re = (a_re * b_re + a_im * b_im) / d;
    const double im = (b_re * a_im - a_re * b_im) / d;
    *out_re = re;
    *out_im = im;
}

void zaxpy_split(int64_t n, const double* x, int64_t incx, int64_t x_im_off, double* y,
                 int64_t incy, int64_t y_im_off, double a_re, double a_im) {
    // Returning early also keeps y intact when x holds an infinity, since 0 * inf would add a NaN.
    // A NaN multiplier does not compare equal to 0 and goes through.
    if (n <= 0 || safe_hypot(a_re, a_im) == 0.0) return;
    for (int64_t i = 0; i < n; ++i) {
        const double xr = x[i * incx], xi = x[i * incx + x_im_off];
        y[i * incy] = y[i * incy] + (xr * a_re - xi * a_im);
        y[i * incy + y_im_off] = y[i * incy + y_im_off] + (xr * a_im + xi * a_re);
    }
}

void zdotc_split(double* out_re, double* out_im, int64_t n, const double* x, int64_t incx,
                 int64_t x_im_off, const double* y, int64_t incy, int64_t y_im_off) {
    double re = 0.0, im = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const double xr = x[i * incx], xi = x[i * incx + x_im_off];
        const double yr = y[i * incy], yi = y[i * incy + y_im_off];
        re = re + (xr * yr + xi * yi);
        im = im + (xr * yi - yr * xi);
    }
    *out_re = re;
    *out_im = im;
}

void zscal_split(int64_t n, double* x, int64_t inc, int64_t im_off, double a_re, double a_im) {
    for (int64_t i = 0; i < n; ++i) {
        // Both parts are read before either is stored, because each new part depends on both old
        // ones.
        const double xr = x[i * inc], xi = x[i * inc + im_off];
        x[i * inc] = a_re * xr - a_im * xi;
        x[i * inc + im_off] = xi * a_re + xr * a_im;
    }
}

void zswap_split(int64_t n, double* x, int64_t incx, int64_t x_im_off, double* y, int64_t incy,
                 int64_t y_im_off) {
    for (int64_t i = 0; i < n; ++i) {
        double t = x[i * incx];
        x[i * incx] = y[i * incy];
        y[i * incy] = t;
        t = x[i * incx + x_im_off];
        x[i * incx + x_im_off] = y[i * incy + y_im_off];
        y[i * incy + y_im_off] = t;
    }
}

void zdscal(int64_t n, double* x, int64_t im_off, double s) {
    for (int64_t i = 0; i < n; ++i) {
        x[i] = x[i] * s;
        x[i + im_off] = x[i + im_off] * s;
    }
}

double modulus_sum_split(int64_t n, const double* x, int64_t inc, int64_t im_off) {
    double s = 0.0;
    for (int64_t i = 0; i < n; ++i) s = s + safe_hypot(x[i * inc], x[i * inc + im_off]);
    return s;
}

int64_t izamax_split(int64_t n, const double* x, int64_t inc, int64_t im_off) {
    if (n <= 1) return 0;
    int64_t best = 0;
    // Sizes are compared by cabs1, not by modulus: 3 + 4i counts as 7, not 5. A NaN later in the
    // vector is passed over, but a NaN in first place makes each comparison fail, so 0 is
    // returned.
    double big = cabs1(x[0], x[im_off]);
    for (int64_t i = 1; i < n; ++i) {
        const double v = cabs1(x[i * inc], x[i * inc + im_off]);
        if (v > big) {
            big = v;
            best = i;
        }
    }
    return best;
}

void zgefa_split(double* a, int64_t n, int64_t* ipvt, int64_t* info) {
    const SplitMatrix m{a, n, n * n};
    for (int64_t i = 0; i < n; ++i) ipvt[i] = 0;
    *info = 0;
    for (int64_t k = 0; k + 1 < n; ++k) {
        // The search starts at the diagonal, so its result is relative to k: offset 1 in column 2
        // means row 3.
        const int64_t l = k + izamax_split(n - k, m.col(k, k), n, m.nn);
        ipvt[k] = l;
        // With a zero pivot l equals k, so there is nothing to swap, and elimination is skipped to
        // avoid dividing by zero. The factorisation goes on, and a later zero pivot overwrites
        // *info.
        if (cabs1(m.get(l, k)) == 0.0) {
            *info = k + 1;
            continue;
        }
        if (l != k) {
            const C t = m.get(l, k);
            m.set(l, k, m.get(k, k));
            m.set(k, k, t);
        }
        // Storing the multipliers negated turns each elimination into an addition: pivot 2 over an
        // entry 4 stores -2, and a pivot-row element 3 then adds -6 to that row.
        const C t = div({-1.0, 0.0}, m.get(k, k));
        zscal_split(n - k - 1, m.col(k + 1, k), n, m.nn, t.re, t.im);
        for (int64_t j = k + 1; j < n; ++j) {
            // The pivot row's element is read from row l before the swap. Interchanging here,
            // column by column, touches only columns right of k and leaves the earlier multipliers
            // where they were.
            const C u = m.get(l, j);
            if (l != k) {
                m.set(l, j, m.get(k, j));
                m.set(k, j, u);
            }
            zaxpy_split(n - k - 1, m.col(k + 1, k), n, m.nn, m.col(k + 1, j), n, m.nn, u.re, u.im);
        }
    }
    // The loop stops before the last column, which has no rows left to choose from, so its pivot
    // is recorded and tested here.
    ipvt[n - 1] = n - 1;
    if (cabs1(m.get(n - 1, n - 1)) == 0.0) *info = n;
}

void zgeco_split(double* a, int64_t n, int64_t* ipvt, double* rcond, double* zw) {
    const SplitMatrix m{a, n, n * n};
    const SplitVector z{zw, n};
    double anorm = 0.0;
    for (int64_t j = 0; j < n; ++j) {
        // The largest column sum has to be taken now, since the factorisation overwrites a.
        const double s = modulus_sum_split(n, m.col(0, j), n, m.nn);
        if (!(anorm > s)) anorm = s;
    }
    int64_t info = 0;
    zgefa_split(a, n, ipvt, &info);

    // Solve ctrans(U) w = e, the signs of e chosen to make w large.
    for (int64_t k = 0; k < n; ++k) z.set(k, {0.0, 0.0});
    C ek{1.0, 0.0};
    for (int64_t k = 0; k < n; ++k) {
        const C zk = z.get(k);
        if (cabs1(zk) != 0.0) {
            const double c = cabs1(ek), d = cabs1(zk);
            // Turns ek against z(k) so that ek - z(k) grows: with ek = 1 and z(k) = 3, ek becomes
            // -1 and the difference -4 instead of -2.
            ek = {c * (-zk.re / d), c * (-zk.im / d)};
        }
        const C akk = m.get(k, k);
        const C diff{ek.re - z.get(k).re, ek.im - z.get(k).im};
        // Keeps the coming quotient from exceeding 1 in size: a difference of 4 over a pivot of 2
        // scales by 0.5. ek must shrink along with z, and the difference is formed again below
        // from the scaled values.
        if (cabs1(diff) > cabs1(akk)) {
            const double s = cabs1(akk) / cabs1(diff);
            zdscal(n, z.z, n, s);
            ek = {s * ek.re, s * ek.im};
        }
        C wk{ek.re - z.get(k).re, ek.im - z.get(k).im};
        // The candidate for the opposite sign of e; s and sm measure how much each choice makes
        // the remaining elements grow.
        C wkm{-ek.re - z.get(k).re, -ek.im - z.get(k).im};
        double s = cabs1(wk), sm = cabs1(wkm);
        if (cabs1(akk) != 0.0) {
            const C conj_akk{akk.re, -akk.im};
            wk = div(wk, conj_akk);
            wkm = div(wkm, conj_akk);
        } else {
            wk = {1.0, 0.0};
            wkm = {1.0, 0.0};
        }
        if (k + 1 < n) {
            for (int64_t j = k + 1; j < n; ++j) {
                const C akj = m.get(k, j);
                const C zj = z.get(j);
                const C pm = mul_conj(wkm, akj);
                sm = sm + cabs1(zj.re + pm.re, zj.im + pm.im);
                const C p = mul_conj(wk, akj);
                z.set(j, {zj.re + p.re, zj.im + p.im});
                s = s + cabs1(z.get(j));
            }
            if (s < sm) {
                // z already contains the wk terms, so adding the difference switches it to wkm
                // without a second vector: wk = 1 and wkm = -3 give t = -4, and 1 - 4 = -3.
                const C t{wkm.re - wk.re, wkm.im - wk.im};
                wk = wkm;
                for (int64_t j = k + 1; j < n; ++j) {
                    const C p = mul_conj(t, m.get(k, j));
                    const C zj = z.get(j);
                    z.set(j, {zj.re + p.re, zj.im + p.im});
                }
            }
        }
        z.set(k, wk);
    }
    normalise(z);

    // Solve ctrans(L) y = w.
    for (int64_t k = n - 1; k >= 0; --k) {
        if (k < n - 1) {
            C d;
            zdotc_split(&d.re, &d.im, n - k - 1, m.col(k + 1, k), n, m.nn, z.z + k + 1, 1, n);
            const C zk = z.get(k);
            // The dot product is added, not subtracted, because the stored multipliers are
            // negated.
            z.set(k, {zk.re + d.re, zk.im + d.im});
        }
        if (cabs1(z.get(k)) > 1.0) zdscal(n, z.z, n, 1.0 / cabs1(z.get(k)));
        // The interchange follows the elimination step here and k runs downward, the reverse of
        // the order in the solve with L below.
        const int64_t l = ipvt[k];
        const C t = z.get(l);
        z.set(l, z.get(k));
        z.set(k, t);
    }
    normalise(z);
    // y has just been scaled to a modulus sum of 1. From here each scaling of z must also go into
    // ynorm, or the final ratio is wrong.
    double ynorm = 1.0;

    // Solve L v = y.
    for (int64_t k = 0; k < n; ++k) {
        const int64_t l = ipvt[k];
        const C t = z.get(l);
        z.set(l, z.get(k));
        z.set(k, t);
        if (k < n - 1)
            zaxpy_split(n - k - 1, m.col(k + 1, k), n, m.nn, z.z + k + 1, 1, n, t.re, t.im);
        if (cabs1(z.get(k)) > 1.0) {
            const double s = 1.0 / cabs1(z.get(k));
            zdscal(n, z.z, n, s);
            ynorm = s * ynorm;
        }
    }
    ynorm = ynorm * normalise(z);

    // Solve U z = v.
    for (int64_t k = n - 1; k >= 0; --k) {
        const C akk = m.get(k, k);
        if (cabs1(akk) < cabs1(z.get(k))) {
            // A zero pivot under a non-zero z(k) gives s = 0, which clears both z and ynorm, so
            // *rcond ends as 0.
            const double s = cabs1(akk) / cabs1(z.get(k));
            zdscal(n, z.z, n, s);
            ynorm = s * ynorm;
        }
        if (cabs1(akk) == 0.0)
            z.set(k, {1.0, 0.0});
        else
            z.set(k, div(z.get(k), akk));
        const C t = z.get(k);
        zaxpy_split(k, m.col(0, k), n, m.nn, z.z, 1, n, -t.re, -t.im);
    }
    // s * ynorm is the size of y over that of z, an estimate of 1 / norm(inverse). For the 1 x 1
    // matrix 2, z ends as 0.5, s is 2, and 2 * 1 / 2 gives an rcond of 1.
    const double s = 1.0 / modulus_sum_split(n, z.z, 1, n);
    zdscal(n, z.z, n, s);
    *rcond = anorm == 0.0 ? 0.0 : s * ynorm / anorm;
}

void zgedi_split(double* a, int64_t n, const int64_t* ipvt, double* det, double* zw, int job) {
    const SplitMatrix m{a, n, n * n};
    const SplitVector z{zw, n};
    // The determinant comes first because the inversion overwrites the pivots; job 11 asks for
    // both.
    if (job / 10 != 0) {
        C mant{1.0, 0.0};
        double expo = 0.0;
        for (int64_t k = 0; k < n; ++k) {
            // Each real interchange flips the sign of the determinant.
            if (ipvt[k] != k) mant = {-mant.re, -mant.im};
            mant = mul(m.get(k, k), mant);
            // A zero mantissa must leave here, as multiplying by ten would never bring it up to 1.
            if (cabs1(mant) == 0.0) break;
            // A non-finite mantissa cannot be brought into range by powers
            // of ten: it stays as it is (the loops would never end).
            if (!std::isfinite(cabs1(mant))) break;
            // Keeps the mantissa's cabs1 in [1, 10): pivots 20 and 30 give 2 with exponent 1, then
            // 60, stored as 6 with exponent 2.
            while (cabs1(mant) < 1.0) {
                mant = {mant.re * 10.0, mant.im * 10.0};
                expo = expo - 1.0;
            }
            while (cabs1(mant) >= 10.0) {
                mant = {mant.re / 10.0, mant.im / 10.0};
                expo = expo + 1.0;
            }
        }
        det[0] = mant.re;
        det[1] = expo;
        det[2] = mant.im;
        det[3] = 0.0;
    }
    if (job % 10 == 0) return;
    // inverse(U)
    for (int64_t k = 0; k < n; ++k) {
        // Needs a non-zero pivot: a zero one gives NaNs that spread through the inverse.
        m.set(k, k, div({1.0, 0.0}, m.get(k, k)));
        const C t = m.get(k, k);
        zscal_split(k, m.col(0, k), n, m.nn, -t.re, -t.im);
        for (int64_t j = k + 1; j < n; ++j) {
            const C u = m.get(k, j);
            // Cleared first because the update covers k + 1 rows, row k included, and adds to what
            // is there.
            m.set(k, j, {0.0, 0.0});
            zaxpy_split(k + 1, m.col(0, k), n, m.nn, m.col(0, j), n, m.nn, u.re, u.im);
        }
    }
    // inverse(U) inverse(L)
    for (int64_t k = n - 2; k >= 0; --k) {
        for (int64_t i = k + 1; i < n; ++i) {
            // Column k is about to receive the inverse, so its multipliers move to the work vector
            // and their places are zeroed before the additions.
            z.set(i, m.get(i, k));
            m.set(i, k, {0.0, 0.0});
        }
        for (int64_t j = k + 1; j < n; ++j) {
            const C t = z.get(j);
            zaxpy_split(n, m.col(0, j), n, m.nn, m.col(0, k), n, m.nn, t.re, t.im);
        }
        const int64_t l = ipvt[k];
        // Row interchanges of the matrix become column interchanges of its inverse, applied in
        // reverse order.
        if (l != k) zswap_split(n, m.col(0, k), n, m.nn, m.col(0, l), n, m.nn);
    }
}

void det_record_value(const double* det, double* re, double* im) {
    // The record 6, 2, 0, 0 gives 600 and 0. With exponent 400 the scale is infinite, and infinity
    // times a zero mantissa would be NaN.
    const double scale = std::pow(10.0, det[1]);
    *re = det[0] == 0.0 ? det[0] : det[0] * scale;
    *im = det[2] == 0.0 ? det[2] : det[2] * scale;
}
