// The split complex level-1 kernels: the norm without overflow or underflow,
// the rotations, and the transposing split of interleaved pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eigen/split_kernels.h"

namespace {

TEST(Dznrm2Split, ScaledSums) {
    struct Case {
        double re, im, norm;
    };
    const Case cases[] = {
        {3.0, 4.0, 5.0},
        {1e200, 1e200, 1e200 * std::sqrt(2.0)},
        {1e-200, 0.0, 1e-200},
        {0.0, 0.0, 0.0},
    };
    for (const Case& k : cases) {
        const double x[2] = {k.re, k.im};
        EXPECT_NEAR(dznrm2_split(1, x, 1, 1), k.norm, 1e-15 * k.norm) << k.re << " " << k.im;
    }
    // Three elements with a stride of 2 inside a 3 x 2 split block: the first
    // column of real parts and imaginary parts 6 further.
    const double m[12] = {1, 9, 2, 9, 2, 9, 0, 9, 4, 9, 0, 9};
    EXPECT_DOUBLE_EQ(dznrm2_split(3, m, 2, 6), 5.0);
    // Small values first, then a middle one, then one beyond the limit.
    const double mixed[4] = {1e-150, 3.0, 4.0, 1e154};
    EXPECT_NEAR(dznrm2_split(2, mixed, 1, 2), 1e154, 1e139);
    EXPECT_EQ(dznrm2_split(0, mixed, 1, 2), 0.0);
}

TEST(ZdrotSplit, ExchangeAndNegate) {
    std::vector<double> x = {1, 2, 10, 20}, y = {3, 4, 30, 40};
    zdrot_split(2, x.data(), 1, 2, y.data(), 1, 2, 0.0, 1.0);
    EXPECT_EQ(x, (std::vector<double>{3, 4, 30, 40}));
    EXPECT_EQ(y, (std::vector<double>{-1, -2, -10, -20}));
}

TEST(DrotReal, NegativeIncrementStartsAtTheFarEnd) {
    std::vector<double> x = {1, 2, 3}, y = {4, 5, 6};
    drot_real(3, x.data(), 1, y.data(), -1, 0.0, 1.0);
    // y is walked from its last element: x(k) pairs with y(2 - k).
    EXPECT_EQ(x, (std::vector<double>{6, 5, 4}));
    EXPECT_EQ(y, (std::vector<double>{-3, -2, -1}));
    const double c = 0.6, s = 0.8;
    std::vector<double> a = {1}, b = {2};
    drot_real(1, a.data(), 1, b.data(), 1, c, s);
    EXPECT_DOUBLE_EQ(a[0], c * 1 + s * 2);
    EXPECT_DOUBLE_EQ(b[0], c * 2 - s * 1);
}

TEST(ComplexInterleavedToSplitPair, TransposesRowsOfPairs) {
    // Pairs p0 .. p5 of a 2 x 3 matrix, p_k = (k, 10 k).
    std::vector<double> src;
    for (int k = 0; k < 6; ++k) {
        src.push_back(k);
        src.push_back(10 * k);
    }
    std::vector<double> re(6, -1), im(6, -1);
    complex_interleaved_to_split_pair('T', re.data(), im.data(), src.data(), 2, 3);
    EXPECT_EQ(re, (std::vector<double>{0, 3, 1, 4, 2, 5}));
    EXPECT_EQ(im, (std::vector<double>{0, 30, 10, 40, 20, 50}));
}

} // namespace
