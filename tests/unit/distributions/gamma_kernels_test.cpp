// The incomplete gamma and chi-square kernels against R's pgamma and pchisq
// (gamma_reference.inc, from make_gamma_reference.R) in each method's region,
// their sentinels and step limits, and ln Gamma and the Peizer-Pratt g.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "distributions/gamma_kernels.h"

#include "gamma_reference.inc"

namespace {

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

// The error a case's method allows. Shapes above 10000 take the
// Peizer-Pratt approximation, good to about 1e-7 absolute. Otherwise the
// series gives P and the continued fraction Q to a relative error that grows
// with the exponent of their prefactor x^a e^-x / Gamma(a) (its rounding,
// about 2e-16 of a |ln x| + x + ln Gamma(a)); the other tail is one minus
// it and inherits that error of the larger tail.
struct Tolerances {
    double lower, upper;
};

Tolerances tolerances(double x, double a, double p, double q) {
    if (a > 10000) return {1e-7, 1e-7};
    const double k = 2e-16 * (a * std::fabs(std::log(x)) + x + std::fabs(std::lgamma(a))) + 1e-14;
    const bool fraction = x > 1 && x >= a;
    const double direct = k * (fraction ? q : p);
    return fraction ? Tolerances{direct + 2.3e-16, direct} : Tolerances{direct, direct + 2.3e-16};
}

TEST(IncompleteGamma, MatchesReferenceInEachRegion) {
    for (const auto& row : kIncompleteGamma) {
        const double x = row[0], a = row[1];
        SCOPED_TRACE(testing::Message() << "x " << x << " a " << a);
        const Tolerances tol = tolerances(x, a, row[2], row[3]);
        EXPECT_NEAR(incgamma(0, x, a), row[2], tol.lower);
        EXPECT_NEAR(incgamma(1, x, a), row[3], tol.upper);
    }
}

TEST(IncompleteGamma, SentinelsAndLimits) {
    EXPECT_EQ(incgamma(0, 1, 0), -1.0);
    EXPECT_EQ(incgamma(1, -1, 2), -1.0);
    EXPECT_EQ(incgamma(0, 0, 3), 0.0);
    EXPECT_EQ(incgamma(1, 0, 3), 1.0);
    EXPECT_EQ(incgamma(0, 2e40, 2e40), 0.5);
    EXPECT_EQ(incgamma(1, 2e40, 2e40), 0.5);
    EXPECT_EQ(incgamma(0, 3e40, 2e40), 1.0);
    EXPECT_EQ(incgamma(1, 999, 20000), 1.0);
    EXPECT_EQ(incgamma(0, 999, 20000), 0.0);
    EXPECT_EQ(incgamma(1, 200001, 5), 0.0);
    EXPECT_EQ(incgamma(0, HUGE_VAL, 5), 1.0);
    EXPECT_EQ(bits(incgamma_nanpass(0, missing(5), -1)), bits(missing(5)));
    EXPECT_EQ(bits(incgamma_nanpass(0, 1, missing(6))), bits(missing(6)));
    // Near the boundary of the series and the fraction both agree with 1e-15.
    EXPECT_NEAR(incgamma(0, 5, 5), 0.5595067149347874, 1e-15);
}

TEST(ChiSquare, MatchesReferenceAndSteps) {
    for (const auto& row : kChiSquare) {
        const double x = row[0], df = row[1];
        SCOPED_TRACE(testing::Message() << "x " << x << " df " << df);
        const double tol = df > 1000 ? 1e-7 : 1e-13;
        EXPECT_NEAR(chisq_cdf(0, x, df), row[2], tol);
        EXPECT_NEAR(chisq_cdf(1, x, df), row[3], tol);
    }
    EXPECT_NEAR(chisq_cdf(0, 2, 2), 1 - std::exp(-1.0), 1e-16);
    EXPECT_NEAR(chisq_cdf(1, 2, 2), std::exp(-1.0), 1e-16);
    EXPECT_NEAR(chisq_cdf(0, 2000, 2000) + chisq_cdf(1, 2000, 2000), 1.0, 2.3e-16);
    EXPECT_EQ(chisq_cdf(0, 1e41, 1e41), 0.5);
    EXPECT_EQ(chisq_cdf(1, 1e41, 1e41), 0.5);
    EXPECT_EQ(chisq_cdf(0, 0.5e41, 1e41), 0.0);
    EXPECT_EQ(chisq_cdf(1, 0.5e41, 1e41), 1.0);
    EXPECT_EQ(chisq_cdf(0, 5, 5000), 0.0);
    EXPECT_EQ(chisq_cdf(1, 5, 5000), 1.0);
    EXPECT_EQ(chisq_cdf(0, -1, 3), -1.0);
    EXPECT_EQ(chisq_cdf(1, 1, 0), -1.0);
    EXPECT_EQ(chisq_cdf(0, 0, 7), 0.0);
    EXPECT_EQ(chisq_cdf(1, 0, 7), 1.0);
    EXPECT_EQ(bits(chisq_cdf_nanpass(1, missing(2), -5)), bits(missing(2)));
}

TEST(LogGamma, ValuesAndSentinels) {
    EXPECT_NEAR(lgamma_kernel(1), 0.0, 1e-15);
    EXPECT_NEAR(lgamma_kernel(2), 0.0, 1e-15);
    EXPECT_EQ(lgamma_kernel(0), HUGE_VAL);
    EXPECT_EQ(lgamma_kernel(3e305), HUGE_VAL);
    EXPECT_EQ(lgamma_kernel(-0.5), -1.0);
    for (double x : {0.5, 3.7, 8.99, 9.0, 25.0, 1e5})
        EXPECT_NEAR(lgamma_kernel(x), std::lgamma(x),
                    2e-14 * std::fmax(1.0, std::fabs(std::lgamma(x))))
            << x;
}

TEST(PeizerPratt, ClosedFormSeriesAndSymmetry) {
    EXPECT_EQ(peizer_pratt_g(1), 0.0);
    EXPECT_EQ(peizer_pratt_g(0), 1.0);
    EXPECT_EQ(peizer_pratt_g(-3), 1.0);
    EXPECT_EQ(peizer_pratt_g(2), -peizer_pratt_g(0.5));
    EXPECT_TRUE(std::isnan(peizer_pratt_g(std::nan(""))));
    // NaN degrees of freedom reach the approximation and come back NaN.
    EXPECT_TRUE(std::isnan(chisq_cdf(0, 2000, std::nan(""))));
    // The series near 1 continues the closed form without a seam.
    for (double t : {0.76, 0.9, 0.99, 1.01, 1.2, 1.33}) {
        const double closed = (1 - t * t + 2 * t * std::log(t)) / ((1 - t) * (1 - t));
        EXPECT_NEAR(peizer_pratt_g(t), closed, 1e-9) << t;
    }
}

} // namespace
