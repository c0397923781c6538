// The incomplete beta and F-tail kernels against R's pbeta and pf
// (beta_reference.inc, from make_beta_reference.R), method by method, and
// their limits, sentinels and NaN pass-through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "distributions/beta_kernels.h"
#include "distributions/gamma_kernels.h"

#include "beta_reference.inc"

namespace {

// Comparing bit patterns is the only way to check a NaN result here, because a NaN never equals
// itself and EXPECT_EQ on the doubles would fail.
uint64_t bits(double x) {
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

// Rows hold x, the two parameters, the lower tail and the upper tail. The allowance is rel *
// expected + abs: with 1e-12 and 1e-15 the absolute part dominates once the expected value is
// below 1e-3.
template <size_t N> void check_table(const double (&table)[N][5], double rel, double abs) {
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1] << " " << row[2]);
        EXPECT_NEAR(incbeta(0, row[0], row[1], row[2]), row[3], rel * row[3] + abs);
        EXPECT_NEAR(incbeta(1, row[0], row[1], row[2]), row[4], rel * row[4] + abs);
        EXPECT_NEAR(beta_cdf_nanpass(row[0], row[1], row[2]), row[3], rel * row[3] + abs);
    }
}

TEST(IncompleteBeta, ExactSeries) {
    check_table(kBetaSeries, 1e-12, 1e-15);
}

// The chi-square and normal approximations of large parameters.
TEST(IncompleteBeta, SmallAndLargeParameters) {
    check_table(kBetaSmallLarge, 0, 1e-6);
}

TEST(IncompleteBeta, BothParametersLarge) {
    for (const auto& row : kBetaBothLarge) {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1] << " " << row[2]);
        EXPECT_NEAR(incbeta(0, row[0], row[1], row[2]), row[3], 1e-6);
        EXPECT_NEAR(incbeta(1, row[0], row[1], row[2]), row[4], 1e-6);
    }
}

TEST(IncompleteBeta, LimitsAndSentinels) {
    EXPECT_NEAR(incbeta(0, 0.3, 2, 3) + incbeta(1, 0.3, 2, 3), 1.0, 1e-15);
    EXPECT_EQ(incbeta(0, 0, 2, 3), 0.0);
    EXPECT_EQ(incbeta(1, 0, 2, 3), 1.0);
    EXPECT_EQ(incbeta(0, 1, 2, 3), 1.0);
    EXPECT_EQ(incbeta(0, 1.5, 2, 3), -1.0);
    EXPECT_EQ(incbeta(0, 0.5, 0, 3), -1.0);
    EXPECT_EQ(incbeta(0, 0.5, 2, -3), -1.0);
    // The gamma limit of a huge second parameter.
    EXPECT_EQ(incbeta(0, 1e-40, 30, 1e41), incgamma(0, 1e41 * 1e-40, 30));
    // The bare series gives 0 at x = 1 as well, where incbeta gives 1, so it cannot stand in for
    // incbeta at the ends.
    EXPECT_EQ(incbeta_series(0, 0, 2, 3), 0.0);
    EXPECT_EQ(incbeta_series(0, 1, 2, 3), 0.0);
    const double nan_bits_x = [] {
        const uint64_t m = 0x7FFFFFFF00000007ull;
        double x;
        memcpy(&x, &m, sizeof x);
        return x;
    }();
    // The first parameter is invalid on purpose: a NaN x comes back with its payload intact before
    // the parameters matter.
    EXPECT_EQ(bits(beta_cdf_nanpass(nan_bits_x, -1, 2)), bits(nan_bits_x));
    EXPECT_EQ(beta_cdf_nanpass(0.5, HUGE_VAL, HUGE_VAL), -1.0);
    EXPECT_EQ(beta_cdf_nanpass(0, HUGE_VAL, 2), -1.0);
    // Two infinite parameters end in a NaN, not an endless series.
    EXPECT_TRUE(std::isnan(incbeta(0, 0.5, HUGE_VAL, HUGE_VAL)));
}

TEST(FUpperTail, MatchesReferenceAndLimits) {
    for (const auto& row : kFUpper) {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1] << " " << row[2]);
        EXPECT_NEAR(f_upper_tail(row[0], row[1], row[2]), row[3], 1e-12 * row[3] + 1e-15);
    }
    EXPECT_EQ(f_upper_tail(0, 3, 4), 1.0);
    EXPECT_EQ(f_upper_tail(-1, 3, 4), -1.0);
    EXPECT_EQ(f_upper_tail(1, 0, 4), -1.0);
    EXPECT_EQ(f_upper_tail(2, HUGE_VAL, HUGE_VAL), -1.0);
    // With infinite denominator degrees of freedom, F is a chi-square over its 3 degrees, so F > 2
    // means chi-square > 2 * 3 = 6.
    EXPECT_EQ(f_upper_tail(2, 3, HUGE_VAL), chisq_cdf(1, 6, 3));
    // With an infinite numerator the chi-square is in the denominator, so F > 2 means chi-square <
    // 4 / 2 = 2, and the lower tail is asked for.
    EXPECT_EQ(f_upper_tail(2, HUGE_VAL, 4), chisq_cdf(0, 2, 4));
    // The product 1e300 * 1e10 exceeds the largest double; the tail must still end at exactly 0.
    EXPECT_EQ(f_upper_tail(1e300, 1e10, HUGE_VAL), 0.0);
}

} // namespace
