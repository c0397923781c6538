// The standard normal kernels: Phi and its complement from the series and
// Laplace's continued fraction, the quantile from a rational starting value
// refined by second-order Newton steps, and ln(1 + x) for small x.
#include "distributions/normal_kernels.h"

#include <cmath>

namespace {

using distributions::HIGHEST_PROBABILITY;
using distributions::INV_SQRT_2PI;
using distributions::LOWEST_PROBABILITY;
using distributions::NORMAL_QUANTILE_HIGH;
using distributions::NORMAL_QUANTILE_LOW;
using distributions::SMALLEST_NORMAL;

// The values the tail stands for 0 and 1: themselves, or the clamped
// kernel's floor and ceiling.
struct Bounds {
    double zero;
    double one;
};

constexpr Bounds PLAIN{0.0, 1.0};
constexpr Bounds CLAMPED{SMALLEST_NORMAL, HIGHEST_PROBABILITY};

// phi(x) (|x| + x^2/3 + x^4/15 + ...) summed until the sum stands still:
// the integral of the density from 0 to |x|.
double central_series(double ax, double x2, double phi) {
    double term = ax * phi, sum = 0.0;
    for (int k = 1; term != 0.0; ++k) {
        const double next = sum + term;
        if (next == sum) break;
        sum = next;
        term *= x2 / (2 * k + 1);
    }
    return sum;
}

// The upper tail beyond ax by the odd convergents of Laplace's continued
// fraction, as the small tail itself or as its complement. The convergents
// settle within a few hundred steps beyond 1.8; the bound only guards
// against a cycle longer than two.
double tail_fraction(double ax, double x2, double phi, bool small) {
    double a0 = phi, b0 = ax;
    double a1 = (x2 + 2) * phi, b1 = ax * (x2 + 3);
    const double c = phi / ax;
    double r_prev2 = small ? c : 1 - c;
    double r_prev = small ? a1 / b1 : 1 - a1 / b1;
    if (r_prev + 1 == r_prev || r_prev == r_prev2) return r_prev;
    for (int k = 2; k < 100000; ++k) {
        const double b = x2 + 4 * k - 1;
        const double a = -double(2 * k - 2) * double(2 * k - 1);
        double a2 = b * a1 + a * a0, b2 = b * b1 + a * b0;
        if (b2 > 1e100) {
            a1 *= 1e-100;
            a2 *= 1e-100;
            b1 *= 1e-100;
            b2 *= 1e-100;
        }
        const double r = small ? a2 / b2 : 1 - a2 / b2;
        if (r == r_prev || r == r_prev2) return r;
        r_prev2 = r_prev;
        r_prev = r;
        a0 = a1;
        a1 = a2;
        b0 = b1;
        b1 = b2;
    }
    return r_prev;
}

double tail(int32_t flag, double x, const Bounds& bounds) {
    if (std::isnan(x)) return x;
    if (flag == 0) {
        if (x > 8.3) return bounds.one;
        if (x < -40) return bounds.zero;
    } else {
        if (x < -8.3) return bounds.one;
        if (x > 40) return bounds.zero;
    }
    const double ax = std::fabs(x);
    if (ax < 1e-20) return 0.5;
    const bool small = (flag == 0 && x <= 0) || (flag != 0 && x > 0);
    const double x2 = x * x;
    const double phi = std::exp(-x2 / 2) * INV_SQRT_2PI;
    const double c = phi / ax;
    double r;
    if (small) {
        if (c == 0.0) return bounds.zero;
        r = ax > 1.8 ? tail_fraction(ax, x2, phi, true) : 0.5 - central_series(ax, x2, phi);
    } else {
        if (1 - c == 1.0) return bounds.one;
        r = ax > 2.8 ? tail_fraction(ax, x2, phi, false) : 0.5 + central_series(ax, x2, phi);
    }
    if (r < 0) r = 0;
    if (r > 1) r = 1;
    if (r < bounds.zero) r = bounds.zero;
    if (r >= 1.0) r = bounds.one;
    return r;
}

double density(double x) {
    return std::exp(-x * x / 2) * INV_SQRT_2PI;
}

// At most steps corrections h = (1 + x d / 2) d, stopping after one that is
// no smaller than the one before (10 before the first).
double refine_upper(double p, double x) {
    double last = 10.0;
    for (int i = 0; i < 2; ++i) {
        const double d = (p - normal_cdf_tail(0, x)) / density(x);
        const double h = (1 + x * d / 2) * d;
        x += h;
        if (std::fabs(h) >= last) break;
        last = std::fabs(h);
    }
    return x;
}

// The lower side works with y = -x > 0; its second-order term keeps the
// sign written here (y - d - y d^2 / 2).
double refine_lower(double p, double y) {
    double last = 10.0;
    for (int i = 0; i < 3; ++i) {
        const double d = (p - normal_cdf_tail(0, -y)) / density(y);
        const double h = (1 + y * d / 2) * d;
        y -= h;
        if (std::fabs(h) >= last) break;
        last = std::fabs(h);
    }
    return -y;
}

// The quantile of p inside (lowest, highest), p not 0.5: a rational start
// (Abramowitz and Stegun 26.2.23 in this engine's coefficients), refined.
double quantile_body(double p) {
    const bool upper = p > 0.5;
    const double s = std::sqrt(-2 * std::log(upper ? 1 - p : p));
    const double g = s - (2.517819 + 0.8384721 * s + 0.01290914 * s * s) /
                             (1 + 1.45099 * s + 0.2026495 * s * s + 0.00169619 * s * s * s);
    return upper ? refine_upper(p, g) : refine_lower(p, g);
}

} // namespace

double normal_cdf_tail(int32_t flag, double x) {
    return tail(flag, x, PLAIN);
}

double normal_cdf_tail_clamped(int32_t flag, double x) {
    return tail(flag, x, CLAMPED);
}

double normal_cdf_inverse(double p) {
    if (std::isnan(p)) return p;
    if (p < LOWEST_PROBABILITY) return NORMAL_QUANTILE_LOW;
    if (p >= HIGHEST_PROBABILITY) return NORMAL_QUANTILE_HIGH;
    if (p == 0.5) return 0.0;
    return quantile_body(p);
}

int normal_cdf_inverse_array(double* data, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const double p = data[i];
        if (std::isnan(p)) continue;
        if (p < 0 || p > 1) return 0;
        data[i] = normal_cdf_inverse(p);
    }
    return 1;
}

double log_one_plus(double x) {
    if (std::isnan(x)) return x;
    if (std::fabs(x) > 0.01) return std::log(x + 1);
    double term = x, sum = x;
    for (int k = 2;; ++k) {
        term *= -x;
        const double next = sum + term / k;
        if (next == sum) return sum;
        sum = next;
    }
}
