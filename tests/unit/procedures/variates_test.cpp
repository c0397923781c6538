// The random-number procedures called through the built library. The KM and
// LC streams are followed here by a stepper of their own, written from the
// state's byte layout, so the tests see which uniforms each variate used.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "liborvik_handle.h"

namespace {

using liborvik::bits;
using liborvik::MISSING;

using Km8 = int32_t (*)(void*, void*, void*, void*, void*, void*, void*, void*);
using Km11 = int32_t (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                         void*);
using Lc7 = int32_t (*)(void*, void*, void*, void*, void*, void*, void*);

// The KM generator over the bytes of a 500-double state.
struct Stepper {
    std::vector<double> block;

    uint32_t& word(int byte) {
        return *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(block.data()) + byte);
    }
    uint32_t& q(uint32_t n) { return word(56 + 4 * int(n)); }

    explicit Stepper(const std::vector<double>& state) : block(state) {}

    double next() {
        uint32_t &x = word(8), &a = word(12), &b = word(16), &c = word(24), &k = word(32);
        uint32_t &borrow = word(44), &j = word(48), &i = word(52);
        i = i == 0 ? 919 : i - 1;
        j = j == 0 ? 919 : j - 1;
        const uint32_t sub = q(i) + borrow;
        const uint32_t t = q(j) - sub;
        borrow = q(j) < sub ? 1 : 0;
        q(i) = t;
        const uint64_t s = (uint64_t(a) + b) * 131072 + k;
        const uint32_t v = uint32_t(s);
        k = uint32_t(s >> 32);
        a = b;
        b = v;
        c = 69069u * c + 1234567u;
        uint32_t y = x ^ (x << 13);
        y ^= y >> 17;
        y ^= y << 5;
        const uint32_t w = (c ^ v) + x + y + t;
        word(20) = b; // the copy of b
        word(28) = x; // the previous x
        word(36) = t; // the last subtract-with-borrow value
        x = y;
        return w * 0x1p-32;
    }
};

// A state of zeros with the seed in word 2, seeded by the first call.
std::vector<double> unseeded(double seed) {
    std::vector<double> s(500, 0.0);
    s[1] = seed;
    return s;
}

// Seeds a state by one call that draws nothing.
std::vector<double> seeded(double seed) {
    auto gam = liborvik::procedure<Km8>("rndgamdll_KM");
    std::vector<double> s = unseeded(seed);
    double out = 0, zero = 0, one = 1, alpha = 1, status = 0;
    gam(s.data(), &out, &zero, &one, &alpha, &one, &one, &status);
    return s;
}

TEST(Variates, SeedingAndExponentialsFromTheKmStream) {
    auto gam = liborvik::procedure<Km8>("rndgamdll_KM");
    ASSERT_NE(gam, nullptr);
    std::vector<double> s = unseeded(12345);
    double out[3] = {0, 0, 0};
    double one = 1, three = 3, alpha = 1, status = -5;
    EXPECT_EQ(gam(s.data(), out, &one, &three, &alpha, &one, &one, &status), 0);
    EXPECT_EQ(status, -5); // a valid state leaves the status alone
    EXPECT_EQ(s[0], 4294967296.0);
    EXPECT_EQ(s[499], 12345.0);

    // The same seed seeded without drawing, then followed by the stepper.
    Stepper ref(seeded(12345));
    for (double x : out) EXPECT_EQ(bits(x), bits(-std::log(ref.next())));
    // The state written back continues the stream.
    EXPECT_EQ(gam(s.data(), out, &one, &one, &alpha, &one, &one, &status), 0);
    EXPECT_EQ(bits(out[0]), bits(-std::log(ref.next())));
    // The table words of the first seeding (i = 0, j = 64, no borrow).
    std::vector<double> fresh = seeded(12345);
    Stepper layout(fresh);
    EXPECT_EQ(layout.word(48), 64u);
    EXPECT_EQ(layout.word(52), 0u);
    EXPECT_EQ(layout.word(44), 0u);
    EXPECT_EQ(layout.word(40), 0u);
    EXPECT_EQ(layout.word(20), layout.word(16));
}

TEST(Variates, MarkerOtherThanValidLeavesEverythingAlone) {
    auto gam = liborvik::procedure<Km8>("rndgamdll_KM");
    for (double marker : {7.0, -1.0, 4294967297.0}) {
        std::vector<double> s = seeded(99);
        s[0] = marker;
        const std::vector<double> before = s;
        double out[2] = {42, 43}, one = 1, two = 2, alpha = 2, status = 0;
        EXPECT_EQ(gam(s.data(), out, &one, &two, &alpha, &one, &one, &status), 0);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out[0], 42);
        EXPECT_EQ(out[1], 43);
        EXPECT_EQ(0, std::memcmp(s.data(), before.data(), 500 * sizeof(double)));
    }
    // The marker 2^32 - 1 of rndkmu's closed interval is valid.
    std::vector<double> s = seeded(99);
    s[0] = 4294967295.0;
    double out = 0, one = 1, alpha = 1, status = 0;
    gam(s.data(), &out, &one, &one, &alpha, &one, &one, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bits(out), bits(-std::log(Stepper(seeded(99)).next())));
}

// Parameters outside the domain give the missing value and draw nothing:
// the valid elements take consecutive uniforms.
TEST(Variates, OutsideTheDomainDrawsNothing) {
    auto gam = liborvik::procedure<Km8>("rndgamdll_KM");
    const double inf = INFINITY;
    double alpha[] = {1, 0, -1, NAN, inf, 1e308, 1};
    double out[7];
    double one = 1, n = 7, status = 0;
    std::vector<double> s = seeded(7);
    Stepper ref(s);
    gam(s.data(), out, &one, &n, alpha, &one, &n, &status);
    EXPECT_EQ(bits(out[0]), bits(-std::log(ref.next())));
    for (int i = 1; i < 6; ++i) EXPECT_EQ(bits(out[i]), MISSING) << i;
    EXPECT_EQ(bits(out[6]), bits(-std::log(ref.next())));

    // The other families' domains, each followed by one valid element that
    // must use the stream's first uniforms (checked against a lone draw).
    struct Case {
        const char* name;
        double p1, p2;
    } const bad[] = {
        {"rndbetadll_KM", 0, 2},   {"rndbetadll_KM", 2, inf}, {"rndnbdll_KM", 0, 0.5},
        {"rndnbdll_KM", inf, 0.5}, {"rndnbdll_KM", 2, 1},     {"rndnbdll_KM", 2, 0},
        {"rndvmdll_KM", inf, 2},   {"rndvmdll_KM", 0, 0},     {"rndvmdll_KM", 0, inf},
        {"rndvmdll_KM", 0, 1e300}, {"rndbetadll_KM", NAN, 1}, {"rndnbdll_KM", 1e6, 0.5}};
    const double good[][2] = {{2, 3}, {2, 0.5}, {0.5, 2}};
    for (const auto& c : bad) {
        auto f = liborvik::procedure<Km11>(c.name);
        ASSERT_NE(f, nullptr);
        const int g = c.name[3] == 'b' ? 0 : c.name[3] == 'n' ? 1 : 2;
        double p1[] = {c.p1, good[g][0]}, p2[] = {c.p2, good[g][1]};
        double two_out[2], lone[1];
        double two = 2;
        std::vector<double> a = seeded(5), b = seeded(5);
        f(a.data(), two_out, &one, &two, p1, &one, &two, p2, &one, &two, &status);
        f(b.data(), lone, &one, &one, &p1[1], &one, &one, &p2[1], &one, &one, &status);
        EXPECT_EQ(bits(two_out[0]), MISSING) << c.name << " " << c.p1 << " " << c.p2;
        EXPECT_EQ(bits(two_out[1]), bits(lone[0])) << c.name;
        EXPECT_EQ(0, std::memcmp(a.data(), b.data(), 500 * sizeof(double))) << c.name;
    }
    auto pois = liborvik::procedure<Km8>("rndpdll_KM");
    for (double lambda : {0.0, -2.0, inf, 1e308}) {
        double o = 0;
        std::vector<double> a = seeded(5);
        const std::vector<double> before = a;
        pois(a.data(), &o, &one, &one, &lambda, &one, &one, &status);
        EXPECT_EQ(bits(o), MISSING) << lambda;
        EXPECT_EQ(0, std::memcmp(a.data() + 1, before.data() + 1, 499 * sizeof(double)));
    }
}

TEST(Variates, ParametersConformByShape) {
    auto gam = liborvik::procedure<Km8>("rndgamdll_KM");
    double out[12], status = 0, four = 4, three = 3, one = 1, two = 2;
    // A 1 x 3 row: every row uses the same three shapes (1 draws, 0 misses).
    double row[] = {1, 0, 1};
    std::vector<double> s = seeded(3);
    Stepper ref(s);
    gam(s.data(), out, &four, &three, row, &one, &three, &status);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bits(out[3 * i]), bits(-std::log(ref.next())));
        EXPECT_EQ(bits(out[3 * i + 1]), MISSING);
        EXPECT_EQ(bits(out[3 * i + 2]), bits(-std::log(ref.next())));
    }
    // A 4 x 2 matrix for a 4 x 3 output: row i uses element i.
    double col[] = {1, 0, 0, 1, 0, 0, 0, 0};
    s = seeded(3);
    Stepper ref2(s);
    gam(s.data(), out, &four, &three, col, &four, &two, &status);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 0 || i == 3)
                EXPECT_EQ(bits(out[3 * i + j]), bits(-std::log(ref2.next())));
            else
                EXPECT_EQ(bits(out[3 * i + j]), MISSING);
        }
    // Any other shape: the first element.
    double other[] = {0, 1, 1, 1, 1, 1};
    gam(s.data(), out, &four, &three, other, &two, &two, &status);
    for (int e = 0; e < 12; ++e) EXPECT_EQ(bits(out[e]), MISSING);
}

// The uniforms each sampler uses, seen through the stepper.
TEST(Variates, InversionAndPassesUseTheirUniforms) {
    auto pois = liborvik::procedure<Km8>("rndpdll_KM");
    auto nb = liborvik::procedure<Km11>("rndnbdll_KM");
    double one = 1, status = 0, o = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        // lambda 19.9: inversion from one uniform.
        std::vector<double> s = seeded(seed);
        Stepper ref(s);
        double lambda = 19.9;
        pois(s.data(), &o, &one, &one, &lambda, &one, &one, &status);
        double u = ref.next(), p = std::exp(-lambda), n = 0;
        while (u > p) {
            u -= p;
            n += 1;
            p = p * lambda / n;
        }
        EXPECT_EQ(o, n);
        EXPECT_EQ(s[1], ref.block[1]);

        // k 2.5, p 0.75: two geometric passes and an inversion with k 0.5.
        s = seeded(seed);
        Stepper nref(s);
        double k = 2.5, pp = 0.75;
        nb(s.data(), &o, &one, &one, &k, &one, &one, &pp, &one, &one, &status);
        double first = 0;
        for (int pass = 0; pass < 2; ++pass)
            first += std::trunc(std::log(nref.next()) / std::log(pp));
        double v = nref.next(), prob = std::pow(0.25, 0.5), m = 0;
        while (prob < v) {
            v -= prob;
            m += 1;
            prob = prob * pp * (0.5 + m - 1) / m;
        }
        EXPECT_EQ(o, m + first) << seed;
        EXPECT_EQ(0, std::memcmp(s.data(), nref.block.data(), 500 * sizeof(double)));
    }
}

TEST(Variates, BetaMirrorsAndVonMisesStaysInRange) {
    auto beta = liborvik::procedure<Km11>("rndbetadll_KM");
    auto vm = liborvik::procedure<Km11>("rndvmdll_KM");
    double one = 1, status = 0, n = 50;
    double x25[50], x52[50];
    double a = 2, b = 5;
    std::vector<double> s1 = seeded(11), s2 = seeded(11);
    beta(s1.data(), x25, &one, &n, &a, &one, &one, &b, &one, &one, &status);
    beta(s2.data(), x52, &one, &n, &b, &one, &one, &a, &one, &one, &status);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(x25[i], 1 - x52[i]);
        EXPECT_TRUE(x25[i] >= 0 && x25[i] <= 1);
    }
    double angles[200], mus[] = {10, -10, 3.14159, 0};
    for (double mu : mus)
        for (double kappa : {0.01, 1.0, 50.0}) {
            double count = 200;
            std::vector<double> s = seeded(13);
            vm(s.data(), angles, &one, &count, &mu, &one, &one, &kappa, &one, &one, &status);
            for (double t : angles) EXPECT_TRUE(t >= -M_PI && t < M_PI) << mu << " " << t;
        }
}

TEST(Variates, LinearCongruentialState) {
    auto gam = liborvik::procedure<Lc7>("rndgamdll_LC");
    ASSERT_NE(gam, nullptr);
    // Value, multiplier, increment, initial seed; counts above 2^32 reduce.
    double state[4] = {4294967296.0 + 17, 69069, 1, 17};
    double out[4], one = 1, four = 4, alpha = 1;
    EXPECT_EQ(gam(state, out, &one, &four, &alpha, &one, &one), 0);
    uint32_t x = 17;
    for (double v : out) {
        x = 69069u * x + 1u;
        EXPECT_EQ(bits(v), bits(-std::log(x * 0x1p-32)));
    }
    EXPECT_EQ(state[0], double(x));
    EXPECT_EQ(state[1], 69069);
    EXPECT_EQ(state[3], 17);
    // No element: the value is still written back, reduced to 32 bits.
    double zero = 0;
    state[0] = 4294967296.0 * 3 + 5;
    gam(state, out, &zero, &four, &alpha, &one, &one);
    EXPECT_EQ(state[0], 5);
}

} // namespace
