// The ordered dot product and the four-phase Euclidean norm.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "linalg/vector_kernels.h"

namespace {

TEST(VectorDot, StepOrderAndStrides) {
    const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
    // A count of zero or less gives 0.
    EXPECT_EQ(vector_dot(0, x, 1, y, 1), 0.0);
    EXPECT_EQ(vector_dot(-2, x, 1, y, 1), 0.0);
    EXPECT_EQ(vector_dot(3, x, 1, y, 1), 32.0);
    // A negative stride walks x from its far end: 3*4 + 2*5 + 1*6 = 28.
    EXPECT_EQ(vector_dot(3, x, -1, y, 1), 28.0);
    // 1e16 + 1 is 1e16: the sum in step order is 0, not 1.
    const double big[] = {1e16, 1, -1e16}, ones[] = {1, 1, 1};
    EXPECT_EQ(vector_dot(3, big, 1, ones, 1), 0.0);
    // Past the unrolled head of n mod 5, the order stays the step order.
    std::vector<double> a(12, 1.0), b(12, 1.0);
    // Twelve terms are a head of two and two groups of five. Each 1 is lost when added to 1e16 by
    // itself; summing a group first would add 5 at once and leave a nonzero result.
    a[0] = 1e16;
    a[11] = -1e16;
    EXPECT_EQ(vector_dot(12, a.data(), 1, b.data(), 1), 0.0);
    const double strided[] = {1, 0, 2, 0, 3};
    EXPECT_EQ(vector_dot(3, strided, 2, y, 1), 32.0);
}

TEST(VectorNorm2, Phases) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> x;
        double want;
    };
    // The squares of 3e200 overflow a double, so that case needs scaling to give a finite norm.
    // The mixed cases move from one magnitude to another within a vector.
    const std::vector<Case> cases{
        {{3, 4}, 5.0},
        {{3e-150, 4e-150}, 5e-150},
        {{3e200, 4e200}, 4.9999999999999995e200},
        {{0, 3e-150, 4e-150, 0}, 5e-150},
        {{4e-150, 3}, 3.0},
        {{0, 0}, 0.0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // The tolerance is relative to the expected value, so the all-zero case must be exact.
        EXPECT_NEAR(vector_norm2(int64_t(c.x.size()), c.x.data(), 1), c.want,
                    2 * std::numeric_limits<double>::epsilon() * c.want)
            << i;
    }
    EXPECT_EQ(vector_norm2(2, cases[4].x.data(), 1), 3.0);
    EXPECT_EQ(vector_norm2(0, cases[0].x.data(), 1), 0.0);
    // An infinite element gives NaN here, not infinity.
    const double with_inf[] = {1, inf}, with_nan[] = {NAN, 1};
    EXPECT_TRUE(std::isnan(vector_norm2(2, with_inf, 1)));
    EXPECT_TRUE(std::isnan(vector_norm2(2, with_nan, 1)));
    const double strided[] = {3, 99, 4};
    EXPECT_EQ(vector_norm2(2, strided, 2), 5.0);
}

} // namespace
