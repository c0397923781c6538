// The incomplete gamma ratio against mpmath (gamma_ratio_reference.inc, from
// make_gamma_ratio_reference.py) over every method of its selection and its
// error and limit cases; the gamma function and the rational ln Gamma.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "distributions/incomplete_gamma_ratio.h"

#include "gamma_ratio_reference.inc"

namespace {

struct Ratio {
    double p, q;
};

// ans and qans start at the values that the error case must not touch.
Ratio ratio(double a, double x, int32_t ind = 0) {
    Ratio r{-7, -7};
    incomplete_gamma_ratio(&a, &x, &r.p, &r.q, &ind);
    return r;
}

// Both tails, each relative to itself (the smaller one is computed
// directly). 5e-15 is the method's own accuracy; the rounding of the inputs
// (x / a, a ln x - x) adds a few units of 1e-15 in the exponent. For a of
// 1e6 and more the rounded x / a alone moves P by about sqrt(a) 1e-16.
TEST(IncompleteGammaRatio, AgreesWithReferenceOverEveryMethod) {
    for (const auto& row : kGammaRatio) {
        SCOPED_TRACE(testing::Message() << "a " << row[0] << " x " << row[1]);
        const Ratio r = ratio(row[0], row[1]);
        const double rel = row[0] >= 1e6 ? 2e-11 : 5e-14;
        EXPECT_NEAR(r.p, row[2], rel * row[2]);
        EXPECT_NEAR(r.q, row[3], rel * row[3]);
    }
}

TEST(IncompleteGammaRatio, ClosedFormsErrorsAndLimits) {
    Ratio r = ratio(1, 1);
    EXPECT_NEAR(r.p, 0.6321205588285577, 2e-16);
    EXPECT_NEAR(r.q, 0.36787944117144233, 2e-16);
    EXPECT_NEAR(ratio(0.5, 0.16).p, std::erf(0.4), 2e-16);
    EXPECT_NEAR(ratio(0.5, 1).q, std::erfc(1.0), 2e-16);
    struct Case {
        double a, x, p, q;
    };
    const Case cases[] = {
        {0, 3, 1, 0},       {3, 0, 0, 1},        {0, 0, 2, -7},       {-1, 3, 2, -7},
        {3, -1, 2, -7},     {1e4, 1e3, 0, 1},    {1e3, 1e4, 1, 0},    {1e30, 1e30, 2, -7},
        {1e30, 5e29, 0, 1}, {INFINITY, 3, 0, 1}, {3, INFINITY, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a " << c.a << " x " << c.x);
        r = ratio(c.a, c.x);
        EXPECT_EQ(r.p, c.p);
        EXPECT_EQ(r.q, c.q);
    }
    r = ratio(NAN, 3);
    EXPECT_TRUE(std::isnan(r.p) && std::isnan(r.q));
}

// The lower accuracies stay within what they promise.
TEST(IncompleteGammaRatio, LowerAccuracies) {
    for (const auto& row : kGammaRatio) {
        if (row[0] >= 1e6) continue;
        SCOPED_TRACE(testing::Message() << "a " << row[0] << " x " << row[1]);
        const Ratio r1 = ratio(row[0], row[1], 1), r2 = ratio(row[0], row[1], 2);
        EXPECT_NEAR(r1.p, row[2], 5e-6 * row[2] + 1e-15);
        EXPECT_NEAR(r1.q, row[3], 5e-6 * row[3] + 1e-15);
        EXPECT_NEAR(r2.p, row[2], 5e-3 * row[2] + 1e-15);
        EXPECT_NEAR(r2.q, row[3], 5e-3 * row[3] + 1e-15);
    }
}

// P + Q = 1 and P grows with x, across the method boundaries.
TEST(IncompleteGammaRatio, TailsAddUpAndGrowWithX) {
    std::mt19937_64 gen(23);
    std::uniform_real_distribution<double> lg(-3, 4);
    for (int i = 0; i < 10000; ++i) {
        const double a = std::pow(10, lg(gen));
        double x1 = a * std::pow(10, lg(gen) / 4), x2 = a * std::pow(10, lg(gen) / 4);
        if (x1 > x2) std::swap(x1, x2);
        const Ratio r1 = ratio(a, x1), r2 = ratio(a, x2);
        SCOPED_TRACE(testing::Message() << a << " " << x1 << " " << x2);
        ASSERT_NEAR(r1.p + r1.q, 1, 4e-16);
        ASSERT_LE(r1.p, r2.p * (1 + 1e-13) + 1e-300);
    }
}

TEST(GammaValue, AgreesWithReferenceAndMarksFailures) {
    // From 15 on the result is e^g with g up to 709: the rounding of g is
    // multiplied by it.
    for (const auto& row : kGammaValue) {
        double a = row[0];
        const double rel = std::fabs(a) < 15 ? 1e-14 : 1e-13;
        EXPECT_NEAR(gamma_value(&a), row[1], rel * std::fabs(row[1])) << "a " << a;
    }
    for (double a : {0.0, -2.0, -14.0, -20.0, 1500.0, -1500.0, 999.0}) {
        EXPECT_EQ(gamma_value(&a), 0) << "a " << a;
    }
    double tiny = 1e-35;
    EXPECT_NEAR(gamma_value(&tiny), 1e35, 1e21);
}

TEST(LogGammaRational, AgreesWithReference) {
    for (const auto& row : kLogGamma) {
        double x = row[0];
        EXPECT_NEAR(log_gamma_rational(&x), row[1], 2e-15 * std::fabs(row[1]) + 1e-15) << x;
    }
}

} // namespace
