// The engine's butterflies over vector lanes: the AVX2 road and the SSE2
// road give the same bits for rows, batches, columns and the real mode of
// every road's lengths; batches whose row count leaves lanes over, and the
// two-module road of rows and columns of three and four prime factors,
// against direct sums in long double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "fft_direct.h"
#include "numeric/fft_engine.h"
#include "numeric/fft_kernels.h"

namespace {

using fft_test::Split;
using fft_test::direct_bin;
using fft_test::random_split;

// Restores the road the engine chose when a test ends.
struct Road {
    int before = fft_kernels::avx2_butterflies(-1);
    ~Road() { fft_kernels::avx2_butterflies(before); }
};

struct Shape {
    uint64_t count, n;
    int real;
};

TEST(FftLanes, Avx2AndSse2GiveTheSameBits) {
    Road road;
    if (!fft_kernels::avx2_butterflies(1)) GTEST_SKIP() << "no AVX2 on this processor";
    // Lengths 1 .. 16, one prime's power (short and past a block), mixed
    // lengths of one plan and of two modules, batches of odd counts, the
    // real mode of each kind.
    std::vector<Shape> shapes;
    for (uint64_t n = 1; n <= 16; ++n) shapes.push_back({3, n, 0});
    for (uint64_t n : {27u, 243u, 19683u, 3125u, 15625u, 16384u, 7u, 720u, 4095u, 6300u, 212625u})
        shapes.push_back({1, n, 0});
    for (uint64_t n : {20u, 63u, 6000u}) shapes.push_back({5, n, 0});
    for (uint64_t n : {8u, 151200u, 1u << 19, 6300u}) shapes.push_back({1, n, 1});
    shapes.push_back({7, 45, 1});
    for (const Shape& sh : shapes) {
        for (int forward : {1, 0}) {
            const uint64_t stride = sh.real ? sh.n + 1 : sh.n;
            const Split x = random_split(sh.count * stride, unsigned(sh.n * 3 + sh.count));
            Split a = x, b = x;
            fft_kernels::avx2_butterflies(1);
            ASSERT_EQ(fft_rows(a.data(), sh.count, sh.n, forward, sh.real), 0);
            fft_kernels::avx2_butterflies(0);
            ASSERT_EQ(fft_rows(b.data(), sh.count, sh.n, forward, sh.real), 0);
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0)
                << sh.count << " x " << sh.n << " real " << sh.real << " forward " << forward;
        }
    }
    for (const auto& rc : {std::pair<int64_t, int64_t>{480, 720}, {6300, 5}, {37, 19}}) {
        const uint64_t block = uint64_t(rc.first * rc.second);
        const Split x = random_split(block, unsigned(block));
        Split a = x, b = x;
        fft_kernels::avx2_butterflies(1);
        ASSERT_EQ(fft_columns(a.data(), rc.first, rc.second, 1), 0);
        fft_kernels::avx2_butterflies(0);
        ASSERT_EQ(fft_columns(b.data(), rc.first, rc.second, 1), 0);
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0)
            << rc.first << " x " << rc.second;
    }
}

TEST(FftLanes, BatchesWithLanesLeftOverAgainstDirectSums) {
    Road road;
    for (int avx2 : {1, 0}) {
        fft_kernels::avx2_butterflies(avx2);
        for (uint64_t count = 1; count <= 7; ++count)
            for (uint64_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 14u, 15u, 16u, 20u,
                               45u, 63u, 100u}) {
                // A batch of one-element rows is one sequence of count
                // elements (the column of a matrix): n = 1 runs alone.
                if (n == 1 && count > 1) continue;
                const Split x = random_split(count * n, unsigned(count * 100 + n));
                Split y = x;
                ASSERT_EQ(fft_rows(y.data(), count, n, 1, 0), 0);
                double worst = 0;
                for (uint64_t r = 0; r < count; ++r)
                    for (uint64_t k = 0; k < n; ++k) {
                        long double re, im;
                        direct_bin(x.data() + r * n, x.data() + count * n + r * n, n, 1, k, true,
                                   &re, &im);
                        worst = std::fmax(worst, double(std::fabs(re - y[r * n + k]) +
                                                        std::fabs(im - y[count * n + r * n + k])));
                    }
                EXPECT_LT(worst, 1e-14 * std::log2(double(n) + 2))
                    << count << " x " << n << " avx2 " << avx2;
            }
    }
}

TEST(FftLanes, TwoModuleRowsAndColumnsAgainstDirectSums) {
    // 6300 = 4 9 25 7, 4725 = 27 25 7, 7560 = 8 27 5 7: lengths past one
    // plan of three and four prime factors, as rows of a batch and as
    // columns.
    std::mt19937_64 gen(146);
    for (uint64_t n : {6300u, 4725u, 7560u}) {
        const uint64_t count = 3;
        const Split x = random_split(count * n, unsigned(n));
        Split y = x;
        ASSERT_EQ(fft_rows(y.data(), count, n, 1, 0), 0);
        double worst = 0;
        for (int t = 0; t < 12; ++t) {
            const uint64_t r = gen() % count, k = t == 0 ? 0 : gen() % n;
            long double re, im;
            direct_bin(x.data() + r * n, x.data() + count * n + r * n, n, 1, k, true, &re, &im);
            worst = std::fmax(worst, double(std::fabs(re - y[r * n + k]) +
                                            std::fabs(im - y[count * n + r * n + k])));
        }
        EXPECT_LT(worst, 1e-14) << "rows of " << n;
    }
    const int64_t rows = 6300, cols = 5;
    const uint64_t block = uint64_t(rows * cols);
    const Split x = random_split(block, 5);
    Split y = x;
    ASSERT_EQ(fft_columns(y.data(), rows, cols, 0), 0);
    double worst = 0;
    for (int t = 0; t < 12; ++t) {
        const uint64_t c = gen() % cols, k = t == 0 ? 0 : gen() % rows;
        long double re, im;
        direct_bin(x.data() + c, x.data() + block + c, rows, cols, k, false, &re, &im);
        const uint64_t at = k * cols + c;
        worst = std::fmax(worst, double(std::fabs(re - y[at]) + std::fabs(im - y[block + at])));
    }
    EXPECT_LT(worst, 1e-14 * rows) << "columns of " << rows;
}

TEST(FftLanes, BatchOfVeryLongRowsAgainstDirectSums) {
    // Two rows of 2^18 and of 3^11 points: one module per row, whose work
    // block is too large to be kept by the thread and is taken per call.
    std::mt19937_64 gen(18);
    for (uint64_t n : {uint64_t(1) << 18, uint64_t(177147)}) {
        const uint64_t count = 2;
        const Split x = random_split(count * n, unsigned(n));
        for (int forward : {1, 0}) {
            Split y = x;
            ASSERT_EQ(fft_rows(y.data(), count, n, forward, 0), 0);
            double worst = 0;
            for (int t = 0; t < 6; ++t) {
                const uint64_t r = uint64_t(t) % count, k = t < 2 ? 0 : gen() % n;
                long double re, im;
                direct_bin(x.data() + r * n, x.data() + count * n + r * n, n, 1, k, forward != 0,
                           &re, &im);
                worst = std::fmax(worst, double(std::fabs(re - y[r * n + k]) +
                                                std::fabs(im - y[count * n + r * n + k])));
            }
            EXPECT_LT(worst, forward ? 1e-14 : 1e-14 * double(n)) << n << " forward " << forward;
        }
    }
}

} // namespace
