// The incomplete beta ratio against mpmath (beta_ratio_reference.inc, from
// make_beta_ratio_reference.py) over every method of its selection, its
// error codes and limits, and the value form that returns -1 on an error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "distributions/incomplete_beta_ratio.h"

#include "beta_ratio_reference.inc"

namespace {

struct Ratio {
    double w, w1;
    int32_t ierr;
};

Ratio ratio(double a, double b, double x, double y) {
    Ratio r{};
    incomplete_beta_ratio(&a, &b, &x, &y, &r.w, &r.w1, &r.ierr);
    return r;
}

// Both tails to the accuracy of the slowest method (the asymptotic
// expansion works to 1e-13), each relative to itself: the smaller tail is
// computed directly, never as 1 minus the other.
TEST(IncompleteBetaRatio, AgreesWithReferenceOverEveryMethod) {
    for (const auto& row : kBetaRatio) {
        SCOPED_TRACE(testing::Message() << "a " << row[0] << " b " << row[1] << " x " << row[2]);
        const Ratio r = ratio(row[0], row[1], row[2], 1 - row[2]);
        EXPECT_EQ(r.ierr, 0);
        EXPECT_NEAR(r.w, row[3], 1e-13 * row[3]);
        EXPECT_NEAR(r.w1, row[4], 1e-13 * row[4]);
    }
}

TEST(IncompleteBetaRatio, ErrorCodesAndLimits) {
    struct Case {
        double a, b, x, y;
        int32_t ierr;
        double w, w1;
    };
    const Case cases[] = {
        {1, 1, 0.5, 0.5, 0, 0.5, 0.5},
        {0, 2, 0.3, 0.7, 0, 1, 0},
        {3, 0, 0.3, 0.7, 0, 0, 1},
        {0, 0, 0.3, 0.7, 2, 0, 0},
        {-1, 2, 0.3, 0.7, 1, 0, 0},
        {2, -1, 0.3, 0.7, 1, 0, 0},
        {2, 3, 1.5, -0.5, 3, 0, 0},
        {2, 3, -0.1, 1.1, 3, 0, 0},
        {2, 3, NAN, NAN, 3, 0, 0},
        {NAN, 3, 0.5, 0.5, 1, 0, 0},
        {1e-20, 3e-20, 0.3, 0.7, 0, 0.75, 0.25},
        {1e-20, 3e-20, 0.999, 0.001, 0, 0.75, 0.25},
        {2, 3, 0, 1, 0, 0, 1},
        {2, 3, 1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.x);
        const Ratio r = ratio(c.a, c.b, c.x, c.y);
        EXPECT_EQ(r.ierr, c.ierr);
        EXPECT_DOUBLE_EQ(r.w, c.w);
        EXPECT_DOUBLE_EQ(r.w1, c.w1);
    }
}

TEST(IncompleteBetaRatio, ValueFormMarksErrorsAndPassesNaN) {
    EXPECT_EQ(beta_ratio_value(0.5, 1, 1), 0.5);
    EXPECT_EQ(beta_ratio_value(2, 1, 1), -1);
    EXPECT_EQ(beta_ratio_value(0.5, 0, 0), -1);
    EXPECT_EQ(beta_ratio_value(0.5, -2, 1), -1);
    // I_x(a, 1) = x^a and I_x(1, b) = 1 - (1 - x)^b.
    EXPECT_NEAR(beta_ratio_value(0.3, 2.5, 1), std::pow(0.3, 2.5), 1e-15);
    EXPECT_NEAR(beta_ratio_value(0.3, 1, 4), 1 - std::pow(0.7, 4), 1e-15);
    const double nan = std::nan("7");
    EXPECT_TRUE(std::isnan(beta_ratio_value(nan, 1, 1)));
    EXPECT_TRUE(std::isnan(beta_ratio_value(0.5, nan, 1)));
}

// Infinite parameters end (the continued fraction stops on a value that is
// not a number) instead of searching forever.
TEST(IncompleteBetaRatio, InfiniteParametersEnd) {
    const double inf = INFINITY;
    (void)ratio(inf, 50, 0.5, 0.5);
    (void)ratio(50, inf, 0.5, 0.5);
    (void)ratio(inf, inf, 0.5, 0.5);
    SUCCEED();
}

// The two tails add up to 1 and I_x grows with x, across the method
// boundaries, on random points.
TEST(IncompleteBetaRatio, TailsAddUpAndGrowWithX) {
    std::mt19937_64 gen(23);
    std::uniform_real_distribution<double> lg(-3, 3), ux(0, 1);
    for (int i = 0; i < 10000; ++i) {
        const double a = std::pow(10, lg(gen)), b = std::pow(10, lg(gen));
        double x1 = ux(gen), x2 = ux(gen);
        if (x1 > x2) std::swap(x1, x2);
        const Ratio r1 = ratio(a, b, x1, 1 - x1), r2 = ratio(a, b, x2, 1 - x2);
        SCOPED_TRACE(testing::Message() << a << " " << b << " " << x1 << " " << x2);
        ASSERT_EQ(r1.ierr, 0);
        ASSERT_NEAR(r1.w + r1.w1, 1, 4e-16);
        ASSERT_LE(r1.w, r2.w * (1 + 1e-13) + 1e-300);
    }
}

} // namespace
