// The transposed-product kernels give identical bits by either memory order;
// moment_real keeps their order of additions up to 99 elements and hands
// larger operands to the BLAS; the row-update product and the row-major
// matrix-vector product.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "linalg.h"

namespace {

// Values of very different sizes, so that another order of additions shows.
std::vector<double> mixed(size_t n, unsigned seed) {
    // The seed is fixed, so equal arguments give equal values on every run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> v(n);
    // Exponents run from 0 to 16, about the number of digits a double holds. So 1e16 + 1 - 1e16
    // gives 0, while 1e16 - 1e16 + 1 gives 1, and a changed order shows in the bits.
    for (auto& e : v) e = u(rng) * std::pow(10.0, double(rng() % 17));
    return v;
}

// R = A'B by the stated order: from +0, products in ascending row order.
std::vector<double> reference_at_b(const std::vector<double>& A, const std::vector<double>& B,
                                   int64_t r, int64_t p, int64_t q) {
    std::vector<double> R(size_t(p * q));
    for (int64_t i = 0; i < p; ++i)
        for (int64_t j = 0; j < q; ++j) {
            double s = 0.0;
            for (int64_t t = 0; t < r; ++t) {
                // Storing the product in a volatile rounds it to a double before the addition.
                // Without this the compiler could fuse both into one operation with a single
                // rounding, and the last bits could differ.
                volatile double prod = A[t * p + i] * B[t * q + j];
                s = s + prod;
            }
            R[i * q + j] = s;
        }
    return R;
}

// The descriptor points into d without copying and is marked as not owning it, so the vector must
// outlive the view and keep its size.
ValueDescriptor view(int64_t r, int64_t c, std::vector<double>& d) {
    ValueDescriptor v{};
    v.type = MAT | tw::NOT_OWNED;
    v.rows = r;
    v.cols = c;
    v.count = uint64_t(r * c);
    v.data = d.data();
    return v;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    // Comparing bytes tells +0 from -0, which == on doubles would not.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 8) == 0;
}

} // namespace

TEST(AtBKernels, DotAndRankOneGiveTheSameBits) {
    for (int64_t r : {0, 1, 7, 40})
        for (auto [p, q] : {std::pair<int64_t, int64_t>{1, 1}, {3, 5}, {6, 2}}) {
            const auto A = mixed(size_t(r * p), unsigned(r + p)), B = mixed(size_t(r * q), 9u);
            // The outputs start at 7.0, so a kernel that skips an element or adds to what is there
            // gives a wrong result.
            std::vector<double> dot(size_t(p * q), 7.0), rank1(size_t(p * q), 7.0);
            matmul_at_b_dot(A.data(), B.data(), dot.data(), r, p, q);
            matmul_at_b_rank1(A.data(), B.data(), rank1.data(), r, p, q);
            EXPECT_TRUE(same_bits(dot, rank1)) << r << " rows";
            EXPECT_TRUE(same_bits(dot, reference_at_b(A, B, r, p, q))) << r << " rows";
            if (r == 0) {
                // With no rows each sum is empty and must still be written as +0. The sign is
                // checked apart because -0 == 0.0 is true.
                for (double x : dot) EXPECT_TRUE(x == 0.0 && !std::signbit(x));
            }
        }
}

TEST(AtBKernels, MomentRealOwnLoopTo99Elements) {
    // 33 x 3 = 99 elements: the own loop, exact; 25 x 4 = 100: the BLAS.
    for (auto [r, c] : {std::pair<int64_t, int64_t>{33, 3}, {25, 4}}) {
        auto x = mixed(size_t(r * c), unsigned(r));
        ValueDescriptor v = view(r, c, x);
        std::vector<double> out(size_t(c * c));
        moment_real(&v, out.data());
        // The moment matrix is x'x, so x stands on both sides and the result is c by c.
        const auto want = reference_at_b(x, x, r, c, c);
        if (r * c <= 99) {
            EXPECT_TRUE(same_bits(out, want));
        } else {
            // The BLAS may add in another order, so only closeness is asked for. The 1e-300 keeps
            // the bound above zero where the wanted value is 0.
            for (size_t i = 0; i < out.size(); ++i)
                EXPECT_NEAR(out[i], want[i], 1e-12 * std::fabs(want[i]) + 1e-300);
        }
    }
}

TEST(AtBKernels, RowUpdatesAndRowMajorMatrixVector) {
    const int64_t m = 4, k = 5, n = 3;
    auto A = mixed(size_t(m * k), 1), B = mixed(size_t(k * n), 2);
    std::vector<double> R(size_t(m * n), 9.0), want(size_t(m * n));
    matmul_row_updates(A.data(), B.data(), R.data(), m, k, n);
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < n; ++j) {
            // The reference here is the plain product AB, not A'B: each element starts at +0 and
            // adds its k products in ascending p, and the kernel must match that to the bit.
            double s = 0.0;
            for (int64_t p = 0; p < k; ++p) {
                volatile double prod = A[i * k + p] * B[p * n + j];
                s = s + prod;
            }
            want[i * n + j] = s;
        }
    EXPECT_TRUE(same_bits(R, want));

    // Read by rows, a is (1,2,3) and (4,5,6), which with x gives 1 - 3 = -2 and 4 - 6 = -2. Read
    // by columns it would give 1 - 5 = -4 and 2 - 6 = -4, so a mistaken memory order shows.
    const std::vector<double> a = {1, 2, 3, 4, 5, 6}, x = {1, 0, -1};
    std::vector<double> y(2, 9.0);
    EXPECT_EQ(matvec_rowmajor(a.data(), 2, 3, x.data(), y.data()), 0);
    EXPECT_EQ(y, (std::vector<double>{-2, -2}));
}
