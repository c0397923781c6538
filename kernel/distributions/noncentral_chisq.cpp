// AS 275's series for the noncentral chi-square distribution function and
// the Poisson mixture that takes over for large x or noncentrality.
#include "distributions/noncentral_chisq.h"

#include <cmath>
#include <cstdint>

#include "distributions/coded_missing.h"
#include "distributions/discrete_kernels.h"
#include "distributions/gamma_kernels.h"

namespace {

// P(a, y) from the upper-tail form of the incomplete gamma kernel.
double lower_gamma(double a, double y) {
    return 1 - incgamma_nanpass(1, y, a);
}

double poisson_weight(double j, double h) {
    return std::exp(j * std::log(h) - lgamma_kernel(j + 1) - h);
}

// e^-m m^k / Gamma(k + 1) for k, m > 0 in Loader's saddle-point form. The
// plain form exp(k ln m - m - ln Gamma(k + 1)) cancels terms of some
// hundreds into a small exponent and keeps only some 13 digits; every term
// of the series below is a multiple of this one, so the sum would carry
// that error beside 1 far into the upper tail.
double poisson_density(double k, double m) {
    constexpr double LN_SQRT_TWO_PI = 0.9189385332046728, TWO_PI = 6.283185307179586;
    // The Stirling-series error: its series from 16 on, directly below,
    // where the terms are small (and k need not be whole).
    const double delta = k >= 16
                             ? stirling_error(k)
                             : lgamma_kernel(k + 1) - (k + 0.5) * std::log(k) + k - LN_SQRT_TWO_PI;
    return std::exp(-delta - binomial_deviance(k, m)) / std::sqrt(TWO_PI * k);
}

// Both sums gather their terms' rounding: a probability near 1 can come out
// a few units above it, which no probability is.
double at_most_one(double p) {
    return p > 1 ? 1.0 : p;
}

} // namespace

double noncentral_chisq_mixture(double x, double df, double d) {
    const double h = d * d / 2;
    // A noncentrality so large that the Poisson index no longer steps by one
    // (2^52 and beyond, infinity included) has no sum to take.
    if (!(h < 4503599627370496.0)) return coded_missing(99);
    double sum = h < 700 ? std::exp(-h) * lower_gamma(df / 2, x / 2) : 0.0;
    // Every weight up to the mean is taken; those more than 40 standard
    // deviations below it underflow to 0 and are skipped, which bounds the
    // work by the square root of the mean.
    double j = 1;
    if (h > 1600) j = std::floor(h - 40 * std::sqrt(h));
    for (; h > j; j += 1) sum += poisson_weight(j, h) * lower_gamma(df / 2 + j, x / 2);
    for (;; j += 1) {
        const double term = poisson_weight(j, h) * lower_gamma(df / 2 + j, x / 2);
        sum += term;
        if (term <= 1e-15 * sum) break;
    }
    return at_most_one(sum);
}

double noncentral_chisq_cdf(double x, double df, double d) {
    if (x < 0) return coded_missing(1);
    if (df <= 0) return coded_missing(2);
    if (d < 0) return coded_missing(3);
    if (x == 0) return 0.0;
    if (x > 1400 || d > 35) return noncentral_chisq_mixture(x, df, d);
    const double lam = d * d / 2;
    double u = std::exp(-lam), v = u;
    double t = poisson_density(df / 2, x / 2);
    double sum = v * t;
    double n = 1;
    double g = df + 2 - x;
    auto advance = [&] {
        u = u * lam / n;
        t = t * x / (df + 2 * n);
        n += 1;
        v += u;
        sum += v * t;
    };
    while (g <= 0) {
        advance();
        g = df + 2 * n - x;
    }
    // The remainder is bounded beside the sum, not beside 1, so that a
    // probability far in the lower tail keeps its relative precision.
    double bound = t * x / g;
    while (bound > 1e-15 * sum && n < 10000) {
        advance();
        bound = t * x / (df + 2 * n - x);
    }
    return bound <= 1e-15 * sum ? at_most_one(sum) : coded_missing(99);
}
