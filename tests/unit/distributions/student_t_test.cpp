// The Student t kernels against R's pt and qt (make_student_t_reference.R)
// for each method of the tail, the quantile's closed forms and saturation,
// NaN pass-through, the round trip quantile -> tail and the tail's
// monotonicity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "distributions/normal_kernels.h"
#include "distributions/student_t.h"

#include "student_t_reference.inc"

namespace {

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

template <size_t N> void check_tail(const double (&cases)[N][3], double tol, const char* method) {
    for (const auto& c : cases)
        EXPECT_TRUE(close(student_t_upper_tail(c[0], c[1]), c[2], tol))
            << method << ": t " << c[0] << ", df " << c[1];
}

TEST(StudentTTail, MatchesReferenceByMethod) {
    check_tail(kTailExact, 1e-13, "exact series");
    // Carried to the fifth power of 1/b: about 3e-13 relative at 1e-189.
    check_tail(kTailAsymptotic, 5e-13, "asymptotic expansion");
    // The incomplete beta ratio: its continued fraction works to 1.5e-14.
    check_tail(kTailBeta, 2e-14, "incomplete beta");
}

TEST(StudentTTail, ClosedFormsAndEdges) {
    for (double df : {1.0, 7.0, 45.5, 1e6}) EXPECT_EQ(student_t_upper_tail(0, df), 0.5);
    EXPECT_TRUE(close(student_t_upper_tail(0, 0.5), 0.5, 4e-15));
    EXPECT_TRUE(close(student_t_upper_tail(1, 1), 0.25, 1e-15));
    EXPECT_TRUE(close(student_t_upper_tail(-1, 1), 0.75, 1e-15));
    EXPECT_TRUE(close(student_t_upper_tail(2, 2), 0.5 - 1 / std::sqrt(6.0), 1e-15));
    EXPECT_EQ(student_t_upper_tail(1, 0), -1.0);
    EXPECT_EQ(student_t_upper_tail(1, -3), -1.0);
    for (double t : {0.0, 0.5, 3.0, 12.0})
        EXPECT_EQ(student_t_upper_tail(t, 1e34), normal_cdf_tail(1, t));
    EXPECT_EQ(student_t_upper_tail(2e154, 3), 0.0);
    EXPECT_EQ(student_t_upper_tail(-2e154, 3), 1.0);
    EXPECT_EQ(student_t_upper_tail(std::numeric_limits<double>::infinity(), 3), 0.0);
}

TEST(StudentTTail, NanArgumentsPassUnchanged) {
    const uint64_t code = 0x7FF8000000000007ULL;
    double missing;
    memcpy(&missing, &code, sizeof missing);
    EXPECT_EQ(bits(student_t_upper_tail(missing, 3)), code);
    EXPECT_EQ(bits(student_t_upper_tail(1, missing)), code);
    EXPECT_EQ(bits(student_t_upper_quantile(missing, 3)), code);
    EXPECT_EQ(bits(student_t_upper_quantile(0.1, missing)), code);
}

TEST(StudentTQuantile, MatchesReference) {
    for (const auto& c : kQuantile)
        EXPECT_TRUE(close(student_t_upper_quantile(c[0], c[1]), c[2], 1e-12))
            << "p " << c[0] << ", df " << c[1];
}

TEST(StudentTQuantile, ClosedFormsWithoutRefinement) {
    EXPECT_TRUE(close(student_t_upper_quantile(0.25, 1), 1.0, 4e-16));
    EXPECT_TRUE(close(student_t_upper_quantile(0.75, 1), -1.0, 4e-16));
    // cot(pi/2) for df = 1, 0 exactly for the others.
    EXPECT_LT(std::fabs(student_t_upper_quantile(0.5, 1)), 1e-16);
    for (double df : {2.0, 3.5, 40.0}) EXPECT_EQ(student_t_upper_quantile(0.5, df), 0.0);
    for (double q : {0.1, 1e-6}) {
        const double want = std::sqrt(1 / (2 * q * (1 - q)) - 2);
        EXPECT_EQ(student_t_upper_quantile(q, 2), want);
        EXPECT_EQ(student_t_upper_quantile(q * 1e-190, 2),
                  std::sqrt(1 / (2 * (q * 1e-190) * (1 - q * 1e-190)) - 2));
        const double upper = 1 - (1 - q); // the q the kernel sees for p = 1 - q
        EXPECT_EQ(student_t_upper_quantile(1 - q, 2),
                  -std::sqrt(1 / (2 * upper * (1 - upper)) - 2));
    }
}

TEST(StudentTQuantile, SaturatesAtZeroAndOne) {
    // p = 1 stands for q = 1e-16, p = 0 for q = 2.3e-308 (no refinement).
    EXPECT_EQ(student_t_upper_quantile(1, 5), -student_t_upper_quantile(1e-16, 5));
    EXPECT_EQ(student_t_upper_quantile(0, 5), student_t_upper_quantile(2.3e-308, 5));
    EXPECT_TRUE(std::isfinite(student_t_upper_quantile(0, 5)));
    EXPECT_GT(student_t_upper_quantile(0, 5), 1e60);
    EXPECT_TRUE(std::isfinite(student_t_upper_quantile(0, 1e34)));
}

TEST(StudentTQuantile, InvertsTheTailOverAGrid) {
    for (double df : {1.5, 3.0, 4.5, 10.0, 29.0, 30.5, 120.0, 199.5, 250.0, 1e5, 1e9})
        for (double p : {1e-12, 1e-6, 0.001, 0.02, 0.2, 0.45, 0.55, 0.8, 0.99, 0.999999}) {
            const double t = student_t_upper_quantile(p, df);
            EXPECT_TRUE(close(student_t_upper_tail(t, df), p, 1e-12)) << "p " << p << ", df " << df;
        }
}

} // namespace

namespace {

// The tail falls as t grows, across the switches between methods (at
// t^2 = 0.3 df, df = 30, 100 and 200, and the large-t form of the series).
TEST(StudentTTail, MonotoneInTOnRandomPoints) {
    std::mt19937_64 gen(23);
    std::uniform_real_distribution<double> t_of(-12, 12);
    for (double df : {1.0, 4.0, 7.5, 29.0, 45.0, 45.5, 150.0, 150.5, 250.0, 3e5}) {
        std::vector<double> ts(10000);
        for (double& t : ts) t = t_of(gen);
        std::sort(ts.begin(), ts.end());
        double prev = student_t_upper_tail(ts[0], df);
        for (size_t i = 1; i < ts.size(); ++i) {
            const double q = student_t_upper_tail(ts[i], df);
            ASSERT_LE(q, prev) << "df " << df << ", t " << ts[i - 1] << " -> " << ts[i];
            prev = q;
        }
    }
}

} // namespace
