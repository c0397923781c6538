// The product and autoregressive series recursions, each column by itself,
// every sum formed one term at a time in lag order.
#include "recursive_series.h"

namespace {

// K columns side by side, each sum carried in a register: s(t) = s(t - 1) +
// x(t), stored as s(t) + 0.0. That is the recursion's own value: the two
// differ only where a sum is a zero, and there only in its sign, which the
// stored + 0.0 makes positive as the recursion's 0.0 + out(t - 1) does, while
// a nonzero sum (or a NaN's payload) comes out of both alike. One addition
// stands on the chain from row to row, not two.
template <int K> void unit_narrow(int64_t n, const double* y0, const double* x, double* out) {
    double s[K];
    for (int c = 0; c < K; ++c) out[c] = s[c] = y0[c];
    for (int64_t t = 1; t < n; ++t) {
        const double* xt = x + t * K;
        double* ot = out + t * K;
        for (int c = 0; c < K; ++c) {
            s[c] = s[c] + xt[c];
            ot[c] = s[c] + 0.0;
        }
    }
}

// One row of many columns from the row before; the rows do not overlap.
void unit_row(int64_t k, const double* __restrict prev, const double* __restrict xt,
              double* __restrict ot) {
    for (int64_t c = 0; c < k; ++c) ot[c] = (0.0 + prev[c]) + xt[c];
}

// The same in place: the row holds x(t) and takes the sum.
void unit_row_in_place(int64_t k, const double* __restrict prev, double* __restrict row) {
    for (int64_t c = 0; c < k; ++c) row[c] = (0.0 + prev[c]) + row[c];
}

template <bool X_IMAG>
void unit_complex(int64_t n, int64_t k, const double* x_re, const double* x_im, double* out_re,
                  double* out_im) {
    for (int64_t t = 1; t < n; ++t) {
        const double* pr = out_re + (t - 1) * k;
        const double* pi = out_im + (t - 1) * k;
        const double* xr = x_re + t * k;
        const double* xi = X_IMAG ? x_im + t * k : nullptr;
        double* orow = out_re + t * k;
        double* irow = out_im + t * k;
        for (int64_t c = 0; c < k; ++c) {
            const double vr = pr[c], vi = pi[c];
            const double lr = 0.0 + (1.0 * vr - 0.0 * vi);
            const double li = 0.0 + (1.0 * vi + 0.0 * vr);
            orow[c] = xr[c] + lr;
            irow[c] = (X_IMAG ? xi[c] : 0.0) + li;
        }
    }
}

} // namespace

void recsercp_kernel(const double* x, int64_t rows, int64_t cols, int64_t x_stride, const double* z,
                     int64_t z_stride, double* out) {
    if (cols <= 0 || rows <= 0) return;
    for (int64_t j = 0; j < cols; ++j) out[j] = x[j] + z[j];
    for (int64_t i = 1; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j)
            out[i * cols + j] = x[i * x_stride + j] * out[(i - 1) * cols + j] + z[i * z_stride + j];
}

void recserar_kernel(int64_t p, int64_t n, int64_t k, double* y, const double* a, const double* x,
                     double* tmp) {
    if (p >= n) return;
    for (int64_t t = p; t < n; ++t) {
        for (int64_t c = 0; c < k; ++c) tmp[c] = 0.0;
        for (int64_t j = 1; j <= p; ++j)
            for (int64_t c = 0; c < k; ++c) tmp[c] += a[(j - 1) * k + c] * y[(t - j) * k + c];
        for (int64_t c = 0; c < k; ++c) y[t * k + c] = tmp[c] + x[t * k + c];
    }
}

void unit_recursion_kernel(int64_t n, int64_t k, const double* y0, const double* x, double* out) {
    if (n <= 0 || k <= 0) return;
    switch (k) {
    case 1:
        return unit_narrow<1>(n, y0, x, out);
    case 2:
        return unit_narrow<2>(n, y0, x, out);
    case 3:
        return unit_narrow<3>(n, y0, x, out);
    case 4:
        return unit_narrow<4>(n, y0, x, out);
    case 5:
        return unit_narrow<5>(n, y0, x, out);
    case 6:
        return unit_narrow<6>(n, y0, x, out);
    case 7:
        return unit_narrow<7>(n, y0, x, out);
    default:
        break;
    }
    for (int64_t c = 0; c < k; ++c) out[c] = y0[c];
    if (out == x)
        for (int64_t t = 1; t < n; ++t) unit_row_in_place(k, out + (t - 1) * k, out + t * k);
    else
        for (int64_t t = 1; t < n; ++t) unit_row(k, out + (t - 1) * k, x + t * k, out + t * k);
}

void unit_recursion_complex_kernel(int64_t n, int64_t k, const double* y0_re, const double* y0_im,
                                   const double* x_re, const double* x_im, double* out_re,
                                   double* out_im) {
    if (n <= 0 || k <= 0) return;
    for (int64_t c = 0; c < k; ++c) {
        out_re[c] = y0_re[c];
        out_im[c] = y0_im ? y0_im[c] : 0.0;
    }
    if (x_im)
        unit_complex<true>(n, k, x_re, x_im, out_re, out_im);
    else
        unit_complex<false>(n, k, x_re, nullptr, out_re, out_im);
}
