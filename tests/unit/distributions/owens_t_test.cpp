// Owen's T function and the bivariate normal distribution function against
// mpmath's quadrature (owens_reference.inc, from make_owens_reference.py), to
// what the short Chebyshev series of the error function allow, and their
// symmetries, limits and sentinels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "distributions/owens_t.h"

#include "owens_reference.inc"

namespace {

// The error function's series stops after seven terms: the first one left
// out is about 1.2e-9, and the probabilities built on it inherit that.
constexpr double TOL = 2e-9;
constexpr double EPS = 2.220446049250313e-16;

uint64_t bits(double x) {
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

TEST(ErfKernels, EdgesAndAccuracy) {
    EXPECT_EQ(erfc_kernel(0), 1.0);
    EXPECT_EQ(erfc_kernel(-5), 2.0);
    EXPECT_EQ(erfc_kernel(5), 0.0);
    EXPECT_EQ(normal_cdf_via_erf(0), 0.5);
    for (double x : {1e-4, 0.3, 0.9, 1.0, 1.5, 2.2, 2.3, 3.9, 4.4}) {
        EXPECT_EQ(erf_kernel(-x), -erf_kernel(x)) << x;
        EXPECT_NEAR(erf_kernel(x), std::erf(x), TOL) << x;
        EXPECT_NEAR(erfc_kernel(x), std::erfc(x), TOL) << x;
        EXPECT_NEAR(erfc_kernel(-x), std::erfc(-x), TOL) << x;
    }
}

TEST(OwensT, MatchesQuadrature) {
    for (const auto& row : kOwensT) {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1]);
        EXPECT_NEAR(owens_t(row[0], row[1]), row[2], TOL);
    }
}

TEST(OwensT, SymmetriesAndBranches) {
    EXPECT_EQ(owens_t(0.7, -0.3), -owens_t(0.7, 0.3));
    EXPECT_EQ(owens_t(-0.7, 0.3), owens_t(0.7, 0.3));
    EXPECT_EQ(owens_t(8, 0.5), 0.0);
    // a = 1 takes Simpson's rule and keeps the smaller of it and atan(1)/(2 pi).
    EXPECT_LE(owens_t(0, 1), 0.125);
    EXPECT_NEAR(owens_t(0, 1), 0.125, TOL);
    EXPECT_EQ(owens_t(1, 0), 0.0);
    EXPECT_EQ(unit_sign(-0.0), 1.0);
    EXPECT_EQ(unit_sign(std::nan("")), -1.0);
    EXPECT_EQ(signs_differ(-1, 0), 1.0);
    EXPECT_EQ(signs_differ(0, 0), 0.0);
    EXPECT_EQ(signs_differ(1, std::nan("")), 1.0);
}

TEST(BivariateNormal, MatchesQuadrature) {
    for (const auto& row : kBivariateNormal) {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1] << " " << row[2]);
        EXPECT_NEAR(bvn_cdf(row[0], row[1], row[2]), row[3], TOL);
        // The two limits are exchangeable.
        EXPECT_NEAR(bvn_cdf(row[1], row[0], row[2]), row[3], TOL);
    }
}

TEST(BivariateNormal, LimitsClampsAndSentinels) {
    EXPECT_EQ(bvn_cdf(1, -2, -1), EPS);
    EXPECT_NEAR(bvn_cdf(1, 2, -1), normal_cdf_via_erf(1) + normal_cdf_via_erf(2) - 1, 1e-16);
    EXPECT_EQ(bvn_cdf(0.4, -0.3, 1), normal_cdf_via_erf(-0.3));
    EXPECT_EQ(bvn_cdf(-40, -40, 0.3), EPS);
    EXPECT_EQ(bvn_cdf(40, 40, 0.3), 0.9999999999999998);
    EXPECT_EQ(bvn_cdf(1, 1, 1.0000001), -1.0);
    uint64_t m = 0x7FFFFFFF00000005ull;
    double missing;
    memcpy(&missing, &m, sizeof missing);
    // The correlation is tested before missing values.
    EXPECT_EQ(bvn_cdf(missing, 1, 2), -1.0);
    EXPECT_EQ(bits(bvn_cdf(missing, 1, 0.5)), m);
    EXPECT_EQ(owen_delta(0, -1), 1.0);
    EXPECT_EQ(owen_delta(-1, 0), 1.0);
    EXPECT_EQ(owen_delta(-1, -1), 0.0);
    EXPECT_EQ(owen_delta(2, 3), 0.0);
}

} // namespace
