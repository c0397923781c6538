// The Givens rotation setup, vector scaling and vector exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eigen/eigen_kernels.h"

namespace {

TEST(PlaneRotationSetup, ClosedForms) {
    struct Case {
        double a, b, r, z, c, s;
    };
    const Case cases[] = {
        {3.0, 4.0, 5.0, 1.0 / 0.6, 0.6, 0.8}, // |b| >= |a|: z = 1 / c
        {-4.0, 3.0, -5.0, -0.6, 0.8, -0.6},   // |a| > |b|: z = s, r takes a's sign
        {0.0, 0.0, 0.0, 1.0, 1.0, 0.0},       // the zero vector still gives z = 1
        {0.0, 2.0, 2.0, 1.0, 0.0, 1.0},       // c = 0 gives z = 1
        {-2.0, -2.0, -2.0 * std::sqrt(2.0), std::sqrt(2.0), 1.0 / std::sqrt(2.0),
         1.0 / std::sqrt(2.0)},
    };
    for (const Case& k : cases) {
        double a = k.a, b = k.b, c = -7.0, s = -7.0;
        plane_rotation_setup(&a, &b, &c, &s);
        EXPECT_NEAR(a, k.r, 1e-15) << k.a << ", " << k.b;
        EXPECT_NEAR(b, k.z, 1e-15) << k.a << ", " << k.b;
        EXPECT_NEAR(c, k.c, 1e-15) << k.a << ", " << k.b;
        EXPECT_NEAR(s, k.s, 1e-15) << k.a << ", " << k.b;
        // The rotation annihilates the second component.
        EXPECT_NEAR(-s * k.a + c * k.b, 0.0, 4e-15);
        EXPECT_NEAR(c * k.a + s * k.b, a, 4e-15);
    }
}

TEST(PlaneRotationSetup, HugeComponentsDoNotOverflow) {
    double a = 3e300, b = 4e300, c, s;
    plane_rotation_setup(&a, &b, &c, &s);
    EXPECT_DOUBLE_EQ(a, 5e300);
    EXPECT_DOUBLE_EQ(c, 0.6);
}

TEST(ScaleVector, CountsAndStrides) {
    std::vector<double> x(20);
    for (size_t k = 0; k < x.size(); ++k) x[k] = static_cast<double>(k + 1);
    std::vector<double> y = x;
    scale_vector(7, 2.0, y.data(), 1);
    for (size_t k = 0; k < y.size(); ++k) EXPECT_EQ(y[k], k < 7 ? 2.0 * x[k] : x[k]) << k;

    y = x;
    scale_vector(7, -1.0, y.data(), 3);
    for (size_t k = 0; k < y.size(); ++k) {
        EXPECT_EQ(y[k], k % 3 == 0 && k <= 18 ? -x[k] : x[k]) << k;
    }
    for (int64_t n : {0, -3}) {
        y = x;
        scale_vector(n, 5.0, y.data(), 1);
        EXPECT_EQ(y, x);
    }
    // The callers' name takes the factor last.
    y = x;
    blas_dscal(2, y.data(), 4, 0.5);
    EXPECT_EQ(y[0], 0.5);
    EXPECT_EQ(y[4], 2.5);
    EXPECT_EQ(y[8], 9.0);
}

TEST(SwapVectors, CountsAndStrides) {
    const std::vector<double> x0 = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<double> y0 = {-1, -2, -3, -4, -5, -6, -7};
    std::vector<double> x = x0, y = y0;
    swap_vectors(7, x.data(), 1, y.data(), 1);
    EXPECT_EQ(x, y0);
    EXPECT_EQ(y, x0);

    // A negative stride walks its vector from the far end: x(0) pairs with
    // y(2 * 2), x(2) with y(2), x(4) with y(0).
    x = x0;
    y = y0;
    swap_vectors(3, x.data(), 2, y.data(), -2);
    EXPECT_EQ(x, (std::vector<double>{-5, 2, -3, 4, -1, 6, 7}));
    EXPECT_EQ(y, (std::vector<double>{5, -2, 3, -4, 1, -6, -7}));

    for (int64_t n : {0, -1}) {
        x = x0;
        y = y0;
        swap_vectors(n, x.data(), 1, y.data(), 1);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(y, y0);
    }
}

} // namespace
