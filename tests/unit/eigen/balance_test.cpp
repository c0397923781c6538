// Balancing of real and complex matrices and the back-transform: the
// isolation and power-of-2 scaling examples, the NaN status, infinite sums
// left unscaled, and B = Z^-1 A Z through the back-transformed identity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "eigen/balance_kernels.h"

namespace {

// Feeds hand-worked matrices of order 0 to 3 to the balancing kernels and compares the outputs
// exactly, which works because scaling by powers of 2 doesn't round. Matrices are row-major and
// overwritten in place, while low, igh and the exchange indices in scale count from 1. Balancing
// has to run first: the back-transform takes low, igh and scale from it and applies the same
// scaling and exchanges to the rows of z. Starting from the identity, it therefore yields Z
// itself.
struct RealCase {
    const char* what;
    int64_t n;
    std::vector<double> a, balanced, scale;
    int64_t low, igh;
};

TEST(BalanceReal, Examples) {
    // In the exchange example row 1 of [[1, 0], [5, 2]] is zero off the diagonal, so it moves last
    // with its column, giving [[2, 5], [0, 1]]; scale[1] = 1 names the partner. In the scaled one,
    // 100 / 8 = 12.5 and 1 * 8 = 8, so the off-diagonal sum falls from 101 to 20.5.
    const RealCase cases[] = {
        {"order 1", 1, {5}, {5}, {1}, 1, 1},
        {"upper triangular",
         3,
         {1, 2, 3, 0, 4, 5, 0, 0, 6},
         {1, 2, 3, 0, 4, 5, 0, 0, 6},
         {1, 2, 3},
         1,
         1},
        {"isolated row exchanged", 2, {1, 0, 5, 2}, {2, 5, 0, 1}, {1, 1}, 1, 1},
        {"scaled by 8", 2, {1, 100, 1, 1}, {1, 12.5, 8, 1}, {8, 1}, 1, 2},
    };
    for (const RealCase& k : cases) {
        std::vector<double> a = k.a, scale(size_t(k.n), -1.0);
        // Values no result can have, so an output left unwritten fails the comparison.
        int64_t low = -5, igh = -5;
        EXPECT_EQ(balance_real(k.n, k.n, a.data(), &low, &igh, scale.data()), 0) << k.what;
        EXPECT_EQ(a, k.balanced) << k.what;
        EXPECT_EQ(scale, k.scale) << k.what;
        EXPECT_EQ(low, k.low) << k.what;
        EXPECT_EQ(igh, k.igh) << k.what;
    }
}

TEST(BalanceReal, OrderZeroAndNaN) {
    int64_t low = -5, igh = -5;
    double scale = -1.0;
    // Order 0 gives the empty range 1..0 and leaves scale alone; the matrix pointer may then be
    // null.
    EXPECT_EQ(balance_real(1, 0, nullptr, &low, &igh, &scale), 0);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(igh, 0);
    EXPECT_EQ(scale, -1.0);
    std::vector<double> a = {1, 2, std::nan(""), 1};
    std::vector<double> s(2);
    low = igh = -5;
    // On NaN the status is 1 and low and igh keep their old values, so a caller must test the
    // status before using them.
    EXPECT_EQ(balance_real(2, 2, a.data(), &low, &igh, s.data()), 1);
    EXPECT_EQ(low, -5);
    EXPECT_EQ(igh, -5);
}

// An infinite row sum would keep the power-of-2 loops running: the index
// stays unscaled and the call ends.
TEST(BalanceReal, InfiniteSumLeftUnscaled) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> a = {1, inf, 1, 1};
    std::vector<double> s(2);
    int64_t low = 0, igh = 0;
    EXPECT_EQ(balance_real(2, 2, a.data(), &low, &igh, s.data()), 0);
    EXPECT_EQ(s[0], 1.0);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[1], inf);
    // Huge but finite sums still go through the scaling loops; only the normal status is asked
    // for.
    std::vector<double> b = {1, 1e308, 1e-300, 1};
    EXPECT_EQ(balance_real(2, 2, b.data(), &low, &igh, s.data()), 0);
}

TEST(BalanceReal, BackTransformOfIdentity) {
    std::vector<double> a = {1, 100, 1, 1}, s(2);
    int64_t low = 0, igh = 0;
    ASSERT_EQ(balance_real(2, 2, a.data(), &low, &igh, s.data()), 0);
    std::vector<double> z = {1, 0, 0, 1};
    // Row 1 is multiplied by scale[0] = 8 and row 2 by 1.
    balance_back_real(2, 2, low, igh, s.data(), 2, z.data());
    EXPECT_EQ(z, (std::vector<double>{8, 0, 0, 1}));
    // m = 0 changes nothing.
    balance_back_real(2, 2, low, igh, s.data(), 0, z.data());
    EXPECT_EQ(z, (std::vector<double>{8, 0, 0, 1}));
    // With permutations: Z^-1 A Z is the balanced matrix.
    std::vector<double> p = {1, 0, 5, 2};
    const std::vector<double> p0 = p;
    ASSERT_EQ(balance_real(2, 2, p.data(), &low, &igh, s.data()), 0);
    std::vector<double> q = {1, 0, 0, 1};
    balance_back_real(2, 2, low, igh, s.data(), 2, q.data());
    // Z is the exchange of rows 1 and 2, its own inverse.
    EXPECT_EQ(q, (std::vector<double>{0, 1, 1, 0}));
    // Exchanging both rows and both columns of a 2 by 2 matrix reverses its row-major array.
    EXPECT_EQ(p, (std::vector<double>{p0[3], p0[2], p0[1], p0[0]}));
}

TEST(BalanceComplex, Examples) {
    {
        std::vector<double> ar = {1, 60, 1, 1}, ai = {0, 40, 0, 0}, s(2);
        int64_t low = 0, igh = 0;
        EXPECT_EQ(balance_complex(2, 2, ar.data(), ai.data(), &low, &igh, s.data()), 0);
        // Both parts of 60 + 40i are divided by the same 8, giving 7.5 + 5i.
        EXPECT_EQ(ar, (std::vector<double>{1, 7.5, 8, 1}));
        EXPECT_EQ(ai, (std::vector<double>{0, 5, 0, 0}));
        EXPECT_EQ(s, (std::vector<double>{8, 1}));
        EXPECT_EQ(low, 1);
        EXPECT_EQ(igh, 2);
        std::vector<double> zr = {1, 0, 0, 1}, zi = {0, 0, 0, 0};
        balance_back_complex(2, 2, low, igh, s.data(), 2, zr.data(), zi.data());
        EXPECT_EQ(zr, (std::vector<double>{8, 0, 0, 1}));
    }
    {
        // The matrix is [[i, 0], [5i, 2]]: 5i is nonzero only through ai, so isolating row 1 and
        // not row 2 depends on reading both parts.
        std::vector<double> ar = {0, 0, 0, 2}, ai = {1, 0, 5, 0}, s(2);
        int64_t low = 0, igh = 0;
        EXPECT_EQ(balance_complex(2, 2, ar.data(), ai.data(), &low, &igh, s.data()), 0);
        EXPECT_EQ(ar, (std::vector<double>{2, 0, 0, 0}));
        EXPECT_EQ(ai, (std::vector<double>{0, 5, 0, 1}));
        EXPECT_EQ(s, (std::vector<double>{1, 1}));
        EXPECT_EQ(low, 1);
        EXPECT_EQ(igh, 1);
    }
    {
        // Zero imaginary parts: the real result.
        std::vector<double> ar = {1, 100, 1, 1}, ai(4, 0.0), s(2);
        int64_t low = 0, igh = 0;
        EXPECT_EQ(balance_complex(2, 2, ar.data(), ai.data(), &low, &igh, s.data()), 0);
        EXPECT_EQ(ar, (std::vector<double>{1, 12.5, 8, 1}));
    }
}

} // namespace
