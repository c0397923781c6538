// The engine's transforms of many rows and of the columns of a matrix, in
// blocks spread over the worker threads: the columns of matrices of short
// and long columns and of column counts that leave a partial block, the
// rows of long batches in the real mode both ways, each against direct
// sums in long double at sampled bins.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fft_direct.h"
#include "numeric/fft_engine.h"

namespace {

using fft_test::Split;
using fft_test::direct_bin;
using fft_test::random_split;

std::vector<uint64_t> sampled(uint64_t n, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::vector<uint64_t> at = {0, n - 1, n / 2};
    for (int i = 0; i < 6; ++i) at.push_back(gen() % n);
    return at;
}

TEST(FftBlocks, ColumnsOfMatricesAgainstDirectSums) {
    // rows x cols: whole-column plans (480, 36, 2), columns past them (5000),
    // column counts of partial blocks (37, 41, 3).
    const uint64_t shapes[][2] = {{480, 720}, {36, 37}, {2, 41}, {5000, 40}, {4096, 3}, {105, 64}};
    for (const auto& shape : shapes) {
        const uint64_t rows = shape[0], cols = shape[1], block = rows * cols;
        for (int forward : {1, 0}) {
            const Split x = random_split(block, unsigned(rows * 7 + cols));
            Split y = x;
            ASSERT_EQ(fft_columns(y.data(), int64_t(rows), int64_t(cols), forward), 0);
            double worst = 0, largest = 0;
            for (uint64_t c : sampled(cols, unsigned(cols)))
                for (uint64_t k : sampled(rows, unsigned(rows + c))) {
                    long double re, im;
                    direct_bin(x.data() + c, x.data() + block + c, rows, cols, k, forward != 0, &re,
                               &im);
                    const uint64_t at = k * cols + c;
                    worst = std::fmax(
                        worst, double(std::fabs(re - y[at]) + std::fabs(im - y[block + at])));
                    largest = std::fmax(largest, double(std::fabs(re) + std::fabs(im)));
                }
            EXPECT_LT(worst, 1e-12 * largest) << rows << "x" << cols << " forward " << forward;
        }
    }
}

TEST(FftBlocks, RowsOfLongBatchesAgainstDirectSums) {
    // count x n: short rows in many blocks, rows past the whole-row plan.
    const uint64_t shapes[][2] = {{700, 720}, {33, 4096}, {9, 6000}, {300, 35}};
    for (const auto& shape : shapes) {
        const uint64_t count = shape[0], n = shape[1], words = count * n;
        for (int forward : {1, 0}) {
            const Split x = random_split(words, unsigned(count + n));
            Split y = x;
            ASSERT_EQ(fft_rows(y.data(), count, n, forward, 0), 0);
            double worst = 0, largest = 0;
            for (uint64_t r : sampled(count, unsigned(n)))
                for (uint64_t k : sampled(n, unsigned(r))) {
                    long double re, im;
                    direct_bin(x.data() + r * n, x.data() + words + r * n, n, 1, k, forward != 0,
                               &re, &im);
                    worst = std::fmax(worst, double(std::fabs(re - y[r * n + k]) +
                                                    std::fabs(im - y[words + r * n + k])));
                    largest = std::fmax(largest, double(std::fabs(re) + std::fabs(im)));
                }
            EXPECT_LT(worst, 1e-12 * largest) << count << "x" << n << " forward " << forward;
        }
    }
}

TEST(FftBlocks, RealModeOfLongBatchesBothWays) {
    // count rows of 2n real samples: n within the whole-row plan and past it.
    const uint64_t shapes[][2] = {{600, 360}, {40, 2048}, {6, 5000}};
    for (const auto& shape : shapes) {
        const uint64_t count = shape[0], n = shape[1], N = 2 * n, stride = n + 1;
        const Split samples = random_split(count * N, unsigned(count * 3 + n));
        Split packed(2 * count * stride, 0.0);
        for (uint64_t r = 0; r < count; ++r)
            for (uint64_t j = 0; j < n; ++j) {
                packed[r * stride + j] = samples[r * N + 2 * j];
                packed[count * stride + r * stride + j] = samples[r * N + 2 * j + 1];
            }
        Split y = packed;
        ASSERT_EQ(fft_rows(y.data(), count, n, 1, 1), 0);
        const Split zeros(N, 0.0);
        double worst = 0, largest = 0;
        for (uint64_t r : sampled(count, unsigned(n)))
            for (uint64_t k : sampled(n + 1, unsigned(r))) {
                long double re, im;
                direct_bin(samples.data() + r * N, zeros.data(), N, 1, k, true, &re, &im);
                worst =
                    std::fmax(worst, double(std::fabs(re - y[r * stride + k]) +
                                            std::fabs(im - y[count * stride + r * stride + k])));
                largest = std::fmax(largest, double(std::fabs(re) + std::fabs(im)));
            }
        EXPECT_LT(worst, 1e-12 * largest) << count << "x" << N;
        // The inverse gives the samples back (the forward carried 1/N).
        ASSERT_EQ(fft_rows(y.data(), count, n, 0, 1), 0);
        double back = 0;
        for (uint64_t r = 0; r < count; ++r)
            for (uint64_t j = 0; j < n; ++j)
                back = std::fmax(back, std::fabs(y[r * stride + j] - packed[r * stride + j]) +
                                           std::fabs(y[count * stride + r * stride + j] -
                                                     packed[count * stride + r * stride + j]));
        EXPECT_LT(back, 1e-13) << count << "x" << N;
    }
}

} // namespace
