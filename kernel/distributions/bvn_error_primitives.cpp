// The error-tracked primitives of the bivariate rectangle probability: the
// error bound of a normal cdf value, the normal probability of an interval
// summed without cancellation, the error bound of a product, and products
// and quotients that saturate instead of overflowing.
#include <cfloat>
#include <cmath>

#include "distributions/bvn_rectangle.h"
#include "distributions/normal_kernels.h"

namespace {

constexpr double PHI0 = 0.3989422804014327;

double sign_of(double x) {
    return x < 0 ? -1.0 : 1.0;
}

double finite_or_max(double x) {
    return std::isinf(x) ? sign_of(x) * DBL_MAX : x;
}

// Phi(x + dx) - Phi(x) by the Taylor series of Phi about x:
// D(n) = the n-th derivative of phi, D(n + 1) = -(x D(n) + n D(n - 1)).
double interval_taylor(double x, double dx) {
    double d_prev = 0;
    double d = std::fabs(x) < 1e-10 ? PHI0 : PHI0 * std::exp(-x * x / 2);
    double power = dx; // dx^(n + 1)/(n + 1)!
    double sum = 0;
    if (d * power == 0) return 0;
    // The derivatives grow no faster than the factorials shrink in this
    // region: a few dozen terms settle the sum; the cap only guards NaNs.
    for (int n = 0; n < 400; n += 2) {
        const double before = sum;
        for (int step = 0; step < 2; ++step) {
            const int order = n + step;
            sum += d * power;
            const double next = -(x * d + order * d_prev);
            d_prev = d;
            d = next;
            power *= dx / (order + 2);
        }
        if (sum == before || std::isnan(sum)) break;
    }
    return sum;
}

} // namespace

double normal_cdf_error(double x, double p) {
    if (x >= 40) return 0;
    if (x > 8.3) return PHI0 * std::exp(-x * x / 2) / x;
    if (x > -3) return 5e-16 * std::fabs(p);
    if (x >= -10) return 1e-15 * std::fabs(p);
    return 1e-14 * std::fabs(p);
}

double normal_interval_prob(BvnWork* work, double x, double dx) {
    work->interval_error = 0;
    const double ax = std::fabs(x);
    const bool taylor = ax < 1 ? std::fabs(dx) <= 1 : std::fabs(dx) <= 1 / ax;
    if (taylor) {
        if (ax > 40) return 0;
        const double sum = interval_taylor(x, dx);
        work->interval_error = 1e-15 * std::fabs(sum);
        return sum;
    }
    if ((x > 100 && dx > 0) || (x < -100 && dx < 0)) return 0;
    if (ax >= DBL_MAX && std::fabs(dx) >= DBL_MAX) return x <= 0 ? 0.5 : -0.5;
    const double x2 = x + dx;
    const double ax2 = std::fabs(x2);
    if ((x >= 0 && x2 >= 0) || (ax2 > ax && x2 > 0) || (ax > ax2 && x > 0)) {
        // Through the upper tails, where the values are small.
        const double p = normal_cdf_tail(0, -x);
        const double p2 = normal_cdf_tail(0, -x2);
        work->interval_error = normal_cdf_error(-x, p) + normal_cdf_error(-x2, p2);
        return p - p2;
    }
    const double p = normal_cdf_tail(0, x);
    const double p2 = normal_cdf_tail(0, x2);
    work->interval_error = normal_cdf_error(x, p) + normal_cdf_error(x2, p2);
    return p2 - p;
}

double product_error_bound(double a, double ea, double b, double eb) {
    const double m1 = std::fmax(std::fabs(a + ea), std::fabs(a - ea));
    const double m2 = std::fmax(std::fabs(b + eb), std::fabs(b - eb));
    const double big = sat_mul(m1, m2);
    const double p = std::fabs(sat_mul(a, b));
    return std::fabs(p - big);
}

double sat_mul(double p, double q) {
    p = finite_or_max(p);
    q = finite_or_max(q);
    if (std::fabs(q) > 1 && std::fabs(p) >= DBL_MAX / std::fabs(q))
        return sign_of(p) * sign_of(q) * DBL_MAX;
    return p * q;
}

double sat_div(double p, double q) {
    if (std::fabs(q) >= 1) return finite_or_max(p) / finite_or_max(q);
    if (std::fabs(p) >= std::fabs(q) * DBL_MAX) return sign_of(p) * sign_of(q) * DBL_MAX;
    return p / q;
}
