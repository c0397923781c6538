// The split complex level-1 kernels (split_kernels.h).
#include "split_kernels.h"

#include <cmath>

// Works in plain loops over buffers that the caller owns. The conversion gathers each pair of the
// source into two separate blocks, so these must not overlap the source; any other mode leaves
// them untouched. The norm moves forward through its phases with one running index, and the two
// rotations share the rule that x is overwritten last.
void complex_interleaved_to_split_pair(char mode, double* re_dst, double* im_dst, const double* src,
                                       int64_t r, int64_t c) {
    if (mode != 'T' || r < 1 || c < 1) return;
    for (int64_t j = 0; j < c; ++j)
        for (int64_t k = 0; k < r; ++k) {
            const double* p = src + 2 * (k * c + j);
            re_dst[j * r + k] = p[0];
            im_dst[j * r + k] = p[1];
        }
}

double dznrm2_split(int64_t n, const double* x, int64_t inc, int64_t off) {
    if (n < 1 || n * inc < 1) return 0.0;
    constexpr double cutlo = 1.0010415476e-146;
    constexpr double cuthi = 1.340780793e154;
    const int64_t count = 2 * n;
    // Reads the vector as 2n real numbers: i = 5 is the imaginary part of element 2, at x[off + 2
    // * inc].
    auto value = [&](int64_t i) { return i % 2 ? x[off + (i / 2) * inc] : x[(i / 2) * inc]; };
    // Leading zeros, then small values summed scaled by the running maximum;
    // the first value above cutlo turns to the unscaled middle range.
    enum class Phase { Zeros, Small } phase = Phase::Zeros;
    double sum = 0.0, xmax = 0.0;
    int64_t i = 0;
    for (; i < count; ++i) {
        const double v = value(i), a = std::fabs(v);
        // The index is not advanced, so the middle range reads this value again and counts it
        // once.
        if (a > cutlo) break;
        if (phase == Phase::Zeros) {
            if (v == 0.0) continue;
            phase = Phase::Small;
            xmax = a;
            sum += (v / xmax) * (v / xmax);
            continue;
        }
        if (a <= xmax) {
            sum += (v / xmax) * (v / xmax);
        } else {
            // A new maximum rescales the sum: 3e-150 then 4e-150 takes it from 1 to 1 + 9/16 =
            // 1.5625, and 4e-150 * 1.25 = 5e-150, although the squares themselves would underflow.
            sum = 1.0 + sum * (xmax / v) * (xmax / v);
            xmax = a;
        }
    }
    if (i == count) return xmax * std::sqrt(sum);
    if (phase == Phase::Small) sum = (sum * xmax) * xmax;
    // The middle range, unscaled until a value reaches the limit; from there
    // on the sum is scaled by the largest value.
    const double hitest = cuthi / double(count);
    for (; i < count; ++i) {
        const double v = value(i);
        // Squares below (hitest)^2 add up to less than cuthi^2 / count, so the plain sum cannot
        // overflow.
        if (std::fabs(v) >= hitest) break;
        sum += v * v;
    }
    if (i == count) return std::sqrt(sum);
    // Dividing twice avoids squaring a value that may be too large for it. The 1.0 added below is
    // this value's own share, hence the next loop starts one further on.
    sum = (sum / value(i)) / value(i);
    xmax = std::fabs(value(i));
    sum += 1.0;
    for (++i; i < count; ++i) {
        const double v = value(i), a = std::fabs(v);
        if (a <= xmax) {
            sum += (v / xmax) * (v / xmax);
        } else {
            sum = 1.0 + sum * (xmax / v) * (xmax / v);
            xmax = a;
        }
    }
    return xmax * std::sqrt(sum);
}

void zdrot_split(int64_t n, double* x, int64_t incx, int64_t offx, double* y, int64_t incy,
                 int64_t offy, double c, double s) {
    if (n <= 0) return;
    for (int64_t k = 0; k < n; ++k) {
        double* xr = x + k * incx;
        double* xi = x + offx + k * incx;
        double* yr = y + k * incy;
        double* yi = y + offy + k * incy;
        // The new x is held back because the y updates need the old one. A negative increment
        // walks back from the given pointer, without the shifted start of drot_real.
        const double tr = c * *xr + s * *yr, ti = c * *xi + s * *yi;
        *yr = c * *yr - s * *xr;
        *yi = c * *yi - s * *xi;
        *xr = tr;
        *xi = ti;
    }
}

void drot_real(int64_t n, double* x, int64_t incx, double* y, int64_t incy, double c, double s) {
    if (n <= 0) return;
    // For n = 3 and incx = -2 the walk visits indices 4, 2 and 0.
    int64_t ix = incx < 0 ? (1 - n) * incx : 0;
    int64_t iy = incy < 0 ? (1 - n) * incy : 0;
    for (int64_t k = 0; k < n; ++k, ix += incx, iy += incy) {
        const double t = c * x[ix] + s * y[iy];
        y[iy] = c * y[iy] - s * x[ix];
        x[ix] = t;
    }
}
