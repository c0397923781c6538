// The matrix-vector services: the own loop of dgemv_small up to 144 elements
// adds left to right from +0 (exact against that loop, which sums that cancel
// show), the BLAS beyond within rounding; matrix_vector_product by rows.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "linalg.h"

namespace {

// y[i] = ((0 + a(i,0) x0) + a(i,1) x1) + ..., each product rounded.
std::vector<double> left_to_right(const std::vector<double>& a, int64_t m, int64_t n,
                                  const std::vector<double>& x) {
    std::vector<double> y(m);
    for (int64_t i = 0; i < m; ++i) {
        double s = 0.0;
        for (int64_t j = 0; j < n; ++j) {
            volatile double p = a[i * n + j] * x[j];
            s = s + p;
        }
        y[i] = s;
    }
    return y;
}

// Terms of very different sizes, so that another order of additions shows.
std::vector<double> cancelling(int64_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<double> v(count);
    for (auto& e : v) {
        const int k = int(rng() % 3);
        e = k == 0 ? 1e16 : k == 1 ? -1e16 : double(rng() % 7) + 0.25;
    }
    return v;
}

} // namespace

TEST(MatrixVector, OwnLoopUpTo144ElementsThenBlas) {
    for (int64_t n : {12, 13}) {
        const int64_t m = 12;
        const std::vector<double> a = cancelling(m * n, unsigned(n)), x(n, 1.0);
        std::vector<double> y(m, 99.0);
        dgemv_small(a.data(), m, n, x.data(), y.data());
        const std::vector<double> want = left_to_right(a, m, n, x);
        if (n == 12) {
            EXPECT_EQ(y, want);
        } else {
            // Beyond 144 elements the library's order: the same up to rounding
            // of the large terms.
            for (int64_t i = 0; i < m; ++i) EXPECT_NEAR(y[i], want[i], 8.0);
        }
    }
    // A row whose only product is -0 sums to +0.
    const double a[] = {-1.0}, x[] = {0.0};
    double y = 5;
    dgemv_small(a, 1, 1, x, &y);
    EXPECT_FALSE(std::signbit(y));
}

TEST(MatrixVector, ProductByRows) {
    std::vector<double> a = {1, 2, 3, 4, 5, 6}, x = {1, -1};
    ValueDescriptor va{}, vx{};
    va.type = MAT | tw::NOT_OWNED;
    va.rows = 2;
    va.cols = 3;
    va.count = 6;
    va.data = a.data();
    vx.type = MAT | tw::NOT_OWNED;
    vx.data = x.data();
    std::vector<double> y(3, 0.0);
    matrix_vector_product(&va, &vx, y.data());
    EXPECT_EQ(y, (std::vector<double>{-3, -3, -3}));
}
