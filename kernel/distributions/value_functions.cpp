// The value functions of the distribution intrinsics over the entries:
// they pick the entry's mode, supply the complementary quantities, square
// the noncentralities that the language gives as square roots, and turn an
// entry's status into the value or a missing value coded by argument
// position. The discrete inverses bisect over counts held in 64 bits and
// bounded by 2^53 (beyond which doubles no longer hold every count), so
// that huge or infinite bounds still end within 53 halvings.
#include "distributions/value_functions.h"

#include <cmath>
#include <cstdint>

#include "distributions/cdf_entries.h"
#include "distributions/coded_missing.h"
#include "distributions/gamma_kernels.h"
#include "distributions/incomplete_gamma_ratio.h"
#include "distributions/noncentral_chisq.h"

namespace {

struct StatusCode {
    int32_t status;
    uint32_t code;
};

// The value when the status is 0, else the missing value that the table
// gives for the status (99 for any status it does not list).
template <size_t N>
double status_result(int32_t status, double value, const StatusCode (&table)[N]) {
    if (status == 0) return value;
    for (const StatusCode& entry : table)
        if (entry.status == status) return coded_missing(entry.code);
    return coded_missing(99);
}

constexpr double NEARLY_ONE = 0.999999999999999;
constexpr int64_t COUNT_LIMIT = 9007199254740992;

// A count from a double, truncated toward zero and kept within [0, 2^53];
// NaN gives 0.
int64_t count_of(double v) {
    if (!(v > 0)) return 0;
    if (v >= static_cast<double>(COUNT_LIMIT)) return COUNT_LIMIT;
    return static_cast<int64_t>(v);
}

// The bisection of the discrete inverses: the smallest count in [lo, hi]
// whose distribution function reaches p, starting at mid. A missing value
// from the distribution function does not compare below p and moves hi down.
// When hi had to be cut to 2^53 and even that count falls short of p, the
// answer lies beyond the counts a double holds: the missing value with
// code 99 instead of a wrong count.
template <class Cdf> double bisect_count(double p, int64_t hi, int64_t mid, Cdf cdf) {
    int64_t lo = 0;
    if (hi < 1) return static_cast<double>(mid);
    if (mid > hi) mid = hi;
    const bool cut = hi == COUNT_LIMIT;
    do {
        const double c = cdf(static_cast<double>(mid));
        if (c < p) {
            lo = mid + 1;
        } else {
            hi = mid;
            if (c == p) return static_cast<double>(mid);
        }
        mid = lo + (hi - lo) / 2;
    } while (lo < hi);
    if (cut && mid >= COUNT_LIMIT && cdf(static_cast<double>(COUNT_LIMIT)) < p)
        return coded_missing(99);
    return static_cast<double>(mid);
}

} // namespace

double beta_inv_value(double p, double a, double b) {
    int32_t mode = 2, status;
    double q = 1 - p, x = 0, y = 0, bound;
    beta_cdf_entry(&mode, &p, &q, &x, &y, &a, &b, &status, &bound);
    static const StatusCode TABLE[] = {{-2, 1}, {-6, 2}, {-7, 3}};
    return status_result(status, x, TABLE);
}

double binomial_cdf_value(double s, double n, double prob) {
    int32_t mode = 1, status;
    double p = 0, q = 0, sf = std::floor(s), pr = prob, ompr = 1 - prob, bound;
    binomial_cdf_entry(&mode, &p, &q, &sf, &n, &pr, &ompr, &status, &bound);
    static const StatusCode TABLE[] = {{-4, 1}, {-5, 2}, {-6, 3}};
    return status_result(status, p, TABLE);
}

double binomial_inv_value(double p, double n, double prob) {
    if (p > NEARLY_ONE) return n;
    if (p < 0) return coded_missing(1);
    return bisect_count(p, count_of(n), count_of(n * prob),
                        [&](double k) { return binomial_cdf_value(k, n, prob); });
}

double negbinomial_cdf_value(double f, double s, double prob) {
    int32_t mode = 1, status;
    double p = 0, q = 0, pr = prob, ompr = 1 - prob, bound;
    negbinomial_cdf_entry(&mode, &p, &q, &f, &s, &pr, &ompr, &status, &bound);
    static const StatusCode TABLE[] = {{-4, 1}, {-5, 2}, {-6, 3}};
    return status_result(status, p, TABLE);
}

double negbinomial_inv_value(double p, double s, double prob) {
    if (p > NEARLY_ONE) return s;
    if (p < 0) return coded_missing(1);
    const double m = static_cast<double>(count_of((1 - prob) * s));
    int64_t hi = count_of((8 * std::sqrt(m) + m) * (4 / prob) + 4);
    const auto cdf = [&](double k) { return negbinomial_cdf_value(k, s, prob); };
    // The range from the truncated mean collapses to 4 when s (1 - prob) is
    // below 1, however small prob is: it is doubled until its end reaches p
    // (a missing value from the distribution function ends this at once).
    while (hi < COUNT_LIMIT && cdf(static_cast<double>(hi)) < p)
        hi = hi > COUNT_LIMIT / 2 ? COUNT_LIMIT : 2 * hi;
    return bisect_count(p, hi, count_of(prob * s), cdf);
}

namespace {

// Beyond this many denominator degrees of freedom the noncentral sum of the
// entry loses its digits (its gamma ratios of dfd/2 cancel), while the limit
// below is off by about dfn x / dfd.
constexpr double NONCENTRAL_DFD_LIMIT = 1e10;

bool f_takes_its_limit(double x, double dfn, double dfd, double d) {
    if (x < 0 || dfn <= 0 || dfd <= 0) return false;
    return std::isinf(dfn) || std::isinf(dfd) || (d != 0 && dfd >= NONCENTRAL_DFD_LIMIT);
}

// The F distribution function where a degree of freedom grows without bound:
// dfn F tends to a chi-square of dfn degrees of freedom (noncentral with d)
// as dfd does, and dfd / F to a chi-square of dfd degrees as dfn does (the
// numerator's mean square tends to 1). With both unbounded F is 1 itself,
// which has no distribution function to give.
double f_cdf_limit(double x, double dfn, double dfd, double d) {
    if (std::isinf(dfn) && std::isinf(dfd)) return coded_missing(99);
    if (std::isinf(dfn)) return chisq_cdf(1, dfd / x, dfd);
    const double q = dfn * x;
    return d == 0 ? chisq_cdf(0, q, dfn) : noncentral_chisq_cdf(q, dfn, d);
}

// The inverse of that limit: f with distribution function y.
double f_inv_limit(double y, double dfn, double dfd, double nonc) {
    if (std::isinf(dfn) && std::isinf(dfd)) return coded_missing(99);
    const double q = std::isinf(dfn) ? noncentral_chisq_inv_value(1 - y, dfd, 0)
                                     : noncentral_chisq_inv_value(y, dfn, nonc);
    if (!(q >= 0)) return coded_missing(99);
    return std::isinf(dfn) ? dfd / q : q / dfn;
}

} // namespace

double noncentral_f_cdf_value(double x, double dfn, double dfd, double d) {
    if (f_takes_its_limit(x, dfn, dfd, d)) return f_cdf_limit(x, dfn, dfd, d);
    int32_t mode = 1, status;
    double p = 0, q = 0, pnonc = d * d, bound;
    noncentral_f_cdf_entry(&mode, &p, &q, &x, &dfn, &dfd, &pnonc, &status, &bound);
    // A sum that did not settle leaves no number.
    if (status == 0 && std::isnan(p)) return coded_missing(99);
    // Far in the lower tail the sum's last cancellation can leave a tiny
    // negative number, which no probability is.
    if (status == 0 && p < 0) p = 0;
    static const StatusCode TABLE[] = {{-2, 1}, {-4, 1}, {-5, 2}, {-6, 3}};
    return status_result(status, p, TABLE);
}

double noncentral_f_inv_value(double y, double dfn, double dfd, double nonc) {
    if (y >= 0 && y < 1 && f_takes_its_limit(0, dfn, dfd, nonc))
        return f_inv_limit(y, dfn, dfd, nonc);
    int32_t mode = 2, status;
    double p = y, q = 1 - y, f = 0, pnonc = nonc * nonc, bound;
    noncentral_f_cdf_entry(&mode, &p, &q, &f, &dfn, &dfd, &pnonc, &status, &bound);
    static const StatusCode TABLE[] = {{-2, 1}, {-5, 2}, {-6, 3}};
    return status_result(status, f, TABLE);
}

double f_complement_value(double x, double dfn, double dfd) {
    return 1 - noncentral_f_cdf_value(x, dfn, dfd, 0);
}

double poisson_cdf_value(double x, double lambda) {
    int32_t mode = 1, status;
    double p = 0, q = 0, s = std::floor(x), bound;
    poisson_cdf_entry(&mode, &p, &q, &s, &lambda, &status, &bound);
    static const StatusCode TABLE[] = {{-4, 1}, {-5, 2}};
    return status_result(status, p, TABLE);
}

double poisson_inv_value(double p, double lambda) {
    if (p < 0 || p > NEARLY_ONE) return coded_missing(1);
    const int64_t hi = count_of((8 * std::sqrt(lambda) + lambda + 4 / lambda + 1) * 1.5);
    return bisect_count(p, hi, hi / 2, [&](double k) { return poisson_cdf_value(k, lambda); });
}

double noncentral_chisq_inv_value(double y, double df, double nonc) {
    int32_t mode = 2, status;
    double p = y, q = 1 - y, x = 0, pnonc = nonc, bound;
    noncentral_chisq_entry(&mode, &p, &q, &x, &df, &pnonc, &status, &bound);
    if (status == 0) return x;
    if (status == -2) return coded_missing(1);
    if (status == -5) return coded_missing(2);
    if (status == -6) return coded_missing(3);
    return -99999;
}

double incomplete_gamma_value(double limit, double a) {
    double ans = 0, qans = 1;
    const int32_t ind = 0;
    incomplete_gamma_ratio(&a, &limit, &ans, &qans, &ind);
    return ans;
}
