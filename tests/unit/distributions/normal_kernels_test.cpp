// The normal kernels against reference values (mpmath at 40 digits, see
// make_reference.py), their saturation and clamping points, the in-place
// quantile's range failure, and the properties that tie them together.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>
#include <algorithm>

#include "distributions/normal_kernels.h"

#include "normal_reference.inc"

namespace {

// |got - want| <= tol |want|, exact equality for 0 and infinities.
::testing::AssertionResult close(double got, double want, double tol) {
    if (got == want) return ::testing::AssertionSuccess();
    if (std::fabs(got - want) <= tol * std::fabs(want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want << " (relative "
                                         << std::fabs(got - want) / std::fabs(want) << ")";
}

uint64_t bits(double x) {
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

double missing(uint32_t code) {
    const uint64_t u = 0x7FFFFFFF00000000ull | code;
    double x;
    memcpy(&x, &u, sizeof x);
    return x;
}

TEST(NormalCdfTail, MatchesReferenceInBodyAndTails) {
    for (const auto& row : kNormalCdf) {
        SCOPED_TRACE(row[0]);
        // The series and the fraction both keep about 14 digits; the
        // complement forms lose nothing beyond the final subtraction.
        EXPECT_TRUE(close(normal_cdf_tail(0, row[0]), row[1], 2e-14));
        EXPECT_TRUE(close(normal_cdf_tail(1, row[0]), row[2], 2e-14));
    }
}

TEST(NormalCdfTail, SaturatesAtItsCutOffs) {
    EXPECT_EQ(normal_cdf_tail(0, 8.31), 1.0);
    EXPECT_EQ(normal_cdf_tail(0, -40.5), 0.0);
    EXPECT_EQ(normal_cdf_tail(1, -8.31), 1.0);
    EXPECT_EQ(normal_cdf_tail(1, 40.5), 0.0);
    EXPECT_EQ(normal_cdf_tail(0, 1e-21), 0.5);
    EXPECT_EQ(normal_cdf_tail(0, HUGE_VAL), 1.0);
    EXPECT_EQ(normal_cdf_tail(0, -HUGE_VAL), 0.0);
    // Just inside -40 the tail is a tiny positive number, not yet 0.
    EXPECT_GT(normal_cdf_tail(0, -37.0), 0.0);
    EXPECT_TRUE(close(normal_cdf_tail(0, -37.0), 5.725571222524e-300, 1e-12));
}

TEST(NormalCdfTail, NaNsComeBackBitForBit) {
    for (double x : {missing(0), missing(7), std::nan("")}) {
        EXPECT_EQ(bits(normal_cdf_tail(0, x)), bits(x));
        EXPECT_EQ(bits(normal_cdf_tail(1, x)), bits(x));
        EXPECT_EQ(bits(normal_cdf_tail_clamped(1, x)), bits(x));
    }
}

TEST(NormalCdfTailClamped, NeverReachesZeroOrOne) {
    using distributions::HIGHEST_PROBABILITY;
    using distributions::SMALLEST_NORMAL;
    EXPECT_EQ(normal_cdf_tail_clamped(1, 50.0), SMALLEST_NORMAL);
    EXPECT_EQ(normal_cdf_tail_clamped(1, -50.0), HIGHEST_PROBABILITY);
    EXPECT_EQ(normal_cdf_tail_clamped(0, 8.31), HIGHEST_PROBABILITY);
    EXPECT_EQ(normal_cdf_tail_clamped(0, -40.5), SMALLEST_NORMAL);
    // 1 - Phi(38) is below the smallest normal double and is raised to it.
    EXPECT_EQ(normal_cdf_tail_clamped(1, 38.0), SMALLEST_NORMAL);
    EXPECT_EQ(normal_cdf_tail_clamped(1, 0.0), 0.5);
    EXPECT_EQ(normal_cdf_tail_clamped(1, 1.0), normal_cdf_tail(1, 1.0));
}

TEST(NormalCdfTail, ComplementsAddToOneAndGrowMonotonically) {
    std::mt19937_64 gen(20261227);
    std::uniform_real_distribution<double> uniform(-9.0, 9.0);
    std::vector<double> xs(10000);
    for (double& x : xs) x = uniform(gen);
    std::sort(xs.begin(), xs.end());
    double last = 0.0;
    for (double x : xs) {
        const double p = normal_cdf_tail(0, x), q = normal_cdf_tail(1, x);
        EXPECT_LE(std::fabs(p + q - 1.0), 4.5e-16) << x;
        EXPECT_GE(p, last) << x;
        last = p;
    }
}

TEST(NormalCdfInverse, MatchesReference) {
    for (const auto& row : kNormalQuantile) {
        SCOPED_TRACE(row[0]);
        // The corrections compare p with Phi(x), which is known to about
        // 2.3e-16 absolute: near 0.5 and towards 1 that, divided by the
        // density, bounds the error; elsewhere 1.5e-14 relative holds.
        const double x = row[1];
        const double density = std::exp(-x * x / 2) * distributions::INV_SQRT_2PI;
        const double got = normal_cdf_inverse(row[0]);
        EXPECT_LE(std::fabs(got - x), 1.5e-14 * std::fabs(x) + 2.3e-16 / density) << got;
    }
}

TEST(NormalCdfInverse, EdgesAndRoundTrip) {
    EXPECT_EQ(normal_cdf_inverse(0.0), -37.5);
    EXPECT_EQ(normal_cdf_inverse(-0.5), -37.5);
    EXPECT_EQ(normal_cdf_inverse(4.6e-308), -37.5);
    EXPECT_EQ(normal_cdf_inverse(1.0), 8.125890664701906);
    EXPECT_EQ(normal_cdf_inverse(1.5), 8.125890664701906);
    EXPECT_EQ(normal_cdf_inverse(0.9999999999999998), 8.125890664701906);
    EXPECT_EQ(normal_cdf_inverse(0.5), 0.0);
    EXPECT_EQ(bits(normal_cdf_inverse(missing(3))), bits(missing(3)));
    // Phi(x) is rounded once going out and compared once coming back: the
    // round trip is as good as 4.6e-16 absolute in p allows.
    for (double x = -8.0; x <= 8.0; x += 0.0625) {
        const double back = normal_cdf_inverse(normal_cdf_tail(0, x));
        const double density = std::exp(-x * x / 2) * distributions::INV_SQRT_2PI;
        EXPECT_LE(std::fabs(back - x), 1.5e-14 * std::fabs(x) + 4.6e-16 / density) << x;
    }
}

TEST(NormalCdfInverseArray, ReplacesInPlaceAndStopsAtTheFirstBadElement) {
    double ok[] = {0.0, 0.5, missing(4), 1.0, 0.975};
    EXPECT_EQ(normal_cdf_inverse_array(ok, 5), 1);
    EXPECT_EQ(ok[0], -37.5);
    EXPECT_EQ(ok[1], 0.0);
    EXPECT_EQ(bits(ok[2]), bits(missing(4)));
    EXPECT_EQ(ok[3], 8.125890664701906);
    EXPECT_TRUE(close(ok[4], 1.9599639845400538, 1.5e-14));

    double bad[] = {0.5, 1.5, 0.5};
    EXPECT_EQ(normal_cdf_inverse_array(bad, 3), 0);
    EXPECT_EQ(bad[0], 0.0);
    EXPECT_EQ(bad[1], 1.5);
    EXPECT_EQ(bad[2], 0.5);
    double neg[] = {-1e-300};
    EXPECT_EQ(normal_cdf_inverse_array(neg, 1), 0);
    EXPECT_EQ(normal_cdf_inverse_array(nullptr, 0), 1);
}

TEST(LogOnePlus, MatchesReferenceOnBothSidesOfTheSeries) {
    for (const auto& row : kLogOnePlus) {
        SCOPED_TRACE(row[0]);
        // Beyond 0.01 the rounding of 1 + x costs up to 1.1e-16 / |x|.
        const double tol = std::fabs(row[0]) <= 0.01 ? 4e-16 : 1.2e-14;
        EXPECT_TRUE(close(log_one_plus(row[0]), row[1], tol));
    }
    EXPECT_TRUE(std::isnan(log_one_plus(std::nan(""))));
}

} // namespace
