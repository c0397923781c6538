// Dense n-vector kernels of the iterative solvers. Each is one plain loop
// over contiguous arrays, in index order, so that results do not depend on
// the compiler's choice of vector width.
#include "dense_vec_kernels.h"

#include <cmath>
#include <cstdio>

double vec_dot(uint64_t n, const double* x, const double* y) {
    double s = 0;
    for (uint64_t i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
}

void vec_axpy(uint64_t n, double a, const double* x, double* y) {
    for (uint64_t i = 0; i < n; ++i) y[i] += a * x[i];
}

void vec_xpby(uint64_t n, const double* x, double b, double* y) {
    // b = 0 does not clear y: a NaN or infinity in the old y still reaches the result, so y must
    // hold finite numbers beforehand.
    for (uint64_t i = 0; i < n; ++i) y[i] = b * y[i] + x[i];
}

void vec_axpby(uint64_t n, double a, const double* x, double b, double* y) {
    for (uint64_t i = 0; i < n; ++i) y[i] = a * x[i] + b * y[i];
}

double vec_norm2(uint64_t n, const double* x) {
    return std::sqrt(vec_dot(n, x, x));
}

void vec_normalize2(uint64_t n, double* x, double* norm) {
    // A zero vector gives s = 0, and the divisions 0 / 0 turn x into NaN; the returned norm is
    // what tells a caller.
    const double s = vec_norm2(n, x);
    for (uint64_t i = 0; i < n; ++i) x[i] /= s;
    if (norm) *norm = s;
}

void vec_scale_maxabs(uint64_t n, double* x, double* maxabs) {
    double m = 0;
    // fmax passes over a NaN, so m is the largest of the other magnitudes. For (-4, 2) m is 4 and
    // x becomes (-1, 0.5).
    for (uint64_t i = 0; i < n; ++i) m = std::fmax(m, std::fabs(x[i]));
    if (m != 0)
        for (uint64_t i = 0; i < n; ++i) x[i] /= m;
    if (maxabs) *maxabs = m;
}

int vec_within_tol(uint64_t n, const double* x, double tol) {
    for (uint64_t i = 0; i < n; ++i)
        if (!(std::fabs(x[i]) <= tol)) return 0;
    return 1;
}

int vec_diff_within_tol(uint64_t n, const double* x, const double* y, double tol) {
    // Written as a negated <= because an ordered comparison with NaN is false. Equal infinities
    // fail as well, since their difference is NaN.
    for (uint64_t i = 0; i < n; ++i)
        if (!(std::fabs(x[i] - y[i]) <= tol)) return 0;
    return 1;
}

int vec_pair_within_tol(uint64_t n, const double* x, const double* y, double tol) {
    return vec_within_tol(n, x, tol) && vec_within_tol(n, y, tol);
}

void vec_negate_first(uint64_t n, double* x) {
    if (n > 0) x[0] = -x[0];
}

void cvec_dot(uint64_t n, const double* x_re, const double* x_im, const double* y_re,
              const double* y_im, double* re, double* im) {
    // For example, (1 + 2i)(3 + 4i) adds 3 - 8 = -5 to sr and 4 + 6 = 10 to si.
    double sr = 0, si = 0;
    for (uint64_t i = 0; i < n; ++i) {
        sr += x_re[i] * y_re[i] - x_im[i] * y_im[i];
        si += x_re[i] * y_im[i] + x_im[i] * y_re[i];
    }
    *re = sr;
    *im = si;
}

void cvec_axpy(uint64_t n, double a_re, double a_im, const double* x_re, const double* x_im,
               double* y_re, double* y_im) {
    for (uint64_t i = 0; i < n; ++i) {
        // y must not share storage with x: the second line reads x_re[i] after y_re[i] has
        // changed.
        y_re[i] += a_re * x_re[i] - a_im * x_im[i];
        y_im[i] += a_re * x_im[i] + a_im * x_re[i];
    }
}

void cvec_xpby(uint64_t n, const double* x_re, const double* x_im, double b_re, double b_im,
               double* y_re, double* y_im) {
    for (uint64_t i = 0; i < n; ++i) {
        // Both parts need the old y, so they are computed before either is overwritten.
        const double r = b_re * y_re[i] - b_im * y_im[i];
        const double m = b_re * y_im[i] + b_im * y_re[i];
        y_re[i] = r + x_re[i];
        y_im[i] = m + x_im[i];
    }
}

void cvec_normalize2(uint64_t n, double* x_re, double* x_im, double* norm) {
    const double s = std::sqrt(vec_dot(n, x_re, x_re) + vec_dot(n, x_im, x_im));
    for (uint64_t i = 0; i < n; ++i) {
        x_re[i] /= s;
        x_im[i] /= s;
    }
    if (norm) *norm = s;
}

double cplx_abs2(double re, double im) {
    return re * re + im * im;
}

double cplx_arg(double re, double im) {
    return std::atan2(im, re);
}

void cplx_sqrt(double re, double im, double* out_re, double* out_im) {
    // The square root of |z|^2 is |z|, and a second root gives the modulus of the result. For -4 +
    // 0i that is 2, with half argument pi / 2, hence 2i up to rounding.
    const double r = std::sqrt(std::sqrt(cplx_abs2(re, im)));
    const double half = cplx_arg(re, im) / 2;
    *out_re = r * std::cos(half);
    *out_im = r * std::sin(half);
}

void sp_print_vector(uint64_t n, const double* x) {
    std::fputs("[ ", stdout);
    for (uint64_t i = 0; i < n; ++i) std::printf("%g ", x[i]);
    std::puts("]");
}
