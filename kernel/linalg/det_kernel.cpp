// The real determinant by LU: LINPACK dgefa on the row-major buffer read as
// column-major (the transpose, of the same determinant), with a pivot
// tolerance that ends the factorisation at once. The running product is
// kept as a mantissa with a binary exponent (frexp), which is exact and
// never leaves range, so a determinant such as that of diag(1e200, 1e-100)
// comes out right; only the final value is tested against the limits.

#include <cmath>
#include <limits>
#include <utility>

#include "inverse_kernels.h"

namespace {

// Smallest and largest magnitudes a determinant keeps: below the first it is
// 0, from the second on it is infinite.
constexpr double DET_SMALLEST = 1e-307;
constexpr double DET_LARGEST = 1e308;

double finish(double mantissa, int64_t exponent) {
    const double inf = std::numeric_limits<double>::infinity();
    if (!std::isfinite(mantissa)) return mantissa;
    if (exponent > 1100) return mantissa < 0 ? -inf : inf;
    if (exponent < -1200) return 0.0;
    const double v = std::ldexp(mantissa, int(exponent));
    if (std::fabs(v) >= DET_LARGEST) return v < 0 ? -inf : inf;
    if (std::fabs(v) < DET_SMALLEST) return 0.0;
    return v;
}

} // namespace

double det_lu_kernel(double* a, int64_t n, int64_t* pivots, double tol) {
    if (n < 1) return 1.0;
    if (n == 1) return a[0];
    auto at = [&](int64_t i, int64_t j) -> double& { return a[i * n + j]; };
    for (int64_t k = 0; k + 1 < n; ++k) {
        int64_t l = k;
        double big = std::fabs(at(k, k));
        for (int64_t j = k + 1; j < n; ++j)
            if (std::fabs(at(k, j)) > big) {
                big = std::fabs(at(k, j));
                l = j;
            }
        pivots[k] = l;
        if (std::fabs(at(k, l)) <= tol) return 0.0;
        if (l != k) std::swap(at(k, l), at(k, k));
        const double t = -1.0 / at(k, k);
        for (int64_t j = k + 1; j < n; ++j) at(k, j) = t * at(k, j);
        for (int64_t i = k + 1; i < n; ++i) {
            if (l != k) std::swap(at(i, l), at(i, k));
            const double f = at(i, k);
            for (int64_t j = k + 1; j < n; ++j) {
                const double p = f * at(k, j);
                at(i, j) = at(i, j) + p;
            }
        }
    }
    pivots[n - 1] = n - 1;
    if (std::fabs(at(n - 1, n - 1)) <= tol) return 0.0;
    bool negative = pivots[0] != 0;
    int e2 = 0;
    double m = std::frexp(at(0, 0), &e2);
    int64_t exponent = e2;
    for (int64_t k = 1; k < n; ++k) {
        if (pivots[k] != k) negative = !negative;
        int fe = 0;
        const double f = std::frexp(at(k, k), &fe);
        m = m * f;
        exponent += fe;
        if (m == 0.0) return 0.0;
        if (!std::isfinite(m)) break;
        m = std::frexp(m, &fe);
        exponent += fe;
    }
    return finish(negative ? -m : m, exponent);
}
