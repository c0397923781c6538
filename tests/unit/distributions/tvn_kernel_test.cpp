// The trivariate normal cdf in closed form and by product quadrature, against
// mvtnorm's Miwa algorithm (tvn_reference.inc, from make_tvn_reference.R)
// and closed forms: orthant probabilities, independent variables, markers
// and missing values.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "distributions/owens_t.h"
#include "distributions/tvn.h"

#include "tvn_reference.inc"

namespace {

constexpr double PI = 3.141592653589793;
// The closed form's error function series is good to about 1e-9.
constexpr double SERIES_TOL = 5e-9;

uint64_t bits(double x) {
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

double orthant(double r12, double r23, double r13) {
    return 0.125 + (std::asin(r12) + std::asin(r23) + std::asin(r13)) / (4 * PI);
}

TEST(TvnKernel, ClosedFormsAndReference) {
    EXPECT_NEAR(tvn_kernel(0, 0, 0, 0, 0, 0), 0.12499999969, 1e-10);
    for (const auto& r : {std::array<double, 3>{0.5, 0.5, 0.5},
                          {-0.3, 0.2, 0.4},
                          {0.9, 0.8, 0.75},
                          {-0.45, -0.45, -0.05}})
        EXPECT_NEAR(tvn_kernel(0, 0, 0, r[0], r[1], r[2]), orthant(r[0], r[1], r[2]), SERIES_TOL);
    // Independent variables, every sign pattern of the limits.
    for (double x1 : {-1.1, 0.7})
        for (double x2 : {-0.4, 1.6})
            for (double x3 : {-2.0, 0.3})
                EXPECT_NEAR(tvn_kernel(x1, x2, x3, 0, 0, 0),
                            normal_cdf_via_erf(x1) * normal_cdf_via_erf(x2) *
                                normal_cdf_via_erf(x3),
                            SERIES_TOL)
                    << x1 << " " << x2 << " " << x3;
    for (const auto& r : TVN_REF)
        EXPECT_NEAR(tvn_kernel(r[0], r[1], r[2], r[3], r[4], r[5]), r[6], SERIES_TOL)
            << r[0] << " " << r[1] << " " << r[2];
}

TEST(TvnKernel, MarkersClampsAndMissingValues) {
    EXPECT_EQ(tvn_kernel(0.1, 0.2, 0.3, 1, 0, 0), -1.0);
    EXPECT_EQ(tvn_kernel(0.1, 0.2, 0.3, 0, -1, 0), -1.0);
    // Correlations each below 1 that make no correlation matrix.
    EXPECT_EQ(tvn_kernel(0.1, 0.2, 0.3, 0.9, 0.9, -0.9), -1.0);
    EXPECT_EQ(tvn_kernel(40, 40, 40, 0.1, 0.2, 0.3), 0.9999999999999998);
    EXPECT_EQ(tvn_kernel(-40, -40, -40, 0.1, 0.2, 0.3), 2.220446049250313e-16);
    const double missing = std::bit_cast<double>(uint64_t{0x7FFFFFFF00000002});
    EXPECT_EQ(bits(tvn_kernel(0.1, missing, 0.3, 0.2, 0.2, 0.2)), bits(missing));
    EXPECT_EQ(bits(tvn_kernel(0.1, 0.2, 0.3, 0.2, 0.2, missing)), bits(missing));
}

TEST(TvnSIntegral, RulesAndLimits) {
    EXPECT_EQ(tvn_s_integral(1, 1, 1e-10), 0.0);
    // With k = 0 the integrand is Phi(h)/(1 + u^2): Phi(h) atan(r)/(2 pi);
    // each rule integrates 1/(1 + u^2) closely over its range.
    for (double r : {0.2, 0.4, 0.6, 0.9, 1.0})
        EXPECT_NEAR(tvn_s_integral(0.7, 0, r), normal_cdf_via_erf(0.7) * std::atan(r) / (2 * PI),
                    2e-6)
            << r;
}

TEST(TvnQuadrature, AgreementAndFailures) {
    EXPECT_NEAR(tvn_quadrature_kernel(0, 0, 0, 0, 0, 0), 0.125, 1e-15);
    EXPECT_NEAR(tvn_quadrature_kernel(0.5, -0.3, 1.2, 0.5, 0.3, 0.2), 0.3113880, 5e-8);
    EXPECT_NEAR(tvn_quadrature_kernel(0.5, -0.3, 1.2, 0.5, 0.3, 0.2),
                tvn_kernel(0.5, -0.3, 1.2, 0.5, 0.3, 0.2), 1e-8);
    // All limits positive: eight terms, the first the constant 1.
    EXPECT_NEAR(tvn_quadrature_kernel(1, 2, 3, 0.2, 0.3, 0.4), TVN_REF[2][6], 1e-6);
    const uint64_t missing = 0x7FFFFFFF00000000;
    // The rules run out before the totals settle.
    EXPECT_EQ(bits(tvn_quadrature_kernel(-1, 0.5, 0.3, -0.4, 0.6, 0.1)), missing);
    EXPECT_EQ(bits(tvn_quadrature_kernel(0.1, 0.2, 0.3, 1, 0, 0)), missing);
    EXPECT_EQ(bits(tvn_quadrature_kernel(0.1, 0.2, 0.3, 0.9, 0.9, -0.9)), missing);
    EXPECT_EQ(bits(tvn_quadrature_kernel(0.1, std::nan(""), 0.3, 0.2, 0.2, 0.2)), missing);
    // Where it settles it is within its agreement tolerance of the reference.
    for (const auto& r : TVN_REF) {
        const double p = tvn_quadrature_kernel(r[0], r[1], r[2], r[3], r[4], r[5]);
        if (bits(p) == missing) continue;
        EXPECT_NEAR(p, r[6], 1e-6) << r[0] << " " << r[1] << " " << r[2];
    }
}

} // namespace
