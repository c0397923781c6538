// The convolution kernel on single columns, a position range, the end
// positions, and a multi-column operand paired with one column; the blocked
// sums against the plain ascending sum of every position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mkl.h"

#include "../linalg/linalg_fixture.h"
#include "convolution.h"

using namespace la;

namespace {

ValueDescriptor view_matrix(int64_t r, int64_t c, std::vector<double>& d) {
    ValueDescriptor v{};
    v.type = MAT | tw::NOT_OWNED;
    v.rows = r;
    v.cols = c;
    v.count = uint64_t(r * c);
    v.data = d.data();
    return v;
}

// Positions whose bits differ, where any two NaNs count as equal: which NaN
// an addition of two NaNs passes on depends on the order the compiler gives
// its operands, not on the order of the sum.
int64_t differing_bits(const std::vector<double>& a, const std::vector<double>& b) {
    int64_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::isnan(a[i]) && std::isnan(b[i])) && std::memcmp(&a[i], &b[i], 8) != 0) ++n;
    return n;
}

// Positions first .. last of conv(z, x), r x c output.
std::vector<double> conv(const ValueDescriptor& z, const ValueDescriptor& x, int64_t first,
                         int64_t last) {
    const int64_t c = z.cols > x.cols ? z.cols : x.cols;
    std::vector<double> out(size_t((last - first + 1) * c), 0.0);
    Stack s;
    EXPECT_EQ(conv_kernel(nullptr, s.data(), nullptr, &z, &x, out.data(), 0, first, last), 1);
    return out;
}

} // namespace

TEST(Convolution, ColumnsAndRanges) {
    std::vector<double> zd = {1, 2, 3}, xd = {1, 1};
    ValueDescriptor z = view_matrix(3, 1, zd), x = view_matrix(2, 1, xd);
    EXPECT_EQ(conv(z, x, 1, 4), (std::vector<double>{1, 3, 5, 3}));
    EXPECT_EQ(conv(z, x, 2, 2), (std::vector<double>{3}));
    // The ends use one product each: x(1) z(1) and x(nx) z(nz).
    std::vector<double> xe = {2, 5};
    ValueDescriptor x2 = view_matrix(2, 1, xe);
    EXPECT_EQ(conv(z, x2, 1, 1), (std::vector<double>{2}));
    EXPECT_EQ(conv(z, x2, 4, 4), (std::vector<double>{15}));
}

TEST(Convolution, ThreeColumnsWithOne) {
    std::vector<double> zd = {1, 10, 100, 2, 20, 200, 3, 30, 300}, xd = {1, 1};
    ValueDescriptor z = view_matrix(3, 3, zd), x = view_matrix(2, 1, xd);
    // Each column of Z convolved with x: (1 2 3) * (1 1) = (1 3 5 3), times 1, 10, 100.
    EXPECT_EQ(conv(z, x, 1, 4),
              (std::vector<double>{1, 10, 100, 3, 30, 300, 5, 50, 500, 3, 30, 300}));
    // Column with column.
    std::vector<double> xx = {1, 0, 1, 1, 1, 0};
    ValueDescriptor x3 = view_matrix(2, 3, xx);
    EXPECT_EQ(conv(z, x3, 1, 4),
              (std::vector<double>{1, 0, 100, 3, 10, 200, 5, 20, 300, 3, 30, 0}));
}

// Every position of the blocked kernel, single-threaded and threaded, gives
// the bits of the plain ascending sum: operands longer and shorter than a
// block, ranges that start and end inside the overlap, products that round
// differently with and without fused multiply-adds, NaN, infinities and
// signed zeros.
TEST(Convolution, BlockedSumsKeepThePlainBits) {
    const int threads_before = mkl::mkl_get_max_threads();
    std::mt19937_64 gen(58);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    const struct {
        int64_t nz, nx, first, last;
    } cases[] = {{3000, 2000, 1, 4999}, {5000, 40, 1, 5039}, {5000, 40, 37, 4100},
                 {1000, 1000, 1, 1999}, {200, 17, 1, 216},   {40, 33, 1, 72},
                 {70000, 70, 1, 70069}, {16, 16, 1, 31},     {1, 1, 1, 1}};
    for (const auto& c : cases) {
        std::vector<double> zd(size_t(c.nz)), xd(size_t(c.nx));
        for (double& v : zd) v = value(gen) * 1e3;
        for (double& v : xd) v = value(gen) / 3.0;
        if (c.nz > 100) {
            zd[17] = NAN;
            zd[40] = -0.0;
            xd[3] = -0.0;
            zd[size_t(c.nz) - 9] = HUGE_VAL;
        }
        ValueDescriptor z = view_matrix(c.nz, 1, zd), x = view_matrix(c.nx, 1, xd);
        std::vector<double> plain(size_t(c.last - c.first + 1));
        for (int64_t p = c.first; p <= c.last; ++p) {
            const int64_t hi = p < c.nx ? p : c.nx;
            const int64_t lo = (c.nx <= p && c.nz < p) ? p - c.nz + 1 : 1;
            conv_segment_sum(p, lo, hi, c.nz, xd.data(), zd.data(), &plain[size_t(p - c.first)]);
        }
        for (int threads : {1, 4}) {
            SCOPED_TRACE(std::to_string(c.nz) + " by " + std::to_string(c.nx) + ", " +
                         std::to_string(threads) + " threads");
            mkl::mkl_set_num_threads(threads);
            const std::vector<double> blocked = conv(z, x, c.first, c.last);
            ASSERT_EQ(blocked.size(), plain.size());
            EXPECT_EQ(differing_bits(blocked, plain), 0);
        }
    }
    // Two columns with two columns go through the gathered scratches.
    std::vector<double> zd(2 * 3000), xd(2 * 500);
    for (double& v : zd) v = value(gen);
    for (double& v : xd) v = value(gen);
    ValueDescriptor z = view_matrix(3000, 2, zd), x = view_matrix(500, 2, xd);
    const std::vector<double> both = conv(z, x, 1, 3499);
    for (int64_t j = 0; j < 2; ++j) {
        std::vector<double> zc(3000), xc(500);
        for (int64_t i = 0; i < 3000; ++i) zc[size_t(i)] = zd[size_t(2 * i + j)];
        for (int64_t i = 0; i < 500; ++i) xc[size_t(i)] = xd[size_t(2 * i + j)];
        for (int64_t p = 1; p <= 3499; p += 7) {
            double want;
            const int64_t hi = p < 500 ? p : 500;
            const int64_t lo = (500 <= p && 3000 < p) ? p - 3000 + 1 : 1;
            conv_segment_sum(p, lo, hi, 3000, xc.data(), zc.data(), &want);
            EXPECT_EQ(std::memcmp(&both[size_t(2 * (p - 1) + j)], &want, 8), 0) << p;
        }
    }
    mkl::mkl_set_num_threads(threads_before);
}
