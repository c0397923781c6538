// The series recursions: closed forms of small cases, single-row operands
// repeated through a zero stride, and the untouched cases; the running sums
// of unit weight against the general recursion, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "matrix/recursive_series.h"
#include "../same_bits.h"

namespace {

using test_bits::bits_of;

double from_bits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// Values that test the signs of zeros, the NaNs' payloads (the missing value
// and the default NaN), infinities, cancellations and rounding.
std::vector<double> series_values(std::mt19937_64& gen, size_t count) {
    const double inf = std::numeric_limits<double>::infinity();
    const double missing = from_bits(0x7FFFFFFF00000000ull), nan = std::nan("");
    const double negative_nan = from_bits(0xFFF8000000000000ull);
    const double special[] = {0.0, -0.0, 1.0,     -1.0, 0.5,          3.0,    -3.0, 1e300, -1e300,
                              inf, -inf, missing, nan,  negative_nan, 5e-324, 0.1,  1e16};
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<size_t> which(0, std::size(special) - 1);
    std::normal_distribution<double> normal;
    std::vector<double> v(count);
    for (auto& e : v) {
        const int r = pick(gen);
        // Mostly zeros of both signs and ordinary numbers, a few of the rest.
        e = r < 30 ? (r % 2 ? -0.0 : 0.0) : r < 85 ? normal(gen) : special[which(gen)];
    }
    return v;
}

// The complex recursion of recserar with one lag and the real weight 1,
// element by element as that intrinsic's general loop forms it.
void complex_reference(int64_t n, int64_t k, const std::vector<double>& y0,
                       const std::vector<double>& x, std::vector<double>& y) {
    const int64_t block = n * k;
    y.assign(size_t(2 * block), 0.0);
    for (int64_t j = 0; j < k; ++j)
        for (int64_t t = 0; t < n; ++t) {
            double sr, si;
            if (t < 1) {
                sr = y0[size_t(j)];
                si = y0[size_t(k + j)];
            } else {
                sr = x[size_t(t * k + j)];
                si = x[size_t(block + t * k + j)];
                double lr = 0, li = 0;
                const double cr = 1.0, ci = 0.0;
                const double vr = y[size_t((t - 1) * k + j)],
                             vi = y[size_t(block + (t - 1) * k + j)];
                lr += cr * vr - ci * vi;
                li += cr * vi + ci * vr;
                sr += lr;
                si += li;
            }
            y[size_t(t * k + j)] = sr;
            y[size_t(block + t * k + j)] = si;
        }
}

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

TEST(RecursiveSeries, UnitWeightsAsTheGeneralRecursion) {
    std::mt19937_64 gen(146);
    for (int64_t k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 33})
        for (int64_t n : {1, 2, 3, 17, 200}) {
            const auto x = series_values(gen, size_t(n * k));
            const auto y0 = series_values(gen, size_t(k));
            const std::vector<double> ones(size_t(k), 1.0);
            std::vector<double> want(x), tmp(static_cast<size_t>(k));
            std::copy(y0.begin(), y0.end(), want.begin());
            recserar_kernel(1, n, k, want.data(), ones.data(), x.data(), tmp.data());
            std::vector<double> fresh(x.size(), 7.0), in_place(x);
            unit_recursion_kernel(n, k, y0.data(), x.data(), fresh.data());
            unit_recursion_kernel(n, k, y0.data(), in_place.data(), in_place.data());
            for (size_t i = 0; i < x.size(); ++i) {
                ASSERT_EQ(bits_of(fresh[i]), bits_of(want[i]))
                    << "k " << k << " n " << n << " at " << i;
                ASSERT_EQ(bits_of(in_place[i]), bits_of(want[i]))
                    << "k " << k << " n " << n << " at " << i;
            }
        }
    // A column of negative zeros: the first row keeps its sign, the sums after
    // it are positive zeros, as 0.0 + 1.0 * y makes them.
    const std::vector<double> z = {-0.0, -0.0, -0.0};
    std::vector<double> out(3);
    unit_recursion_kernel(3, 1, z.data(), z.data(), out.data());
    EXPECT_EQ(bits_of(out[0]), bits_of(-0.0));
    EXPECT_EQ(bits_of(out[1]), bits_of(0.0));
    EXPECT_EQ(bits_of(out[2]), bits_of(0.0));
    // Nothing happens without rows or columns.
    std::vector<double> keep = {4};
    unit_recursion_kernel(0, 1, z.data(), z.data(), keep.data());
    unit_recursion_kernel(1, 0, z.data(), z.data(), keep.data());
    EXPECT_EQ(keep[0], 4);
}

TEST(RecursiveSeries, ComplexUnitWeightsAsTheGeneralRecursion) {
    std::mt19937_64 gen(147);
    for (int64_t k : {1, 2, 5, 9})
        for (int64_t n : {2, 3, 60}) {
            const int64_t block = n * k;
            const auto x = series_values(gen, size_t(2 * block));
            const auto y0 = series_values(gen, size_t(2 * k));
            std::vector<double> want;
            complex_reference(n, k, y0, x, want);
            std::vector<double> out(size_t(2 * block), 7.0);
            unit_recursion_complex_kernel(n, k, y0.data(), y0.data() + k, x.data(),
                                          x.data() + block, out.data(), out.data() + block);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(bits_of(out[i]), bits_of(want[i]))
                    << "k " << k << " n " << n << " at " << i;
            // Real x or real y0: imaginary parts of 0.0.
            std::vector<double> xr(x), yr(y0);
            std::fill(xr.begin() + block, xr.end(), 0.0);
            std::fill(yr.begin() + k, yr.end(), 0.0);
            complex_reference(n, k, yr, xr, want);
            unit_recursion_complex_kernel(n, k, y0.data(), nullptr, x.data(), nullptr, out.data(),
                                          out.data() + block);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(bits_of(out[i]), bits_of(want[i]))
                    << "real parts, k " << k << " at " << i;
        }
}

} // namespace
