// The incomplete gamma kernels: Legendre's continued fraction for the upper
// tail and the power series for the lower one (as in algorithm AS 239), the
// Peizer-Pratt normal approximation for very large shapes, and the
// chi-square distribution function built on them.
#include "distributions/gamma_kernels.h"

#include <cmath>

#include "distributions/normal_kernels.h"

namespace {

constexpr double EPS = 2.220446049250313e-16;

// -1 < r < 0 becomes 0 and r > 1 becomes 1; the -1.0 sentinel passes.
double clamp_probability(double r) {
    if (r > -1 && r < 0) return 0.0;
    if (r > 1) return 1.0;
    return r;
}

// Q(a, x) for x > 1 and x >= a, by the continued fraction's convergents,
// rescaled when they grow large.
double upper_fraction(double x, double a) {
    double c = 1 - a, b = x + c + 1, k = 0;
    double p1 = 1, p2 = x, p3 = x + 1, p4 = x * b;
    double f = p3 / p4;
    for (;;) {
        c += 1;
        b += 2;
        k += 1;
        const double an = c * k;
        const double p5 = b * p3 - an * p1;
        const double p6 = b * p4 - an * p2;
        if (p6 != 0) {
            const double r = p5 / p6;
            const double diff = std::fabs(f - r);
            if (diff <= EPS && diff <= EPS * r) {
                f = r;
                break;
            }
            f = r;
        }
        p1 = p3;
        p2 = p4;
        p3 = p5;
        p4 = p6;
        if (std::fabs(p5) > 1e150) {
            p1 /= 1e150;
            p2 /= 1e150;
            p3 /= 1e150;
            p4 /= 1e150;
        }
    }
    return std::exp(a * std::log(x) - x - lgamma_kernel(a)) * f;
}

// P(a, x) by the power series 1 + x/(a+1) + x^2/((a+1)(a+2)) + ...; the
// first term at or below eps is still added.
double lower_series(double x, double a) {
    double term = 1, sum = 0, d = a;
    do {
        d += 1;
        term = term * x / d;
        sum += term;
    } while (term > EPS);
    return (1 + sum) * std::exp(a * std::log(x) - x - lgamma_kernel(a + 1));
}

} // namespace

double lgamma_kernel(double x) {
    if (x < 0) return -1.0;
    if (x == 0 || x > 2.55e305) return HUGE_VAL;
    double product = 1.0;
    bool shifted = false;
    while (x < 9) {
        product *= x;
        x += 1;
        shifted = true;
    }
    const double t = 1 / (x * x);
    const double series =
        (0.08333333333333333 +
         t * (-0.002777777777777778 +
              t * (0.0007936507936507937 +
                   t * (-0.0005952380952380953 +
                        t * (0.0008417508417508417 - 0.0019175269175269176 * t))))) /
        x;
    const double r = (x - 0.5) * std::log(x) - x + 0.9189385332046728 + series;
    return shifted ? r - std::log(product) : r;
}

double peizer_pratt_g(double t) {
    // A NaN would never let the series below settle.
    if (std::isnan(t)) return t;
    if (t > 1.333) return -peizer_pratt_g(1 / t);
    if (t < 1e-19) return 1.0;
    if (t <= 0.75) return (1 - t * t + 2 * t * std::log(t)) / ((1 - t) * (1 - t));
    if (t == 1) return 0.0;
    // Near 1 the closed form cancels: 2 sum (1 - t)^(k-1) / (k (k + 1)).
    const double u = 1 - t;
    double power = 1, sum = 0;
    for (int k = 2;; ++k) {
        power *= u;
        const double next = sum + power / (double(k) * (k + 1));
        if (next == sum) break;
        sum = next;
    }
    return 2 * sum;
}

double incgamma(int32_t upper, double x, double a) {
    if (a <= 0 || x < 0) return -1.0;
    if (x == 0) return upper ? 1.0 : 0.0;
    if (a > 1e40) {
        // An infinitely concentrated distribution: a step at a.
        if (x > a) return upper ? 0.0 : 1.0;
        if (x < a) return upper ? 1.0 : 0.0;
        return 0.5;
    }
    double r;
    if (a <= 10000) {
        if (x > 200000) return upper ? 0.0 : 1.0;
        if (x > 1 && x >= a) {
            const double q = upper_fraction(x, a);
            r = upper ? q : 1 - q;
        } else {
            const double p = lower_series(x, a);
            r = upper ? 1 - p : p;
        }
    } else {
        if (x < 1000) return upper ? 1.0 : 0.0;
        if (x > 2e40) return upper ? 0.0 : 1.0;
        const double big_a = 2 * a, big_x = 2 * x;
        const double s = std::sqrt((peizer_pratt_g((big_a - 1) / big_x) + 1) / (2 * big_x));
        const double z = s * (big_x - big_a + 2.0 / 3.0 - 0.08 / big_a);
        r = normal_cdf_tail(upper, z);
    }
    return clamp_probability(r);
}

double incgamma_nanpass(int32_t upper, double x, double a) {
    if (std::isnan(x)) return x;
    if (std::isnan(a)) return a;
    return incgamma(upper, x, a);
}

double chisq_cdf(int32_t upper, double x, double df) {
    if (df <= 0 || x < 0) return -1.0;
    if (x == 0) return upper ? 1.0 : 0.0;
    double r;
    if (df <= 1000) {
        r = incgamma(upper, x / 2, df / 2);
    } else {
        if (df > 2e40) {
            if (x < df) return upper ? 1.0 : 0.0;
            if (x > df) return upper ? 0.0 : 1.0;
            return 0.5;
        }
        if (x < 10) return upper ? 1.0 : 0.0;
        if (x > 4e40) return upper ? 0.0 : 1.0;
        const double g = peizer_pratt_g((df - 1) / x);
        const double z = (x - df + 0.6666666666666666 - 0.08 / df) * std::sqrt((1 + g) / (2 * x));
        r = normal_cdf_tail(upper, z);
    }
    return clamp_probability(r);
}

double chisq_cdf_nanpass(int32_t upper, double x, double df) {
    if (std::isnan(x)) return x;
    if (std::isnan(df)) return df;
    return chisq_cdf(upper, x, df);
}
