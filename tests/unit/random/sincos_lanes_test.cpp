// sin and cos in lanes give the bits of the C library's sincos for every
// argument: the Box-Muller normal numbers of a seed depend on them. The
// angles 2 pi u of the open uniforms of words (over the whole circle), the
// points where the table's entry and the quadrant change, the ends of the
// branches, doubles of every size, what lies outside the lanes' range, in
// place and in blocks of every length mod 4.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "vsl/sincos_lanes.h"
#include "../same_bits.h"

namespace {

using test_bits::bits_of;
using test_bits::same_bits;

void expect_library_bits(const std::vector<double>& x) {
    const int n = int(x.size());
    std::vector<double> s(x.size()), c(x.size());
    mkl::vsl::sincos_of(x.data(), s.data(), c.data(), n);
    // In place: the sines over the arguments.
    std::vector<double> in_place(x), c2(x.size());
    mkl::vsl::sincos_of(in_place.data(), in_place.data(), c2.data(), n);
    int shown = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double ws, wc;
        sincos(x[i], &ws, &wc);
        const bool ok = same_bits(s[i], ws) && same_bits(c[i], wc) && same_bits(in_place[i], ws) &&
                        same_bits(c2[i], wc);
        if (!ok && shown++ < 5)
            ADD_FAILURE() << "x = " << std::hexfloat << x[i] << ": " << s[i] << ", " << c[i]
                          << " (in place " << in_place[i] << ", " << c2[i] << "), want " << ws
                          << ", " << wc;
    }
}

} // namespace

TEST(SincosLanes, AnglesOfWordUniformsGiveTheLibraryBits) {
    // 2 pi (w + 1/2) 2^-32 for words spread over the whole range and a
    // run of consecutive words at each end and at each quarter.
    std::vector<double> x;
    for (uint64_t w = 12345; w < (uint64_t(1) << 32); w += 9973)
        x.push_back(2 * M_PI * ((double(w) + 0.5) * 0x1p-32));
    for (uint64_t q = 0; q <= 4; ++q) {
        const int64_t centre = int64_t(q << 30);
        for (int64_t w = centre - 3000; w < centre + 3000; ++w)
            if (w >= 0 && w < (int64_t(1) << 32))
                x.push_back(2 * M_PI * ((double(w) + 0.5) * 0x1p-32));
    }
    expect_library_bits(x);
}

TEST(SincosLanes, BranchesTableEntriesAndEveryArgumentGiveTheLibraryBits) {
    std::vector<double> x;
    const double half_pi = 1.5707963267948966;
    const auto around = [&](double centre) {
        double v = centre;
        for (int j = 0; j < 16; ++j) v = std::nextafter(v, -1e9);
        for (int j = 0; j < 32; ++j, v = std::nextafter(v, 1e9)) x.push_back(v);
    };
    // Where the nearest multiple of 1/128 of the reduced argument changes,
    // in every quadrant, and where the quadrant itself changes.
    for (int k = 0; k < 110; ++k)
        for (int m = 0; m < 5; ++m) {
            around(m * half_pi + (k + 0.5) / 128);
            around(m * half_pi - (k + 0.5) / 128);
        }
    for (int m = 1; m < 11; ++m) around(m * half_pi / 2);
    // The ends of the branches: the reduced argument's 0.126, the first two
    // ranges' 0.855469 and 2.426265, the smallest argument of the lanes.
    for (double e : {0.126, 0x1.b6p-1, 0x1.368fdp1, 0x1p-27, 8.0}) around(e);
    for (int m = 1; m < 5; ++m) {
        around(m * half_pi - 0.126);
        around(m * half_pi + 0.126);
    }
    // Doubles of every size, both signs.
    std::mt19937_64 g(7);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t b = g();
        const double mantissa = 1.0 + double(b >> 12) * 0x1p-52;
        const double v = std::ldexp(mantissa, int(b % 40) - 32);
        x.push_back(b & (1ull << 11) ? -v : v);
    }
    const double outside[] = {0.0,  -0.0, 0x1p-1074, 0x1p-28, -1.0, -7.5,     8.5,
                              1e10, 2e8,  1e300,     -1e300,  NAN,  INFINITY, -INFINITY};
    x.insert(x.begin() + 3, std::begin(outside), std::end(outside));
    expect_library_bits(x);
    for (size_t n = 0; n < 11; ++n)
        expect_library_bits(std::vector<double>(x.begin(), x.begin() + n));
    // With AVX2 and FMA the lanes must match this system's library, or they
    // are switched off at their first use and the Box-Muller pairs slow down.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
        EXPECT_TRUE(mkl::vsl::sincos_in_lanes());
    }
}

TEST(SincosLanes, ALibraryWhoseSincosDiffersKeepsTheElementByElementLoop) {
    // Another C library's: sin and cos rounded from long double (they
    // differ from this one's in the last bit now and then), and this one's
    // with the last bit of a few cosines changed.
    const auto rounded = [](double x, double* s, double* c) {
        *s = double(sinl(x));
        *c = double(cosl(x));
    };
    const auto few_changed = [](double x, double* s, double* c) {
        sincos(x, s, c);
        if (bits_of(x) % 4099 == 0) *c = std::nextafter(*c, INFINITY);
    };
    const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    EXPECT_EQ(
        mkl::vsl::sincos_lanes_agree_with([](double x, double* s, double* c) { sincos(x, s, c); }),
        lanes);
    EXPECT_FALSE(mkl::vsl::sincos_lanes_agree_with(rounded));
    EXPECT_FALSE(mkl::vsl::sincos_lanes_agree_with(few_changed));
}
