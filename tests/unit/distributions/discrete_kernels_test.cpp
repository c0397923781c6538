// The discrete kernels against R's dbinom, dpois, dhyper and phyper
// (discrete_reference.inc, from make_discrete_reference.R), their rounding
// of counts and missing-value codes, and the Laplace and generalised Pareto
// functions against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "distributions/discrete_kernels.h"

#include "discrete_reference.inc"

namespace {

// A NaN compares unequal even to itself, so the missing-value results are checked by bit pattern;
// EXPECT_EQ on the doubles would fail.
uint64_t bits(double x) {
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

// The high word sets all exponent bits and the quiet bit, which makes a NaN, and the low word
// carries the code: code 3 gives 0x7FFFFFFF00000003.
uint64_t missing_bits(uint32_t code) {
    return 0x7FFFFFFF00000000ull | code;
}

// The saddle-point form keeps about 1e-14 of the value; huge counts lose a
// little more in the deviance's logarithm.
constexpr double PMF_TOL = 5e-14;

TEST(BinomialPmf, MatchesReference) {
    for (const auto& row : kBinomialPmf) {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1] << " " << row[2]);
        // The tolerance scales with the reference, so tiny tail probabilities are held to the same
        // relative accuracy as large ones.
        EXPECT_NEAR(binomial_pmf_kernel(row[0], row[1], row[2]), row[3], PMF_TOL * row[3]);
    }
}

TEST(BinomialPmf, RoundsCountsAndCodesBadArguments) {
    EXPECT_EQ(binomial_pmf_kernel(2.4, 10, 0.5), binomial_pmf_kernel(2, 10, 0.5));
    // A half rounds up, not to even: 2.5 counts as 3.
    EXPECT_EQ(binomial_pmf_kernel(2.5, 10, 0.5), binomial_pmf_kernel(3, 10, 0.5));
    // The code is the position of the offending argument: 1 for x, 2 for n, 3 for the probability.
    EXPECT_EQ(bits(binomial_pmf_kernel(-1, 10, 0.5)), missing_bits(1));
    EXPECT_EQ(bits(binomial_pmf_kernel(HUGE_VAL, 10, 0.5)), missing_bits(1));
    EXPECT_EQ(bits(binomial_pmf_kernel(1, -10, 0.5)), missing_bits(2));
    EXPECT_EQ(bits(binomial_pmf_kernel(3, 10, 1.5)), missing_bits(3));
    // A count above n is a valid question with probability 0, not a missing value.
    EXPECT_EQ(binomial_pmf_kernel(11, 10, 0.5), 0.0);
    EXPECT_EQ(binomial_pmf_kernel(0, 10, 0.3), std::exp(10 * std::log(0.7)));
    // At p = 0 all the mass sits at x = 0, and at p = 1 at x = n, so 3 of 10 has probability 0.
    EXPECT_EQ(binomial_pmf_kernel(0, 10, 0), 1.0);
    EXPECT_EQ(binomial_pmf_kernel(3, 10, 1), 0.0);
    // x lost beside n: the Poisson limit with mean 1.
    EXPECT_NEAR(binomial_pmf_kernel(3, 1e17, 1e-17), std::exp(-1.0) / 6, 1e-14);
}

TEST(PoissonPmf, MatchesReferenceAndEdges) {
    for (const auto& row : kPoissonPmf) {
        SCOPED_TRACE(testing::Message() << row[0] << " " << row[1]);
        EXPECT_NEAR(poisson_pmf_kernel(row[0], row[1]), row[2], PMF_TOL * row[2]);
    }
    EXPECT_EQ(poisson_pmf_kernel(0, 0), 1.0);
    EXPECT_EQ(poisson_pmf_kernel(3, 0), 0.0);
    EXPECT_EQ(poisson_pmf_kernel(0, 2), std::exp(-2.0));
    EXPECT_EQ(poisson_pmf_kernel(2.5, 3), poisson_pmf_kernel(3, 3));
    // Unlike the binomial kernel, a negative count gives 0 here and no code.
    EXPECT_EQ(poisson_pmf_kernel(-2, 3), 0.0);
}

TEST(Hypergeometric, MatchesReferenceAndItsRunningSum) {
    for (const auto& row : kHypergeo) {
        SCOPED_TRACE(testing::Message()
                     << row[0] << " " << row[1] << " " << row[2] << " " << row[3]);
        EXPECT_NEAR(hypergeo_pmf_kernel(row[0], row[1], row[2], row[3]), row[4], PMF_TOL * row[4]);
        EXPECT_NEAR(hypergeo_cdf_kernel(row[0], row[1], row[2], row[3]), row[5], 1e-14);
    }
    double sum = 0;
    // x = 0 to 10 covers the whole support, since min(20, 10) = 10.
    for (int x = 0; x <= 10; ++x) {
        sum += hypergeo_pmf_kernel(x, 50, 20, 10);
        EXPECT_NEAR(hypergeo_cdf_kernel(x, 50, 20, 10), sum, 2e-15) << x;
    }
}

TEST(Hypergeometric, EdgesAndCodes) {
    // Code 2 also marks a population too small for the other arguments: 11 does not fit in 10,
    // here as third argument and below as fourth.
    EXPECT_EQ(bits(hypergeo_pmf_kernel(1, 10, 11, 2)), missing_bits(2));
    EXPECT_EQ(bits(hypergeo_pmf_kernel(-1, 10, 4, 2)), missing_bits(1));
    EXPECT_EQ(bits(hypergeo_pmf_kernel(1, 10, -1, 2)), missing_bits(3));
    EXPECT_EQ(bits(hypergeo_pmf_kernel(1, 10, 4, -2)), missing_bits(4));
    EXPECT_EQ(bits(hypergeo_cdf_kernel(1, 10, 4, 11)), missing_bits(2));
    EXPECT_EQ(hypergeo_pmf_kernel(5, 10, 4, 6), 0.0);
    EXPECT_EQ(hypergeo_pmf_kernel(0, 10, 0, 6), 1.0);
    EXPECT_EQ(hypergeo_pmf_kernel(1, 10, 4, 0), 0.0);
    // N = K = n: every item drawn is a success.
    EXPECT_NEAR(hypergeo_pmf_kernel(7, 7, 7, 7), 1.0, 1e-15);
    // min(4, 6) = 4 is the top of the support, where the cdf must be exactly 1 with no rounding
    // left over.
    EXPECT_EQ(hypergeo_cdf_kernel(4, 10, 4, 6), 1.0);
    EXPECT_EQ(hypergeo_cdf_kernel(7, 7, 7, 7), 1.0);
}

TEST(LaplaceAndPareto, ClosedFormsAndInverse) {
    EXPECT_EQ(laplace_cdf_kernel(1, 1, 2), 0.5);
    // (3 - 1) / 2 = 1 scale above the centre, hence e^-1.
    EXPECT_EQ(laplace_cdf_kernel(3, 1, 2), 1 - 0.5 * std::exp(-1.0));
    EXPECT_EQ(laplace_inv_kernel(0.5, 3, 2), 3.0);
    EXPECT_EQ(laplace_inv_kernel(0, 3, 2), -HUGE_VAL);
    EXPECT_EQ(laplace_inv_kernel(1, 3, 2), HUGE_VAL);
    EXPECT_TRUE(std::isnan(laplace_inv_kernel(1.5, 3, 2)));
    // The points lie on both sides of the median, so both halves of the inverse are exercised.
    for (double p : {1e-10, 0.1, 0.3, 0.7, 0.99})
        EXPECT_NEAR(laplace_cdf_kernel(laplace_inv_kernel(p, -1, 0.5), -1, 0.5), p,
                    1e-15 + 1e-15 * p)
            << p;
    EXPECT_EQ(genpareto_cdf_kernel(2, 2, 1, 0.5), 0.0);
    // Shape 0 is the exponential limit with z = (3 - 1) / 2 = 1; shape 0.5 below gives 1 - (1 +
    // 0.5)^(-1/0.5) = 0.5556.
    EXPECT_EQ(genpareto_cdf_kernel(3, 1, 2, 0), 1 - std::exp(-1.0));
    EXPECT_NEAR(genpareto_cdf_kernel(3, 1, 2, 0.5), 1 - std::pow(1.5, -2.0), 1e-16);
}

TEST(StirlingError, TableAndSeriesMeet) {
    // The formula below diverges at n = 0, so the 0 is a convention.
    EXPECT_EQ(stirling_error(0), 0.0);
    EXPECT_EQ(stirling_error(1), 0.08106146679532726);
    EXPECT_EQ(stirling_error(15), 0.005554733551962801);
    // delta(n) = ln n! - (n + 1/2) ln n + n - ln(2 pi)/2 from lgamma, whose
    // rounding (about 4e-16 of ln n!) bounds the comparison.
    for (double n : {16.0, 35.0, 36.0, 80.0, 81.0, 500.0, 501.0, 1e5}) {
        // Large terms cancel here: at n = 1e5 ln n! is about 1.05e6 while delta is about 8.3e-7,
        // so the allowed error is about 4e-10.
        const double exact = std::lgamma(n + 1) - (n + 0.5) * std::log(n) + n - 0.9189385332046728;
        EXPECT_NEAR(stirling_error(n), exact, 4e-16 * std::lgamma(n + 1) + 1e-17) << n;
    }
    // The deviance is x ln(x/m) + m - x; for 10 and 10.5 that is -0.4879 + 0.5 = 0.0121.
    EXPECT_NEAR(binomial_deviance(10, 10.5), 10 * std::log(10 / 10.5) + 0.5, 1e-15);
    EXPECT_EQ(binomial_deviance(7, 7), 0.0);
}

} // namespace
