// The inversions' log1p(-u) in lanes gives the bits of the C library's
// log1p for every argument: the numbers of the exponential, Weibull, Gumbel
// and Rayleigh variates of a seed depend on it. The uniforms of 32-bit words
// (all 2^32 of them agree; here a spread and the words around each branch of
// the reduction), doubles of every size in (0, 1), the ends and what lies
// outside, in place and in blocks of every length mod 4.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vsl/log1p_lanes.h"
#include "lane_bits.h"

namespace {

void expect_library_bits(const std::vector<double>& u) {
    test_bits::expect_library_bits(
        u, mkl::vsl::log1p_negated, [](double a) { return std::log1p(-a); }, "u");
}

double open_uniform(uint64_t w) {
    return (double(w) + 0.5) * 0x1p-32;
}

} // namespace

TEST(Log1pLanes, WordUniformsGiveTheLibraryBits) {
    std::vector<double> u;
    // The reduction's edges in u: 0.2929 (its start), 1 - 2^-j (the powers
    // of two of 1 - u), 1 - sqrt(2)/2^j (the halving), near 0 and near 1.
    std::vector<double> edges = {0.29289321881345254, 0x1p-29, 0x1p-20, 0.0, 1.0};
    for (int j = 1; j <= 31; ++j) {
        edges.push_back(1.0 - std::ldexp(1.0, -j));
        edges.push_back(1.0 - std::ldexp(M_SQRT2, -j));
    }
    for (const double e : edges) {
        const int64_t w0 = int64_t(e * 0x1p32);
        for (int64_t d = -2000; d <= 2000; ++d)
            if (w0 + d >= 0 && w0 + d < (int64_t(1) << 32)) u.push_back(open_uniform(uint64_t(w0 + d)));
    }
    for (uint64_t w = 31; w < (uint64_t(1) << 32); w += 7919 * 11) u.push_back(open_uniform(w));
    expect_library_bits(u);
}

TEST(Log1pLanes, AnyArgumentGivesTheLibraryBits) {
    std::mt19937_64 g(3);
    std::vector<double> u;
    for (int i = 0; i < 300000; ++i) {
        const uint64_t b = g();
        const double mantissa = 1.0 + double(b >> 12) * 0x1p-52;
        switch (i % 3) {
        case 0: // small, down to the subnormals
            u.push_back(std::ldexp(mantissa, -1 - int(b % 1074)));
            break;
        case 1: // near 1
            u.push_back(1.0 - std::ldexp(mantissa, -2 - int(b % 52)));
            break;
        default:
            u.push_back(double(b >> 11) * 0x1p-53);
        }
    }
    const double outside[] = {0.0, -0.0, 1.0, -1.0, 2.0, -1e300, 1e300, NAN, INFINITY, -INFINITY,
                              0x1p-1074, std::nextafter(1.0, 0.0), 0.5};
    u.insert(u.begin() + 5, std::begin(outside), std::end(outside));
    expect_library_bits(u);
    for (size_t n = 0; n < 11; ++n) expect_library_bits(std::vector<double>(u.begin(), u.begin() + n));
    // With AVX2 and FMA the lanes must match this system's library, or they
    // are switched off at their first use and the variates slow down.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        EXPECT_TRUE(mkl::vsl::log1p_negated_in_lanes());
    }
}

// The library decides its branches on high words: u at and around each
// bound with every kind of low word (2^-29 and 1 at the domain's ends,
// 0x3fd2bec4 where the reduction starts), and 1 - u whose high mantissa bits
// sit at the edges of the short path (0 and 1, 0xffffc to 0xfffff) or of
// the halving (0x6a09d, 0x6a09e) at several exponents, where 1 - u and
// hence the correction term may be inexact.
TEST(Log1pLanes, HighWordBoundsGiveTheLibraryBits) {
    auto of_bits = [](uint64_t b) { return std::bit_cast<double>(b); };
    std::mt19937_64 g(11);
    std::vector<double> u;
    const uint32_t highs[] = {0x3e1fffff, 0x3e200000, 0x3e200001, 0x3fd2bec3,
                              0x3fd2bec4, 0x3fd2bec5, 0x3fefffff, 0x3ff00000};
    const uint32_t lows[] = {0, 1, 2, 0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff};
    for (const uint32_t hi : highs) {
        for (const uint32_t lo : lows) u.push_back(of_bits(uint64_t(hi) << 32 | lo));
        for (int i = 0; i < 64; ++i) u.push_back(of_bits(uint64_t(hi) << 32 | uint32_t(g())));
    }
    const uint32_t mantissas[] = {0, 1, 2, 0x6a09c, 0x6a09d, 0x6a09e, 0xffffb, 0xffffc, 0xffffd,
                                  0xffffe, 0xfffff};
    for (const int exponent : {1022, 1021, 1000, 990}) // 1 - u in [1/2, 1) down to 2^-33
        for (const uint32_t m : mantissas) {
            for (const uint32_t lo : lows) {
                const double v = of_bits(uint64_t(exponent) << 52 | uint64_t(m) << 32 | lo);
                u.push_back(1.0 - v);
            }
            for (int i = 0; i < 16; ++i) {
                const uint64_t lo = uint32_t(g());
                u.push_back(1.0 - of_bits(uint64_t(exponent) << 52 | uint64_t(m) << 32 | lo));
            }
        }
    expect_library_bits(u);
}
