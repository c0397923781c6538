// Loader's saddle-point binomial, Poisson and hypergeometric probabilities,
// the hypergeometric distribution function summed from the tail away from
// the mode, and the Laplace and generalised Pareto functions.
#include "distributions/discrete_kernels.h"

#include <cmath>
#include <cstdint>

#include "distributions/coded_missing.h"
#include "interrupt.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double EPS = 2.220446049250313e-16;

// delta(k) = ln k! - (k + 1/2) ln k + k - ln(2 pi)/2 for k = 0 .. 15.
constexpr double STIRLING_ERROR_TABLE[16] = {
    0.0,
    0.08106146679532726,
    0.0413406959554093,
    0.02767792568499834,
    0.020790672103765093,
    0.016644691189821193,
    0.013876128823070748,
    0.01189670994589177,
    0.010411265261972096,
    0.009255462182712733,
    0.00833056343336287,
    0.007573675487951841,
    0.00694284010720953,
    0.006408994188004207,
    0.0059513701127588475,
    0.005554733551962801,
};

// All exponent bits set: infinities, NaNs and missing values.
bool not_finite(double x) {
    return !std::isfinite(x);
}

// Halves away from zero.
double round_count(double x) {
    return std::round(x);
}

// The tail sums of the hypergeometric distribution function take as many
// terms as the counts allow, which for counts beyond 2^53 (where x - 1 is x)
// has no end: a sum stops at a bound of steps, and when the run is
// interrupted, with a NaN for a result it could not finish.
constexpr int64_t MAX_SUM_STEPS = int64_t{1} << 32;
bool sum_may_go_on(int64_t step) {
    if (step >= MAX_SUM_STEPS) return false;
    return (step & ((int64_t{1} << 20) - 1)) != 0 || !interrupt_flag_raised();
}

} // namespace

double stirling_error(double n) {
    if (n < 16) return STIRLING_ERROR_TABLE[static_cast<int>(n)];
    constexpr double S0 = 1.0 / 12, S1 = 1.0 / 360, S2 = 1.0 / 1260, S3 = 1.0 / 1680,
                     S4 = 1.0 / 1188;
    const double nn = n * n;
    if (n > 500) return (S0 - S1 / nn) / n;
    if (n > 80) return (S0 - (S1 - S2 / nn) / nn) / n;
    if (n > 35) return (S0 - (S1 - (S2 - S3 / nn) / nn) / nn) / n;
    return (S0 - (S1 - (S2 - (S3 - S4 / nn) / nn) / nn) / nn) / n;
}

double binomial_deviance(double x, double m) {
    // Counts near the largest double overflow x + m (and 2 x): their halves
    // give the same ratio and the same terms.
    const bool halve = std::isinf(x + m) && std::isfinite(x) && std::isfinite(m);
    const double sum = halve ? 0.5 * x + 0.5 * m : x + m;
    const double scale = halve ? 0.2 : 0.1;
    if (std::fabs(x - m) >= scale * sum) return x * std::log(x / m) + m - x;
    // Near x = m the closed form cancels: sum the series in v = (x-m)/(x+m).
    const double v = halve ? (0.5 * x - 0.5 * m) / sum : (x - m) / sum;
    double s = (x - m) * v;
    double e = halve ? (x * v) * v * v * 2 : 2 * x * v * v * v;
    s += e / 3;
    // |v| < 0.1: each term is a hundredth of the one before, so the sum is
    // exact after a few dozen; the bound and the NaN test end it for
    // arguments that are not numbers at all.
    for (int j = 5; j < 1000; j += 2) {
        e *= v * v;
        const double next = s + e / j;
        if (next == s || std::isnan(next)) return next;
        s = next;
    }
    return s;
}

double binomial_pmf_kernel(double x, double n, double p) {
    if (x < 0 || not_finite(x)) return coded_missing(1);
    if (n < 0 || not_finite(n)) return coded_missing(2);
    if (p < 0 || p > 1 || not_finite(p)) return coded_missing(3);
    x = round_count(x);
    n = round_count(n);
    if (p == 0) return x == 0 ? 1.0 : 0.0;
    if (p == 1) return x == n ? 1.0 : 0.0;
    if (x == 0) return std::exp(n * std::log(1 - p));
    if (x == n) return std::exp(n * std::log(p));
    if (x > n) return 0.0;
    double lc;
    if (n - x == n) {
        // x is lost beside n: delta(n) - delta(n - x) vanishes.
        lc = -stirling_error(x) - binomial_deviance(x, n * p) - binomial_deviance(n, n * (1 - p));
    } else {
        lc = stirling_error(n) - stirling_error(x) - stirling_error(n - x) -
             binomial_deviance(x, n * p) - binomial_deviance(n - x, n * (1 - p));
    }
    // For counts near the largest double the product 2 pi x (n - x)
    // overflows while the ratio does not: it is then formed the other way.
    const double spread = TWO_PI * x * (n - x);
    const double ratio = std::isinf(spread) ? n / (n - x) / (TWO_PI * x) : n / spread;
    return std::exp(lc) * std::sqrt(ratio);
}

double poisson_pmf_kernel(double x, double lambda) {
    // As the binomial kernel: an infinite count or mean has no probability.
    if (not_finite(x)) return coded_missing(1);
    if (not_finite(lambda)) return coded_missing(2);
    x = round_count(x);
    // The table of the Stirling-series error has no entry below 0.
    if (x < 0) return 0.0;
    if (lambda == 0) return x == 0 ? 1.0 : 0.0;
    if (x == 0) return std::exp(-lambda);
    // 2 pi x overflows for counts near the largest double; its root does not.
    const double spread = TWO_PI * x;
    const double root = std::isinf(spread) ? std::sqrt(TWO_PI) * std::sqrt(x) : std::sqrt(spread);
    return std::exp(-stirling_error(x) - binomial_deviance(x, lambda)) / root;
}

namespace {

// The argument checks of the hypergeometric kernels, after rounding: 0, or
// the code of the first bad argument.
uint32_t hypergeo_check(double* x, double* m, double* k, double* n) {
    *x = round_count(*x);
    if (*x < 0 || not_finite(*x)) return 1;
    *m = round_count(*m);
    *k = round_count(*k);
    *n = round_count(*n);
    if (*m < 0 || *m < *k || *m < *n || not_finite(*m)) return 2;
    if (*k < 0 || not_finite(*k)) return 3;
    if (*n < 0 || not_finite(*n)) return 4;
    return 0;
}

} // namespace

double hypergeo_pmf_kernel(double x, double m, double k, double n) {
    if (uint32_t code = hypergeo_check(&x, &m, &k, &n)) return coded_missing(code);
    if (x > k || x > m || x > n) return 0.0;
    if (k == 0 || n == 0) return x == 0 ? 1.0 : 0.0;
    const double q = n / m;
    return binomial_pmf_kernel(x, k, q) * binomial_pmf_kernel(n - x, m - k, q) /
           binomial_pmf_kernel(n, m, q);
}

double hypergeo_cdf_kernel(double x, double m, double k, double n) {
    if (uint32_t code = hypergeo_check(&x, &m, &k, &n)) return coded_missing(code);
    if (x > k || x > n) return 1.0;
    const double mode = std::floor((k + 1) * (n + 1) / (m + 2));
    if (x >= mode) {
        // The upper tail beyond x, its terms falling away from the mode.
        const double lim = std::fmin(k, n);
        if (x >= lim) return 1.0;
        double j = x + 1;
        double t = hypergeo_pmf_kernel(j, m, k, n);
        double s = t;
        if (t == 0) return 1 - t;
        int64_t steps = 0;
        do {
            if (j > lim) break;
            if (!sum_may_go_on(++steps)) return std::nan("");
            t = t * (k - j) * (n - j) / ((j + m + 1 - n - k) * (j + 1));
            j += 1;
            s += t;
        } while (t > EPS * s);
        return 1 - s;
    }
    const double low = std::fmax(0.0, k + n - m);
    double t = hypergeo_pmf_kernel(x, m, k, n);
    double s = t;
    if (t == 0) return t;
    int64_t steps = 0;
    do {
        if (!sum_may_go_on(++steps)) return std::nan("");
        t = t * (m + x - n - k) * x / ((n + 1 - x) * (k + 1 - x));
        s += t;
        if (x == low) break;
        x -= 1;
    } while (t > EPS * s);
    return s;
}

double laplace_cdf_kernel(double x, double mu, double b) {
    if (x <= mu) return 0.5 * std::exp((x - mu) / b);
    return 1 - 0.5 * std::exp((mu - x) / b);
}

double laplace_inv_kernel(double p, double mu, double b) {
    const double s = p > 0.5 ? 1.0 : -1.0;
    return mu - s * b * std::log(1 - 2 * std::fabs(p - 0.5));
}

double genpareto_cdf_kernel(double x, double mu, double sigma, double xi) {
    // At x = mu both forms give 0, the start of the distribution's support.
    const double y = x - mu;
    if (xi == 0) return 1 - std::exp(-y / sigma);
    return 1 - std::pow(1 + xi * y / sigma, -1 / xi);
}
