// log in lanes gives the bits of the C library's log for every argument:
// the inverse normal's tails, and so the gamma, chi-square, negative
// binomial and beta numbers of a seed, depend on it. The tails' arguments
// (2p and 2 - 2p of the open uniforms of words), every subinterval of the
// reduction at exponents across the range, the ends of the library's
// near-1 window, doubles of every size, what lies outside the lanes' range,
// in place and in blocks of every length mod 4.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vsl/log_lanes.h"
#include "lane_bits.h"

namespace {

using test_bits::bits_of;

void expect_library_bits(const std::vector<double>& x) {
    test_bits::expect_library_bits(
        x, mkl::vsl::log_of, [](double a) { return std::log(a); }, "x");
}

} // namespace

TEST(LogLanes, TailArgumentsOfWordUniformsGiveTheLibraryBits) {
    std::vector<double> x;
    for (uint64_t w = 977; w < (uint64_t(1) << 32); w += 7919) {
        const double u = (double(w) + 0.5) * 0x1p-32;
        x.push_back(u);
        x.push_back(u < 0.5 ? 2 * u : 2 - 2 * u);
    }
    // The smallest words, whose uniforms reach the far tail.
    for (uint64_t w = 0; w < 4096; ++w) x.push_back((double(w) + 0.5) * 0x1p-32);
    expect_library_bits(x);
}

TEST(LogLanes, EverySubintervalTheNearOneWindowAndEveryArgumentGiveTheLibraryBits) {
    std::vector<double> x;
    std::mt19937_64 g(3);
    // Each of the 128 subintervals of z in [0x1.6p-1, 0x1.6p0), its ends and
    // random points inside, at exponents across the normal range.
    for (int e = -1022; e <= 1023; e += 31)
        for (int i = 0; i < 128; ++i) {
            const uint64_t start = 0x3fe6000000000000ull + (uint64_t(i) << 45);
            for (uint64_t off :
                 {uint64_t(0), uint64_t(1), (uint64_t(1) << 45) - 1, g() >> 19, g() >> 19}) {
                double z;
                const uint64_t b = start + off;
                std::memcpy(&z, &b, 8);
                x.push_back(std::ldexp(z, e));
            }
        }
    const auto around = [&](double centre) {
        double v = centre;
        for (int j = 0; j < 16; ++j) v = std::nextafter(v, 0.0);
        for (int j = 0; j < 32; ++j, v = std::nextafter(v, INFINITY)) x.push_back(v);
    };
    for (double e : {1.0 - 0x1p-4, 1.0 + 0x1.09p-4, 1.0, 0x1p-1022, 0.5, 0x1.6p-1, 0x1.6p0})
        around(e);
    // Doubles of every size.
    for (int i = 0; i < 300000; ++i) {
        const uint64_t b = g();
        x.push_back(std::ldexp(1.0 + double(b >> 12) * 0x1p-52, int(b % 2000) - 1000));
    }
    const double outside[] = {0.0,        -0.0,     0x1p-1074, 0x1p-1030, -1.0,
                              -0x1p-1074, 1.0,      0.99,      1.01,      1.7976931348623157e308,
                              NAN,        INFINITY, -INFINITY};
    x.insert(x.begin() + 3, std::begin(outside), std::end(outside));
    expect_library_bits(x);
    for (size_t n = 0; n < 11; ++n)
        expect_library_bits(std::vector<double>(x.begin(), x.begin() + n));
    // With AVX2 and FMA the lanes must match this system's library, or they
    // are switched off at their first use and the inverse normal slows down.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        EXPECT_TRUE(mkl::vsl::log_in_lanes());
    }
}

TEST(LogLanes, ALibraryWhoseLogDiffersKeepsTheElementByElementLoop) {
    // Another C library's log: one correctly rounded through long double
    // (it differs from this one's in the last bit now and then), and this
    // one's with the last bit of a few results changed.
    const auto rounded = [](double x) { return double(logl(x)); };
    const auto few_changed = [](double x) {
        double y = std::log(x);
        if (bits_of(x) % 4099 == 0) y = std::nextafter(y, INFINITY);
        return y;
    };
    const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    EXPECT_EQ(mkl::vsl::log_lanes_agree_with([](double x) { return std::log(x); }), lanes);
    EXPECT_FALSE(mkl::vsl::log_lanes_agree_with(rounded));
    EXPECT_FALSE(mkl::vsl::log_lanes_agree_with(few_changed));
}
