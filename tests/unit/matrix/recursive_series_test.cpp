// The series recursions: closed forms of small cases, single-row operands
// repeated through a zero stride, and the untouched cases.
#include <gtest/gtest.h>

#include <vector>

#include "matrix/recursive_series.h"

namespace {

TEST(RecursiveSeries, ProductSeries) {
    // out(i) = 2 out(i - 1) + 1 from 3: 2^(i+2) - 1.
    const std::vector<double> x = {2, 2, 2}, z = {1, 1, 1};
    std::vector<double> out(3);
    recsercp_kernel(x.data(), 3, 1, 1, z.data(), 1, out.data());
    EXPECT_EQ(out, (std::vector<double>{3, 7, 15}));
    // Two columns, x one row repeated: column 0 doubles and adds its z, column
    // 1 (factor 1) counts up from 1 by its z.
    const std::vector<double> xr = {2, 1}, z2 = {1, 0, 0, 1, 0, 1};
    std::vector<double> two(6);
    recsercp_kernel(xr.data(), 3, 2, 0, z2.data(), 2, two.data());
    EXPECT_EQ(two, (std::vector<double>{3, 1, 6, 2, 12, 3}));
    std::vector<double> none = {9};
    recsercp_kernel(x.data(), 3, 0, 1, z.data(), 1, none.data());
    EXPECT_EQ(none[0], 9);
}

TEST(RecursiveSeries, AutoregressiveSeries) {
    // y(t) = 0.5 y(t - 1) + x(t) from y(0) = 1: 1, 1.5, 1.75, 1.875.
    std::vector<double> y = {1, 0, 0, 0}, tmp(1);
    const std::vector<double> a = {0.5}, x = {0, 1, 1, 1};
    recserar_kernel(1, 4, 1, y.data(), a.data(), x.data(), tmp.data());
    EXPECT_EQ(y, (std::vector<double>{1, 1.5, 1.75, 1.875}));
    // Two lags (Fibonacci) beside a column without lags' weight.
    std::vector<double> f = {1, 5, 1, 5, 0, 0, 0, 0, 0, 0}, t2(2);
    const std::vector<double> a2 = {1, 0, 1, 0}, x2(10, 0.0);
    recserar_kernel(2, 5, 2, f.data(), a2.data(), x2.data(), t2.data());
    EXPECT_EQ(f, (std::vector<double>{1, 5, 1, 5, 2, 0, 3, 0, 5, 0}));
    // p = 0 copies x; p >= n changes nothing.
    std::vector<double> c = {7, 7}, t1(1);
    const std::vector<double> xc = {3, 4};
    recserar_kernel(0, 2, 1, c.data(), nullptr, xc.data(), t1.data());
    EXPECT_EQ(c, xc);
    recserar_kernel(2, 2, 1, c.data(), a.data(), x.data(), t1.data());
    EXPECT_EQ(c, xc);
}

} // namespace
