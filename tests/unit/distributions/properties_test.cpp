// Properties every distribution function must keep: it never falls as its
// argument grows (checked on 10^4 random points per kernel, by more than the
// slack its method allows), and where both tails are computed they add up to
// 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "distributions/beta_kernels.h"
#include "distributions/discrete_kernels.h"
#include "distributions/gamma_kernels.h"
#include "distributions/incomplete_beta_ratio.h"
#include "distributions/noncentral_chisq.h"
#include "distributions/noncentral_t.h"
#include "distributions/owens_t.h"
#include "distributions/value_functions.h"

namespace {

std::vector<double> sorted_points(double lo, double hi, uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> uniform(lo, hi);
    std::vector<double> xs(10000);
    for (double& x : xs) x = uniform(gen);
    std::sort(xs.begin(), xs.end());
    return xs;
}

// slack: how far a value may fall below the one before: 0 for most, the
// method's accuracy where that is coarse.
void expect_monotone(const char* name, const std::function<double(double)>& f, double lo, double hi,
                     double slack = 0) {
    double last = -1;
    for (double x : sorted_points(lo, hi, 7)) {
        const double v = f(x);
        EXPECT_GE(v, last - slack) << name << " at " << x;
        EXPECT_GE(v, 0.0) << name << " at " << x;
        EXPECT_LE(v, 1.0) << name << " at " << x;
        last = v;
    }
}

TEST(DistributionProperties, EveryCdfGrowsWithItsArgument) {
    expect_monotone(
        "P(2.5, x)", [](double x) { return incgamma(0, x, 2.5); }, 0, 30);
    expect_monotone(
        "P(400, x)", [](double x) { return incgamma(0, x, 400); }, 300, 500);
    expect_monotone(
        "P(2e4, x)", [](double x) { return incgamma(0, x, 2e4); }, 1.9e4, 2.1e4);
    expect_monotone(
        "chi2(7)", [](double x) { return chisq_cdf(0, x, 7); }, 0, 40);
    expect_monotone(
        "chi2(5000)", [](double x) { return chisq_cdf(0, x, 5000); }, 4500, 5500);
    expect_monotone(
        "I(2, 3)", [](double x) { return incbeta(0, x, 2, 3); }, 0, 1);
    // As x nears 1 (below 0.9999, where the series reflects) the exact
    // series converges slowly and its sum, close to 1, carries up to about
    // 5e-13 of rounding.
    expect_monotone(
        "I(0.5, 7.5)", [](double x) { return incbeta(0, x, 0.5, 7.5); }, 0, 1, 5e-13);
    expect_monotone(
        "I(600, 700)", [](double x) { return incbeta(0, x, 600, 700); }, 0.4, 0.52);
    expect_monotone(
        "1 - F", [](double x) { return 1 - f_upper_tail(x, 4, 9); }, 0, 20);
    expect_monotone(
        "ncchi2", [](double x) { return noncentral_chisq_cdf(x, 3, 2); }, 0, 60);
    // Owen's T over the seven-term error function is good to about 2e-9.
    expect_monotone(
        "bvn", [](double x) { return bvn_cdf(x, 0.3, 0.6); }, -6, 6, 2e-9);
    expect_monotone(
        "hyper", [](double x) { return hypergeo_cdf_kernel(x, 60, 25, 20); }, 0, 20);
    expect_monotone(
        "laplace", [](double x) { return laplace_cdf_kernel(x, 1, 2); }, -20, 20);
}

// The distribution functions over the full-precision beta and gamma ratios,
// and the noncentral ones over their mixtures.
TEST(DistributionProperties, EveryEntryCdfGrowsWithItsArgument) {
    expect_monotone(
        "ratio I(0.3, 40)", [](double x) { return beta_ratio_value(x, 0.3, 40); }, 0, 1);
    expect_monotone(
        "ratio I(300, 500)", [](double x) { return beta_ratio_value(x, 300, 500); }, 0.3, 0.45);
    expect_monotone(
        "gamma P(50, x)", [](double x) { return incomplete_gamma_value(x, 50); }, 20, 90);
    expect_monotone(
        "binomial", [](double x) { return binomial_cdf_value(x, 60, 0.35); }, 0, 60);
    expect_monotone(
        "negative binomial", [](double x) { return negbinomial_cdf_value(x, 4.5, 0.3); }, 0, 60);
    expect_monotone(
        "poisson", [](double x) { return poisson_cdf_value(x, 25); }, 0, 70);
    expect_monotone(
        "noncentral F", [](double x) { return noncentral_f_cdf_value(x, 4, 12, 2); }, 0, 15);
    // The twin series stops at an absolute error bound of 1e-15.
    expect_monotone(
        "noncentral t", [](double x) { return noncentral_t_cdf(x, 6.5, 1.5); }, -8, 12, 2e-15);
}

// The inverses return to the argument, within the searches' relative
// tolerance where the distribution function is steep enough to fix x from
// a rounded p; everywhere, the distribution function at the inverse gives p
// back to a few units of rounding.
TEST(DistributionProperties, InversesUndoTheirDistributionFunctions) {
    for (double x = 0.02; x < 1; x += 0.02) {
        const double p = beta_ratio_value(x, 2.5, 4), inv = beta_inv_value(p, 2.5, 4);
        if (x < 0.9) {
            EXPECT_NEAR(inv, x, 1e-13 * x) << x;
        }
        EXPECT_NEAR(beta_ratio_value(inv, 2.5, 4), p, 1e-15) << x;
    }
    for (double f = 0.1; f < 8; f += 0.1) {
        const double p = noncentral_f_cdf_value(f, 4, 12, 1.5);
        const double inv = noncentral_f_inv_value(p, 4, 12, 1.5);
        if (f < 4) {
            EXPECT_NEAR(inv, f, 1e-12 * f) << f;
        }
        EXPECT_NEAR(noncentral_f_cdf_value(inv, 4, 12, 1.5), p, 1e-14) << f;
    }
    for (double x = 0.5; x < 30; x += 0.5) {
        const double p = noncentral_chisq_cdf(x, 5, 1.5),
                     inv = noncentral_chisq_inv_value(p, 5, 1.5);
        if (x < 15) {
            EXPECT_NEAR(inv, x, 1e-12 * x) << x;
        }
        EXPECT_NEAR(noncentral_chisq_cdf(inv, 5, 1.5), p, 1e-14) << x;
    }
}

TEST(DistributionProperties, BothTailsAddUpToOne) {
    for (double x : sorted_points(0, 60, 11)) {
        EXPECT_NEAR(incgamma(0, x, 3.5) + incgamma(1, x, 3.5), 1.0, 4.5e-16) << x;
        EXPECT_NEAR(chisq_cdf(0, x, 12) + chisq_cdf(1, x, 12), 1.0, 4.5e-16) << x;
    }
    for (double x : sorted_points(0, 1, 13))
        EXPECT_NEAR(incbeta(0, x, 2.5, 4) + incbeta(1, x, 2.5, 4), 1.0, 4.5e-16) << x;
}

} // namespace
