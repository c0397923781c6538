// exp in lanes gives the bits of the C library's exp for every argument:
// the lognormal variates of a seed depend on it. The normal numbers of
// Box-Muller pairs from the words of a stream, the points where the
// reduction's k rounds the other way (every table index, over the range the
// variates reach), doubles of every size of both signs, the ends of the
// lanes' range and what lies outside, in place and in blocks of every
// length mod 4.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "vsl/exp_lanes.h"
#include "lane_bits.h"

namespace {

using test_bits::bits_of;

void expect_library_bits(const std::vector<double>& x) {
    test_bits::expect_library_bits(
        x, mkl::vsl::exp_of, [](double a) { return std::exp(a); }, "x");
}

} // namespace

TEST(ExpLanes, NormalNumbersOfPairsGiveTheLibraryBits) {
    // The lognormal's arguments: mean + sigma z of Box-Muller normal numbers
    // z of open uniforms (w + 1/2) 2^-32, for a few means and sigmas.
    std::mt19937 g(11);
    std::vector<double> x;
    for (int i = 0; i < 400000; ++i) {
        const double u0 = (double(g()) + 0.5) * 0x1p-32, u1 = (double(g()) + 0.5) * 0x1p-32;
        const double rad = std::sqrt(-2 * std::log(u0));
        const double z = (i & 1) ? rad * std::cos(2 * M_PI * u1) : rad * std::sin(2 * M_PI * u1);
        const double mean[] = {0.0, 1.5, -3.0, 20.0}, sigma[] = {1.0, 0.25, 4.0, 10.0};
        x.push_back(mean[i % 4] + sigma[i % 4] * z);
    }
    expect_library_bits(x);
}

TEST(ExpLanes, RoundingOfTheReductionAndEveryArgumentGiveTheLibraryBits) {
    std::vector<double> x;
    // Around (k + 1/2) ln2 / 128, where k is the nearest integer either way.
    for (int k = -20000; k < 20000; k += 3) {
        double c = (k + 0.5) * (0.6931471805599453 / 128);
        for (int j = 0; j < 16; ++j) c = std::nextafter(c, -1e9);
        for (int j = 0; j < 32; ++j, c = std::nextafter(c, 1e9)) x.push_back(c);
    }
    // Doubles of every size, both signs.
    std::mt19937_64 g(5);
    for (int i = 0; i < 300000; ++i) {
        const uint64_t b = g();
        const double mantissa = 1.0 + double(b >> 12) * 0x1p-52;
        const double v = std::ldexp(mantissa, int(b % 70) - 60);
        x.push_back(b & (1ull << 11) ? -v : v);
    }
    const double outside[] = {0.0,
                              -0.0,
                              0x1p-54,
                              -0x1p-54,
                              std::nextafter(0x1p-54, 0.0),
                              0x1p-1074,
                              511.99999999999994,
                              -511.99999999999994,
                              512.0,
                              -512.0,
                              709.78,
                              709.79,
                              -745.1,
                              -745.2,
                              -708.5,
                              1e300,
                              -1e300,
                              NAN,
                              INFINITY,
                              -INFINITY};
    x.insert(x.begin() + 3, std::begin(outside), std::end(outside));
    expect_library_bits(x);
    for (size_t n = 0; n < 11; ++n)
        expect_library_bits(std::vector<double>(x.begin(), x.begin() + n));
    // With AVX2 and FMA the lanes must match this system's library, or they
    // are switched off at their first use and the lognormal slows down.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        EXPECT_TRUE(mkl::vsl::exp_in_lanes());
    }
}

TEST(ExpLanes, ALibraryWhoseExpDiffersKeepsTheElementByElementLoop) {
    // Another C library's exp: one correctly rounded through long double
    // (it differs from this one's in the last bit now and then), and this
    // one's with the last bit of a few results changed.
    const auto rounded = [](double x) { return double(expl(x)); };
    const auto few_changed = [](double x) {
        double y = std::exp(x);
        if (bits_of(x) % 4099 == 0) y = std::nextafter(y, INFINITY);
        return y;
    };
    const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    EXPECT_EQ(mkl::vsl::exp_lanes_agree_with([](double x) { return std::exp(x); }), lanes);
    EXPECT_FALSE(mkl::vsl::exp_lanes_agree_with(rounded));
    EXPECT_FALSE(mkl::vsl::exp_lanes_agree_with(few_changed));
}
