// The convolution kernel on single columns, a position range, the end
// positions, and a multi-column operand paired with one column.
#include <gtest/gtest.h>

#include <vector>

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
