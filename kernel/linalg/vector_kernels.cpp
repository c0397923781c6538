// vector_dot and vector_norm2 (vector_kernels.h). Every product is a double
// of its own, added in step order (no fused multiply-add), so the results
// are the same bits everywhere.

#include "vector_kernels.h"

#include <cmath>

namespace {

constexpr double CUTLO = 1.002149049245481e-146;
constexpr double CUTHI = 1.339776100697426e154;

} // namespace

double vector_dot(int64_t n, const double* x, int64_t incx, const double* y, int64_t incy) {
    if (n <= 0) return 0.0;
    double sum = 0.0;
    if (incx == 1 && incy == 1) {
        const int64_t head = n % 5;
        for (int64_t i = 0; i < head; ++i) {
            const double p = x[i] * y[i];
            sum = sum + p;
        }
        for (int64_t i = head; i < n; i += 5)
            for (int64_t k = 0; k < 5; ++k) {
                const double p = x[i + k] * y[i + k];
                sum = sum + p;
            }
        return sum;
    }
    int64_t ix = incx < 0 ? (n - 1) * -incx : 0;
    int64_t iy = incy < 0 ? (n - 1) * -incy : 0;
    for (int64_t i = 0; i < n; ++i, ix += incx, iy += incy) {
        const double p = x[ix] * y[iy];
        sum = sum + p;
    }
    return sum;
}

double vector_norm2(int64_t n, const double* x, int64_t inc) {
    if (n < 1) return 0.0;
    double sum = 0.0, xmax = 0.0;
    int64_t i = 0;
    auto at = [&](int64_t k) { return x[k * inc]; };
    // Phases 1 and 2: zeros, then small elements scaled by the running maximum.
    for (; i < n; ++i) {
        const double v = at(i), a = std::fabs(v);
        if (a > CUTLO) {
            sum = (sum * xmax) * xmax;
            break;
        }
        if (xmax == 0.0) {
            if (v == 0.0) continue;
            xmax = a;
            const double q = v / xmax;
            sum = sum + q * q;
            continue;
        }
        if (a <= xmax) {
            const double q = v / xmax;
            sum = sum + q * q;
        } else {
            const double r = xmax / v;
            sum = ((sum * r) * r) + 1.0;
            xmax = a;
        }
    }
    if (i == n) return xmax * std::sqrt(sum);
    // Phase 3: the middle range, squared as it is.
    const double hitest = CUTHI / double(float(n));
    for (; i < n; ++i) {
        const double v = at(i);
        if (std::fabs(v) >= hitest) break;
        sum = sum + v * v;
    }
    if (i == n) return std::sqrt(sum);
    // Phase 4: large elements, scaled again.
    {
        const double v = at(i);
        sum = (sum / v) / v;
        xmax = std::fabs(v);
        const double q = v / xmax;
        sum = sum + q * q;
        ++i;
    }
    for (; i < n; ++i) {
        const double v = at(i), a = std::fabs(v);
        if (a <= xmax) {
            const double q = v / xmax;
            sum = sum + q * q;
        } else {
            const double r = xmax / v;
            sum = ((sum * r) * r) + 1.0;
            xmax = a;
        }
    }
    return xmax * std::sqrt(sum);
}
