// The incomplete beta dispatcher and its exact series, and the F upper tail
// mapped onto them and onto the chi-square limits of infinite degrees of
// freedom.
#include "distributions/beta_kernels.h"

#include <cmath>

#include "distributions/gamma_kernels.h"
#include "distributions/normal_kernels.h"

namespace {

constexpr double DBL_MAX_VALUE = 1.7976931348623157e308;

double clamp_probability(double r) {
    if (r > -1 && r < 0) return 0.0;
    if (r > 1) return 1.0;
    return r;
}

// The thresholds that tell the methods apart.
struct Regions {
    double small;      // one parameter below this ...
    double large;      // ... and the other above this: chi-square or gamma
    double both_large; // either above this: the normal approximations
    bool leading_term; // moderate parameters may take the series' first term
};

constexpr Regions INCBETA_REGIONS{60, 500, 500, true};
constexpr Regions NANPASS_REGIONS{4000, 200000, 200000, false};

// One parameter small, one large: the gamma limit beyond 1e40, otherwise a
// chi-square approximation with a correction term.
double small_large(int32_t upper, double x, double a, double b) {
    if (a > 1e40 || b > 1e40) {
        if (a <= b) return incgamma(upper, x * b, a);
        return incgamma(!upper, (1 - x) * a, b);
    }
    const double s = b <= a ? b : a, l = b <= a ? a : b;
    const double m = s / 2 + l - 0.5;
    const double xp = a < b ? x : 1 - x;
    const double y = 2 * m * xp / (2 - xp);
    const double w = std::exp(s * std::log(y) - y - lgamma_kernel(s));
    const double c = (2 * y * y - (s - 1) * y - (s * s - 1)) * w / (24 * m * m);
    if ((a < b) == (upper == 0)) return chisq_cdf(0, 2 * y, 2 * s) + c;
    return chisq_cdf(1, 2 * y, 2 * s) - c;
}

// Both large: the cube-root (Paulson) or the Peizer-Pratt normal form.
double both_large(int32_t upper, double x, double a, double b) {
    double xp = x, p = a, q = b;
    int32_t complement = upper;
    if (x > 0.5) {
        xp = 1 - x;
        p = b;
        q = a;
        complement = !upper;
    }
    const double n = p + q, d = (n - 1) * xp, y = 1 - xp;
    const double g1 = peizer_pratt_g((p - 0.5) / d);
    const double g2 = peizer_pratt_g((q - 0.5) / ((n - 1) * y));
    double z;
    if (d * y <= 1 || (g1 == -1 && g2 == 0)) {
        const double u = std::exp(std::log(xp * q) / 3), v = std::exp(std::log(y * p) / 3);
        z = 3 * ((1 - 1 / (9 * q)) * u - (1 - 1 / (9 * p)) * v) / std::sqrt(u * u / q + v * v / p);
    } else {
        const double big_d = (n - 5.0 / 6.0) * xp * y;
        const double t = g1 == -1 ? (g2 + 1) * xp / big_d : ((g2 - g1) * xp + g1 + 1) / big_d;
        z = ((n - 2.0 / 3.0 + 0.02 * (1 / p + 1 / q + 1 / n)) * xp - p + 1.0 / 3.0 - 0.02 / p -
             0.01 / n) *
            std::sqrt(t);
    }
    return normal_cdf_tail(complement, z);
}

double dispatch(const Regions& g, int32_t upper, double x, double a, double b) {
    if ((a < g.small && b > g.large) || (a > g.large && b < g.small))
        return small_large(upper, x, a, b);
    if (a > g.both_large || b > g.both_large) return both_large(upper, x, a, b);
    if (g.leading_term && std::fabs(a * x * (1 - b) / (a + 1)) < 1e-10) {
        const double r =
            std::exp(a * std::log(x) + lgamma_kernel(a + 1 + b) - lgamma_kernel(a + 1) -
                     lgamma_kernel(b + 1) - std::log(a / b + 1));
        return upper ? 1 - r : r;
    }
    return incbeta_series(upper, x, a, b);
}

} // namespace

double incbeta(int32_t upper, double x, double a, double b) {
    if (a <= 0 || b <= 0 || x < 0 || x > 1) return -1.0;
    if (x == 0 || x == 1) return upper ? 1 - x : x;
    return clamp_probability(dispatch(INCBETA_REGIONS, upper, x, a, b));
}

double incbeta_series(int32_t upper, double x, double a, double b) {
    if (x <= 0 || x >= 1) return 0.0;
    double p = a, q = b, xp = x;
    bool swapped = false;
    if (x >= 0.9999 && b != std::floor(b)) {
        p = b;
        q = a;
        xp = 1 - x;
        swapped = true;
    }
    const bool complemented = upper ? !swapped : swapped;
    const double l1 = lgamma_kernel(p + 1);
    // The finite sum over the integer part of q, rescaled when it grows;
    // log_scale is the logarithm of the factors taken out, added back below.
    double s1 = 0, t = 1, log_scale = 0;
    constexpr double SCALE = 2e-307;
    for (double j = q - 1; j > 0; j -= 1) {
        const double ratio = (j + 1) / ((p + j) * (1 - xp));
        t *= ratio;
        if (s1 + t == s1 && ratio < 1) break;
        s1 += t;
        if (s1 > 1e150) {
            s1 *= SCALE;
            t *= SCALE;
            log_scale += std::log(SCALE);
        }
    }
    double f = q - std::floor(q);
    if (f == 0) f = 1;
    double term = 1, s2 = 1;
    for (int k = 1;; ++k) {
        term = term * xp * (k - f) * (p + k - 1) / ((p + k) * k);
        const double next = s2 + term;
        if (next == s2) break;
        s2 = next;
    }
    const double lx = p * std::log(xp);
    const double big_a = s1 > 0 ? std::exp(std::log(s1) - log_scale + q * std::log(1 - xp) + lx +
                                           lgamma_kernel(p + q) - l1 - lgamma_kernel(q + 1))
                                : 0.0;
    const double big_b = std::exp(lgamma_kernel(p + f) - lgamma_kernel(f) - l1 + lx) * s2;
    double v = complemented ? 1 - (p * big_a + big_b) : big_b + p * big_a;
    if (v < 2.2250738585072014e-308) v = 0;
    if (v > 1) v = 1;
    return v;
}

double beta_cdf_nanpass(double x, double a, double b) {
    if (std::isnan(x)) return x;
    if (std::isnan(a)) return a;
    if (std::isnan(b)) return b;
    if (a <= 0 || b <= 0 || x < 0 || x > 1) return -1.0;
    const bool a_inf = a > DBL_MAX_VALUE, b_inf = b > DBL_MAX_VALUE;
    if (a_inf && b_inf) return -1.0;
    if (x == 0 && (a_inf || b_inf)) return -1.0;
    if (x == 0 || x == 1) return x;
    if (a_inf || b_inf) return clamp_probability(small_large(0, x, a, b));
    return clamp_probability(dispatch(NANPASS_REGIONS, 0, x, a, b));
}

double f_upper_tail(double x, double d1, double d2) {
    if (std::isnan(x)) return x;
    if (std::isnan(d1)) return d1;
    if (std::isnan(d2)) return d2;
    if (x < 0 || d1 <= 0 || d2 <= 0) return -1.0;
    if (x == 0) return 1.0;
    double r;
    if (d1 > DBL_MAX_VALUE) {
        if (d2 > DBL_MAX_VALUE) return -1.0;
        const double q = x < 1 && d2 > DBL_MAX_VALUE * x ? HUGE_VAL : d2 / x;
        r = chisq_cdf(0, q, d2);
    } else if (d2 > DBL_MAX_VALUE) {
        const double q = x > 1 && d1 > DBL_MAX_VALUE / x ? HUGE_VAL : x * d1;
        r = chisq_cdf(1, q, d1);
    } else {
        // I_y(d2/2, d1/2) with y = d2 / (d1 x + d2); where y lies within
        // 1e-4 of 1 (a large d2), the complement's ratio d1 x / (d1 x + d2),
        // formed without a subtraction, keeps the digits that 1 - y loses.
        const double s = d1 * x + d2;
        const double w = d1 * x / s;
        r = w < 1e-4 ? incbeta(1, w, d1 / 2, d2 / 2) : incbeta(0, d2 / s, d2 / 2, d1 / 2);
    }
    return clamp_probability(r);
}
