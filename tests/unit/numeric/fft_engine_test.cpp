// The prime factor FFT engine against direct sums in long double: whole
// spectra for short lengths of every module mix, sampled bins for long
// ones, the round trip, and the real mode against the complex transform.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "numeric/fft_engine.h"

namespace {

using Split = std::vector<double>; // real parts, then imaginary parts

// Row r's element j sits at r * n + j, its imaginary part count * n doubles later: with count 3
// and n 4, element 1 of row 2 is at 9 and 21. The generator is seeded by the caller, so a failing
// case repeats with the same data.
Split random_rows(uint64_t count, uint64_t n, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Split x(2 * count * n);
    for (double& v : x) v = u(gen);
    return x;
}

// X(k) of row r by direct summation, with the engine's sign and scale.
void direct_bin(const Split& x, uint64_t count, uint64_t n, uint64_t r, uint64_t k, bool forward,
                long double* re, long double* im) {
    const long double pi2 = 6.283185307179586476925286766559L, sign = forward ? -1.0L : 1.0L;
    long double sr = 0, si = 0;
    // Quadratic work over a whole spectrum, which is why the long lengths below are only sampled.
    for (uint64_t j = 0; j < n; ++j) {
        // Reducing j * k modulo n in integers is exact and keeps the angle within one turn, where
        // cosine and sine lose no accuracy to a huge argument. The product fits easily: for n =
        // 2^20 it stays below 2^40.
        const long double a = sign * pi2 * (long double)((j * k) % n) / (long double)n;
        const long double c = std::cos(a), s = std::sin(a);
        const long double xr = x[r * n + j], xi = x[count * n + r * n + j];
        sr += xr * c - xi * s;
        si += xr * s + xi * c;
    }
    // Only the forward direction carries 1/n, so forward followed by inverse returns the input
    // with no further scaling.
    if (forward) {
        sr /= n;
        si /= n;
    }
    *re = sr;
    *im = si;
}

// The sum of both parts' absolute errors is never less than the modulus of the complex error. x
// must be the input as it was before the transform, y the output of the same count and n.
double bin_error(const Split& x, const Split& y, uint64_t count, uint64_t n, uint64_t r, uint64_t k,
                 bool forward) {
    long double re, im;
    direct_bin(x, count, n, r, k, forward, &re, &im);
    return double(std::fabs(re - y[r * n + k]) + std::fabs(im - y[count * n + r * n + k]));
}

TEST(FftEngine, EveryBinOfShortLengths) {
    for (uint64_t n : {1,   2, 4,  8,  16, 32, 3,  9,  27, 81, 5,   25,  125, 7,   14, 35,
                       630, 6, 10, 12, 15, 20, 21, 30, 42, 60, 105, 210, 240, 360, 420}) {
        for (int forward : {1, 0}) {
            // A batch of one-element rows is one sequence: n = 1 runs alone.
            const uint64_t count = n == 1 ? 1 : 3;
            const Split x = random_rows(count, n, unsigned(n));
            // The engine works in place, so the input is kept in x for the direct sums.
            Split y = x;
            ASSERT_EQ(fft_rows(y.data(), count, n, forward, 0), 0);
            double worst = 0;
            for (uint64_t r = 0; r < count; ++r)
                for (uint64_t k = 0; k < n; ++k)
                    worst = std::max(worst, bin_error(x, y, count, n, r, k, forward));
            // Inverse bins are unscaled sums of n terms, so their rounding error may grow with n.
            // The + 2 in the logarithm keeps the limit above zero at n = 1, where log2(1) would
            // make even an exact result fail.
            const double scale = forward ? 1.0 : double(n);
            EXPECT_LT(worst, 1e-14 * scale * std::log2(double(n) + 2)) << "n = " << n;
        }
    }
}

TEST(FftEngine, SampledBinsOfLongLengths) {
    std::mt19937_64 gen(7);
    for (uint64_t n : {uint64_t(1) << 20, uint64_t(212625), uint64_t(3 * 3 * 3 * 5 * 5 * 7 * 64),
                       uint64_t(59049), uint64_t(78125), uint64_t(1) << 17}) {
        const Split x = random_rows(1, n, 11);
        Split y = x;
        ASSERT_EQ(fft_rows(y.data(), 1, n, 1, 0), 0);
        double worst = 0;
        for (int t = 0; t < 6; ++t) {
            // Bin 0, the mean of the sequence, is tested for each length; the other five come from
            // one generator shared by the lengths, so reordering the list changes which bins are
            // drawn.
            const uint64_t k = t == 0 ? 0 : gen() % n;
            worst = std::max(worst, bin_error(x, y, 1, n, 0, k, true));
        }
        EXPECT_LT(worst, 1e-15) << "n = " << n;
        // Runs on the forward result still in y.
        ASSERT_EQ(fft_rows(y.data(), 1, n, 0, 0), 0);
        double back = 0;
        for (uint64_t i = 0; i < 2 * n; ++i) back = std::max(back, std::fabs(y[i] - x[i]));
        EXPECT_LT(back, 1e-13) << "n = " << n;
    }
}

// Long transforms keep their work buffer from call to call: what an earlier
// transform of another length left in it plays no part.
TEST(FftEngine, LongTransformsAgainAfterOthers) {
    const uint64_t n = uint64_t(1) << 17;
    const Split x = random_rows(1, n, 5);
    Split first = x, again = x;
    ASSERT_EQ(fft_rows(first.data(), 1, n, 1, 0), 0);
    Split other = random_rows(1, uint64_t(1) << 19, 6);
    // Four times longer and in the other direction, so it overwrites more than the transform of
    // length n uses.
    ASSERT_EQ(fft_rows(other.data(), 1, uint64_t(1) << 19, 0, 0), 0);
    ASSERT_EQ(fft_rows(again.data(), 1, n, 1, 0), 0);
    // Exact equality on purpose: a tolerance could hide a small influence of leftover data.
    EXPECT_EQ(first, again);
}

// Five rows of one element and one row of five have the same layout, five real parts then five
// imaginary, so one input serves both calls.
TEST(FftEngine, BatchOfOneElementRowsIsOneSequence) {
    const Split x = random_rows(5, 1, 3);
    Split as_column = x, as_row = x;
    ASSERT_EQ(fft_rows(as_column.data(), 5, 1, 1, 0), 0);
    ASSERT_EQ(fft_rows(as_row.data(), 1, 5, 1, 0), 0);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(as_column[i], as_row[i]);
}

TEST(FftEngine, ConstantSequence) {
    const uint64_t n = 630;
    Split y(2 * n, 0.0);
    for (uint64_t i = 0; i < n; ++i) y[i] = 2.5;
    ASSERT_EQ(fft_rows(y.data(), 1, n, 1, 0), 0);
    EXPECT_NEAR(y[0], 2.5, 1e-15);
    // Running to 2n also covers the imaginary part of bin 0, at y[630].
    for (uint64_t i = 1; i < 2 * n; ++i) EXPECT_NEAR(y[i], 0.0, 1e-15) << i;
}

// Real mode, row stride n + 1: forward equals the complex transform of the
// 2n real samples (bins 0 .. n), and the inverse of the forward brings the
// samples back.
TEST(FftEngine, RealModeMatchesComplexTransform) {
    for (uint64_t n : {1, 2, 3, 4, 5, 6, 7, 10, 12, 50, 64, 105, 1024}) {
        const uint64_t count = 2, N = 2 * n, stride = n + 1;
        const Split samples = random_rows(count, N, unsigned(n) + 100);
        Split packed(2 * count * stride, 0.0);
        for (uint64_t r = 0; r < count; ++r)
            for (uint64_t j = 0; j < n; ++j) {
                // Even samples go to the real part, odd ones to the imaginary: for n = 3, samples
                // 0 2 4 and 1 3 5. Slot n of each row stays zero on input; it is there because n +
                // 1 bins come out.
                packed[r * stride + j] = samples[r * N + 2 * j];
                packed[count * stride + r * stride + j] = samples[r * N + 2 * j + 1];
            }
        Split spectrum = packed;
        ASSERT_EQ(fft_rows(spectrum.data(), count, n, 1, 1), 0);
        Split full(2 * count * N, 0.0);
        // The imaginary half of full stays zero, making this the complex transform of a real
        // sequence.
        for (uint64_t i = 0; i < count * N; ++i) full[i] = samples[i];
        ASSERT_EQ(fft_rows(full.data(), count, N, 1, 0), 0);
        for (uint64_t r = 0; r < count; ++r)
            for (uint64_t k = 0; k <= n; ++k) {
                // Bins past n would be conjugates of those below it, since the samples are real,
                // so 0 .. n hold the whole spectrum.
                EXPECT_NEAR(spectrum[r * stride + k], full[r * N + k], 1e-15) << n << " " << k;
                EXPECT_NEAR(spectrum[count * stride + r * stride + k], full[count * N + r * N + k],
                            1e-15)
                    << n << " " << k;
            }
        ASSERT_EQ(fft_rows(spectrum.data(), count, n, 0, 1), 0);
        for (uint64_t r = 0; r < count; ++r)
            for (uint64_t j = 0; j < n; ++j) {
                // Only slots 0 .. n - 1 carry samples; slot n is not compared after the inverse.
                EXPECT_NEAR(spectrum[r * stride + j], packed[r * stride + j], 1e-13);
                EXPECT_NEAR(spectrum[count * stride + r * stride + j],
                            packed[count * stride + r * stride + j], 1e-13);
            }
    }
}

TEST(FftEngine, PaddedLengths) {
    // With flag 1, 49 and 98 move on to 50 and 100 while 14 and 105 are accepted: a single factor
    // 7 is allowed, its square is not.
    const uint64_t smooth[][2] = {{1, 1},       {6, 6},       {10, 10},        {11, 12},
                                  {13, 14},     {17, 18},     {31, 32},        {49, 50},
                                  {97, 100},    {98, 100},    {101, 105},      {1000, 1000},
                                  {1001, 1008}, {1025, 1050}, {212625, 212625}};
    for (const auto& c : smooth) EXPECT_EQ(fft_padded_length(c[0], 1), c[1]) << c[0];
    // With flag 0 the result is the next power of two, and a length that already is one stays, as
    // 1024 does.
    const uint64_t pow2[][2] = {{1, 1}, {6, 8}, {11, 16}, {97, 128}, {1000, 1024}, {1024, 1024}};
    for (const auto& c : pow2) EXPECT_EQ(fft_padded_length(c[0], 0), c[1]) << c[0];
}

} // namespace
