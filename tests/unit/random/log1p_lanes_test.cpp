// The inversions' log1p(-u) in lanes gives the bits of the C library's
// log1p for every argument: the numbers of the exponential, Weibull, Gumbel
// and Rayleigh variates of a seed depend on it. The uniforms of 32-bit words
// (all 2^32 of them agree; here a spread and the words around each branch of
// the reduction), doubles of every size in (0, 1), the ends and what lies
// outside, in place and in blocks of every length mod 4.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
