// The quasi-random sequences: against GSL's implementation of the same
// construction, the stratification of every coordinate, skip-ahead by
// moving the point index, and the end of the sequence.
#include <gtest/gtest.h>

#include <gsl/gsl_qrng.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mkl_vsl.h"

using namespace mkl;

namespace {

std::vector<uint32_t> draw(int brng, uint32_t dim, int64_t n, long long skip = 0) {
    VSLStreamStatePtr s = nullptr;
    EXPECT_EQ(vslNewStream(&s, brng, dim), 0);
    if (skip) {
        EXPECT_EQ(vslSkipAheadStream(s, skip), 0);
    }
    std::vector<uint32_t> w(static_cast<size_t>(n));
    EXPECT_EQ(viRngUniformBits32(0, s, int(n), w.data()), 0);
    vslDeleteStream(&s);
    return w;
}

} // namespace

TEST(VslQuasi, NiederreiterMatchesGslUpToItsTwelveDimensions) {
    for (unsigned dim = 1; dim <= 12; ++dim) {
        gsl_qrng* q = gsl_qrng_alloc(gsl_qrng_niederreiter_2, dim);
        const auto w = draw(VSL_BRNG_NIEDERR, dim, 2000 * dim);
        std::vector<double> x(dim);
        for (int i = 0; i < 2000; ++i) {
            gsl_qrng_get(q, x.data());
            for (unsigned d = 0; d < dim; ++d)
                ASSERT_NEAR(w[size_t(i) * dim + d] * 0x1p-32, x[d], 0x1p-31)
                    << "dim " << dim << " point " << i << " coordinate " << d;
        }
        gsl_qrng_free(q);
    }
}

TEST(VslQuasi, SobolMatchesGslInAllFortyDimensions) {
    // GSL leaves out the point 0 that the stream starts with.
    for (unsigned dim : {1u, 2u, 3u, 7u, 13u, 20u, 37u, 40u}) {
        gsl_qrng* q = gsl_qrng_alloc(gsl_qrng_sobol, dim);
        const auto w = draw(VSL_BRNG_SOBOL, dim, 3001 * int64_t(dim));
        std::vector<double> x(dim);
        for (int i = 1; i <= 3000; ++i) {
            gsl_qrng_get(q, x.data());
            for (unsigned d = 0; d < dim; ++d)
                ASSERT_EQ(w[size_t(i) * dim + d] * 0x1p-32, x[d])
                    << "dim " << dim << " point " << i << " coordinate " << d;
        }
        gsl_qrng_free(q);
    }
}

TEST(VslQuasi, SobolCoordinatesAreStratified) {
    // Every coordinate of the first 2^m points, and of the next 2^m, puts
    // one value in each interval [k 2^-m, (k+1) 2^-m).
    constexpr int m = 12;
    const auto w = draw(VSL_BRNG_SOBOL, 40, int64_t(40) << (m + 1));
    for (int block = 0; block < 2; ++block)
        for (uint32_t d = 0; d < 40; ++d) {
            std::vector<int> hits(1 << m, 0);
            for (int i = 0; i < (1 << m); ++i)
                ++hits[w[(size_t(block << m) + size_t(i)) * 40 + d] >> (32 - m)];
            for (int h : hits) ASSERT_EQ(h, 1) << "block " << block << " coordinate " << d;
        }
    VSLStreamStatePtr s = nullptr;
    for (uint32_t bad : {0u, 41u}) {
        EXPECT_NE(vslNewStream(&s, VSL_BRNG_SOBOL, bad), 0);
        EXPECT_EQ(s, nullptr);
    }
}

// The degree of the irreducible polynomial of coordinate d: there are 2, 1,
// 2, 3, 6, 9, 18, 30, 56, 99 and 186 irreducible polynomials of degrees 1 to
// 11 over GF(2).
int polynomial_degree(uint32_t d) {
    static const int counts[] = {2, 1, 2, 3, 6, 9, 18, 30, 56, 99, 186};
    for (int e = 1;; ++e) {
        if (d < uint32_t(counts[e - 1])) return e;
        d -= uint32_t(counts[e - 1]);
    }
}

TEST(VslQuasi, EveryCoordinateIsStratified) {
    // A coordinate of polynomial degree e is a (t, 1)-sequence with
    // t = e - 1: among the first 2^m points every interval
    // [k 2^(t-m), (k+1) 2^(t-m)) holds exactly 2^t of them.
    constexpr int m = 14;
    for (uint32_t dim : {1u, 2u, 40u, 137u, 318u}) {
        const auto w = draw(VSL_BRNG_NIEDERR, dim, int64_t(dim) << m);
        for (uint32_t d = 0; d < dim; ++d) {
            const int t = polynomial_degree(d) - 1;
            std::vector<int> hits(size_t(1) << (m - t), 0);
            for (int i = 0; i < (1 << m); ++i) ++hits[w[size_t(i) * dim + d] >> (32 - m + t)];
            for (int h : hits) ASSERT_EQ(h, 1 << t) << "dim " << dim << " coordinate " << d;
        }
    }
}

TEST(VslQuasi, SkipAheadMovesThePointIndex) {
    for (long long n : {0LL, 1LL, 5LL, 623LL, 1000007LL}) {
        const auto all = draw(VSL_BRNG_NIEDERR, 7, n + 50);
        const auto rest = draw(VSL_BRNG_NIEDERR, 7, 50, n);
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.end() - 50)) << n;
    }
    // A long jump lands on the same point as two jumps of half its length.
    VSLStreamStatePtr s = nullptr;
    ASSERT_EQ(vslNewStream(&s, VSL_BRNG_NIEDERR, 3), 0);
    ASSERT_EQ(vslSkipAheadStream(s, 1LL << 32), 0);
    ASSERT_EQ(vslSkipAheadStream(s, 1LL << 32), 0);
    std::vector<uint32_t> twice(30);
    ASSERT_EQ(viRngUniformBits32(0, s, 30, twice.data()), 0);
    vslDeleteStream(&s);
    EXPECT_EQ(draw(VSL_BRNG_NIEDERR, 3, 30, 1LL << 33), twice);
}

TEST(VslQuasi, TheSequenceEndsAfterItsLastPoint) {
    VSLStreamStatePtr s = nullptr;
    ASSERT_EQ(vslNewStream(&s, VSL_BRNG_NIEDERR, 2), 0);
    ASSERT_EQ(vslSkipAheadStream(s, ((1LL << 32) - 1) * 2), 0);
    uint32_t w[4];
    EXPECT_EQ(viRngUniformBits32(0, s, 2, w), 0);
    EXPECT_EQ(viRngUniformBits32(0, s, 1, w), VSL_RNG_ERROR_QRNG_PERIOD_ELAPSED);
    EXPECT_EQ(vslSkipAheadStream(s, 1), VSL_RNG_ERROR_QRNG_PERIOD_ELAPSED);
    vslDeleteStream(&s);
    for (uint32_t bad : {0u, 319u}) {
        EXPECT_NE(vslNewStream(&s, VSL_BRNG_NIEDERR, bad), 0);
        EXPECT_EQ(s, nullptr);
    }
}

TEST(VslQuasi, SavedSequencesContinueAndForgedOnesAreRefused) {
    VSLStreamStatePtr s = nullptr, t = nullptr;
    ASSERT_EQ(vslNewStream(&s, VSL_BRNG_NIEDERR, 5), 0);
    uint32_t w[7];
    viRngUniformBits32(0, s, 7, w);
    std::vector<char> bytes(size_t(vslGetStreamSize(s)));
    ASSERT_EQ(vslSaveStreamM(s, bytes.data()), 0);
    ASSERT_EQ(vslLoadStreamM(&t, bytes.data(), int64_t(bytes.size())), 0);
    uint32_t a[11], b[11];
    viRngUniformBits32(0, s, 11, a);
    viRngUniformBits32(0, t, 11, b);
    EXPECT_TRUE(std::equal(a, a + 11, b));
    vslDeleteStream(&t);
    // A dimension outside 1 .. 318, a coordinate past the dimension.
    for (auto [offset, value] : {std::pair{12, 0u}, {12, 319u}, {24, 5u}}) {
        auto forged = bytes;
        std::memcpy(forged.data() + offset, &value, 4);
        EXPECT_NE(vslLoadStreamM(&t, forged.data(), int64_t(forged.size())), 0) << offset;
        EXPECT_EQ(t, nullptr);
    }
    vslDeleteStream(&s);
}
