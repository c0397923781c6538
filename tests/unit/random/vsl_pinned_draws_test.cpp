// The numbers that the variate methods draw from a fixed state are part of
// what programs rely on (a seed or a saved state gives the same numbers in
// every release): the first draws of every method, and the stream position
// each call leaves behind, are pinned for both Mersenne twisters, in one call
// and in calls of uneven length. A few methods are also recomputed here from
// the stream's raw words by their published formulas.
#include <gsl/gsl_cdf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "mkl.h"
#include "mkl_vsl_variates.h"
#include "vsl/generator.h"
#include "../same_bits.h"

using namespace mkl;

namespace {

using DrawD = std::function<int(VslStream*, int, double*)>;
using DrawI = std::function<int(VslStream*, int, int*)>;

using test_bits::bits_of;

// FNV-1a over 64-bit words.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
};

constexpr int kDraws = 3001;

// The bits of the numbers drawn and the stream's next four words (where each
// call left it); the stream goes.
std::vector<uint64_t> drawn_then_next_words(VslStream*& s, const std::vector<double>& x) {
    std::vector<uint64_t> out;
    for (double v : x) out.push_back(bits_of(v));
    uint32_t w[4];
    EXPECT_EQ(viRngUniformBits32(0, s, 4, w), 0);
    for (uint32_t v : w) out.push_back(v);
    vslDeleteStream(&s);
    return out;
}

// The draws of one call of kDraws, then the next four words of the stream.
std::vector<uint64_t> one_call(int brng, const DrawD& d) {
    VslStream* s = nullptr;
    EXPECT_EQ(vslNewStream(&s, brng, 20261228), 0);
    std::vector<double> x(kDraws);
    EXPECT_EQ(d(s, kDraws, x.data()), 0);
    return drawn_then_next_words(s, x);
}

// The same numbers drawn in calls of 1, 2, 3, ... variates.
std::vector<uint64_t> uneven_calls(int brng, const DrawD& d) {
    VslStream* s = nullptr;
    EXPECT_EQ(vslNewStream(&s, brng, 20261228), 0);
    std::vector<double> x(kDraws);
    for (int at = 0, len = 1; at < kDraws; at += len, ++len) {
        if (len > kDraws - at) len = kDraws - at;
        EXPECT_EQ(d(s, len, x.data() + at), 0);
    }
    return drawn_then_next_words(s, x);
}

uint64_t digest(const std::vector<uint64_t>& v) {
    Fnv f;
    for (uint64_t x : v) f.add(x);
    return f.h;
}

DrawD as_double(const DrawI& d) {
    return [d](VslStream* s, int n, double* r) {
        std::vector<int> k(size_t(n) + 1);
        const int st = d(s, n, k.data());
        for (int i = 0; i < n; ++i) r[i] = k[i];
        return st;
    };
}

struct Pinned {
    const char* name;
    DrawD draw;
    uint64_t sfmt;  // digest of one call from SFMT19937
    uint64_t mt;    // digest of one call from MT19937
    uint64_t first; // the bits of the first SFMT19937 draw
    // Box-Muller drops the second number of a call's last pair: calls of odd
    // lengths draw other numbers than one long call.
    bool pairs = false;
};

const int kAcc = VSL_RNG_METHOD_ACCURATE_FLAG;

std::vector<Pinned> pinned() {
    return {
        {"gamma 2.5",
         [](VslStream* s, int n, double* r) { return vdRngGamma(kAcc, s, n, r, 2.5, 0.0, 1.0); },
         0x7624b950687f6580ull, 0x7fd5196f75097396ull, 0x3fb8ba21398ac045ull},
        {"gamma 1",
         [](VslStream* s, int n, double* r) { return vdRngGamma(kAcc, s, n, r, 1.0, 0.0, 2.0); },
         0xa7ea03ecc5c9aa51ull, 0x463b01aaef539db0ull, 0x3fb21d38de80342aull},
        {"gamma 0.4",
         [](VslStream* s, int n, double* r) { return vdRngGamma(kAcc, s, n, r, 0.4, 0.0, 3.0); },
         0x900d7588f8b87350ull, 0x3007b1eb4f1caa6cull, 0x3fdb300fd5302036ull},
        {"exponential",
         [](VslStream* s, int n, double* r) { return vdRngExponential(kAcc, s, n, r, 0.0, 2.0); },
         0x2519887cfc090e38ull, 0x902940ee5fbb349full, 0x3f71ebdd9345e182ull},
        {"weibull",
         [](VslStream* s, int n, double* r) { return vdRngWeibull(kAcc, s, n, r, 1.5, 0.0, 2.0); },
         0xdcafdc12e5f7dfe3ull, 0x494e11b60bb60b8bull, 0x3fa141acd16a4d6bull},
        {"laplace",
         [](VslStream* s, int n, double* r) { return vdRngLaplace(0, s, n, r, 0.0, 1.0); },
         0x0979dfd7efa24bd6ull, 0xcacd9b533623f749ull, 0xc015bb4181b77865ull},
        {"cauchy", [](VslStream* s, int n, double* r) { return vdRngCauchy(0, s, n, r, 0.0, 1.0); },
         0x19935b1f2181767full, 0xc331ae252b1f24a8ull, 0xc0623516fd2d697dull},
        {"gumbel", [](VslStream* s, int n, double* r) { return vdRngGumbel(0, s, n, r, 0.0, 1.0); },
         0x8809799d02a0fa96ull, 0xd4a6d7788aa7e6b6ull, 0xc0187feb311f687dull},
        {"rayleigh",
         [](VslStream* s, int n, double* r) { return vdRngRayleigh(kAcc, s, n, r, 0.0, 2.0); },
         0x9f03035da94f981cull, 0x0976e0d84bdc0784ull, 0x3fb7f28ff4782197ull},
        {"beta 2 5",
         [](VslStream* s, int n, double* r) {
             return vdRngBeta(kAcc, s, n, r, 2.0, 5.0, 0.0, 1.0);
         },
         0x456e06278003f11bull, 0xf3378e6efc0f4a5cull, 0x3f8233ddaa8e8b5bull},
        {"beta 0.5 3",
         [](VslStream* s, int n, double* r) {
             return vdRngBeta(kAcc, s, n, r, 0.5, 3.0, 0.0, 1.0);
         },
         0x52d199186d656d06ull, 0x9f78a5707d559f08ull, 0x3ec1387b92d9bc71ull},
        {"beta 3 0.5",
         [](VslStream* s, int n, double* r) {
             return vdRngBeta(kAcc, s, n, r, 3.0, 0.5, 0.0, 1.0);
         },
         0x92db4a73f70d7e72ull, 0x81942f281b95be59ull, 0x3feffffbb1e11b4aull},
        {"beta 1 4",
         [](VslStream* s, int n, double* r) {
             return vdRngBeta(kAcc, s, n, r, 1.0, 4.0, 0.0, 1.0);
         },
         0x47f3b78722164408ull, 0xdd54dc7cf93d2a60ull, 0x3fde85d3c17f6693ull},
        {"beta 0.3 0.6",
         [](VslStream* s, int n, double* r) {
             return vdRngBeta(kAcc, s, n, r, 0.3, 0.6, 0.0, 1.0);
         },
         0xe373435d3d7bdb82ull, 0x885d6ecce880ebb0ull, 0x3e822872fcd35019ull},
        {"lognormal",
         [](VslStream* s, int n, double* r) {
             return vdRngLognormal(VSL_RNG_METHOD_LOGNORMAL_BOXMULLER2_ACCURATE, s, n, r, 0.0, 1.0,
                                   0.0, 1.0);
         },
         0x3a2310f12351ba3cull, 0xef6942f1910a1363ull, 0x400eeea1cc85edb5ull, true},
        {"gaussian icdf",
         [](VslStream* s, int n, double* r) {
             return vdRngGaussian(VSL_RNG_METHOD_GAUSSIAN_ICDF, s, n, r, 1.0, 2.0);
         },
         0xce83faaef2901350ull, 0x654211e6fc555c18ull, 0xc012cd014870ac9dull},
        {"gaussian boxmuller2",
         [](VslStream* s, int n, double* r) {
             return vdRngGaussian(VSL_RNG_METHOD_GAUSSIAN_BOXMULLER2, s, n, r, 1.0, 2.0);
         },
         0xafbf52b0f5ea7929ull, 0xfb3d4295a1496c98ull, 0x400da33ebea3b81eull, true},
        {"poisson 4",
         as_double([](VslStream* s, int n, int* r) { return viRngPoisson(0, s, n, r, 4.0); }),
         0xcad76c0971823e06ull, 0xa4f518c24cb7283aull, 0x0000000000000000ull},
        {"poisson 1000",
         as_double([](VslStream* s, int n, int* r) { return viRngPoisson(0, s, n, r, 1000.0); }),
         0xa899cc86df4173c1ull, 0x59518aa2ad0b696cull, 0x408f200000000000ull},
        {"poisson poisnorm", as_double([](VslStream* s, int n, int* r) {
             return viRngPoisson(VSL_RNG_METHOD_POISSON_POISNORM, s, n, r, 7.5);
         }),
         0x38e0a39f28fdf876ull, 0xf0904d65093dfa28ull, 0x3ff0000000000000ull},
        {"binomial 100 0.3",
         as_double([](VslStream* s, int n, int* r) { return viRngBinomial(0, s, n, r, 100, 0.3); }),
         0x7e1180d5d7cc3f2aull, 0x445f0192971c284dull, 0x403e000000000000ull},
        {"binomial 20 0.7",
         as_double([](VslStream* s, int n, int* r) { return viRngBinomial(0, s, n, r, 20, 0.7); }),
         0xaa21a799dac53274ull, 0x1ce5456f22e63708ull, 0x4033000000000000ull},
        {"negbinomial", as_double([](VslStream* s, int n, int* r) {
             return viRngNegBinomial(0, s, n, r, 2.5, 0.4);
         }),
         0x46ef45ee1ebcfea6ull, 0x15b52b12f189df3eull, 0x0000000000000000ull},
        {"geometric",
         as_double([](VslStream* s, int n, int* r) { return viRngGeometric(0, s, n, r, 0.3); }),
         0xc3e9bb301260dfe3ull, 0xc616a929d3690aedull, 0x4031000000000000ull},
        {"bernoulli",
         as_double([](VslStream* s, int n, int* r) { return viRngBernoulli(0, s, n, r, 0.3); }),
         0x67535acf5cde4fb3ull, 0x01f13021d54beb44ull, 0x3ff0000000000000ull},
        {"hypergeometric 100 30 20", as_double([](VslStream* s, int n, int* r) {
             return viRngHypergeometric(0, s, n, r, 100, 30, 20);
         }),
         0xe917f251b3ed1aa8ull, 0x51ca0b077d7597a8ull, 0x3ff0000000000000ull},
        {"hypergeometric h2pe", as_double([](VslStream* s, int n, int* r) {
             return viRngHypergeometric(0, s, n, r, 1000, 300, 200);
         }),
         0xd9c112d788b06971ull, 0xec097682e82ab4b5ull, 0x404a000000000000ull},
        {"hypergeometric inversion", as_double([](VslStream* s, int n, int* r) {
             return viRngHypergeometric(0, s, n, r, 100, 10, 20);
         }),
         0xa64288e32302b2b3ull, 0x65e9f2d86aac84b5ull, 0x0000000000000000ull},
    };
}

} // namespace

TEST(VslPinnedDraws, EveryMethodGivesItsPinnedNumbers) {
    for (const Pinned& p : pinned()) {
        SCOPED_TRACE(p.name);
        const std::vector<uint64_t> sfmt = one_call(VSL_BRNG_SFMT19937, p.draw);
        const std::vector<uint64_t> mt = one_call(VSL_BRNG_MT19937, p.draw);
        EXPECT_EQ(digest(sfmt), p.sfmt);
        EXPECT_EQ(digest(mt), p.mt);
        EXPECT_EQ(sfmt[0], p.first);
        if (!p.pairs) {
            EXPECT_EQ(uneven_calls(VSL_BRNG_SFMT19937, p.draw), sfmt);
        }
    }
}

namespace {

// n open uniforms (w + 1/2) 2^-32 and n half-open ones w 2^-32 of a fresh
// stream, from its raw words.
struct Words {
    std::vector<uint32_t> w;
    explicit Words(int n, uint32_t seed) : w(static_cast<size_t>(n)) {
        VslStream* s = nullptr;
        EXPECT_EQ(vslNewStream(&s, VSL_BRNG_SFMT19937, seed), 0);
        EXPECT_EQ(viRngUniformBits32(0, s, n, w.data()), 0);
        vslDeleteStream(&s);
    }
    double open(size_t i) const { return (double(w[i]) + 0.5) * 0x1p-32; }
    double half_open(size_t i) const { return double(w[i]) * 0x1p-32; }
};

std::vector<double> drawn(const DrawD& d, int n, uint32_t seed) {
    VslStream* s = nullptr;
    EXPECT_EQ(vslNewStream(&s, VSL_BRNG_SFMT19937, seed), 0);
    std::vector<double> x(static_cast<size_t>(n));
    EXPECT_EQ(d(s, n, x.data()), 0);
    vslDeleteStream(&s);
    return x;
}

} // namespace

TEST(VslPinnedDraws, InversionsFollowTheirFormulasFromTheWords) {
    constexpr int n = 5000;
    const Words u(n + 1, 77);
    const auto e = drawn(
        [](VslStream* s, int k, double* r) { return vdRngExponential(kAcc, s, k, r, 0.0, 2.0); }, n,
        77);
    const auto ray =
        drawn([](VslStream* s, int k, double* r) { return vdRngRayleigh(kAcc, s, k, r, 1.0, 3.0); },
              n, 77);
    const auto bern = drawn(
        as_double([](VslStream* s, int k, int* r) { return viRngBernoulli(0, s, k, r, 0.3); }), n,
        77);
    const auto logn = drawn(
        [](VslStream* s, int k, double* r) {
            return vdRngLognormal(VSL_RNG_METHOD_LOGNORMAL_BOXMULLER2, s, k, r, 0.5, 2.0, 0.0, 1.0);
        },
        n, 77);
    for (size_t i = 0; i < size_t(n); ++i) {
        ASSERT_EQ(e[i], -2.0 * std::log1p(-u.open(i))) << i;
        ASSERT_EQ(ray[i], 1.0 + 3.0 * std::sqrt(-std::log1p(-u.open(i)))) << i;
        ASSERT_EQ(bern[i], u.half_open(i) < 0.3 ? 1.0 : 0.0) << i;
        // Pair k: the radius from its first uniform, the angle from its second.
        const size_t k = i & ~size_t(1);
        const double rad = std::sqrt(-2 * std::log(u.open(k)));
        const double z = (i & 1) ? rad * std::cos(2 * M_PI * u.open(k + 1))
                                 : rad * std::sin(2 * M_PI * u.open(k + 1));
        ASSERT_EQ(logn[i], std::exp(0.5 + 2.0 * z)) << i;
    }
}

// Marsaglia and Tsang's squeeze written out again over the raw words, with
// GSL's inverse normal in place of the library's: the same acceptances, so
// the same words, and values that agree to rounding.
TEST(VslPinnedDraws, GammaFollowsMarsagliaTsangFromTheWords) {
    constexpr int n = 2000;
    const Words u(8 * n, 5);
    for (double alpha : {2.5, 0.4}) {
        SCOPED_TRACE(alpha);
        const auto g =
            drawn([alpha](VslStream* s, int k,
                          double* r) { return vdRngGamma(kAcc, s, k, r, alpha, 0.0, 1.0); },
                  n, 5);
        size_t at = 0;
        const double shape = alpha < 1.0 ? alpha + 1.0 : alpha;
        const double d = shape - 1.0 / 3.0, c = 1.0 / std::sqrt(9.0 * d);
        for (int i = 0; i < n; ++i) {
            double x = 0;
            for (;;) {
                const double z = gsl_cdf_ugaussian_Pinv(u.open(at++));
                double v = 1.0 + c * z;
                if (v <= 0.0) continue;
                v = v * v * v;
                const double w = u.open(at++);
                if (w < 1.0 - 0.0331 * z * z * z * z ||
                    std::log(w) < 0.5 * z * z + d * (1.0 - v + std::log(v))) {
                    x = d * v;
                    break;
                }
            }
            if (alpha < 1.0) x *= std::pow(u.open(at++), 1.0 / alpha);
            ASSERT_NEAR(g[size_t(i)], x, 1e-12 * x) << i;
        }
    }
}

// Calls long enough for every piece of the methods' work on several threads
// and for the fresh pages of the result: the same numbers as ever, and the
// stream left where they end, on one thread and on four (the normal numbers
// are made ahead on several threads only).
TEST(VslPinnedDraws, LongCallsGiveTheirPinnedNumbers) {
    const struct {
        const char* name;
        uint64_t digest;
    } kLong[] = {
        {"gamma 2.5", 0xdb46ef21837590f9ull},
        {"exponential", 0x2521746022813c2full},
        {"rayleigh", 0x6a0df13ba21dea1bull},
        {"lognormal", 0xe4a0cb3e07f292d2ull},
        {"gaussian boxmuller2", 0x7ad62cb605b15a2eull},
        {"bernoulli", 0x24c7fea7c68ea2f1ull},
        {"poisson 1000", 0x81e0f6c6f7e596d0ull},
        {"negbinomial", 0x707c9cf749d3ac35ull},
        {"poisson poisnorm", 0x3a6428db4f931bb9ull},
        {"gamma 0.4", 0xa954a63453997b03ull},
        {"gamma 1", 0x56f7e38298f52600ull},
        {"geometric", 0x2dcc7996963a9d38ull},
        {"beta 2 5", 0xdff32f1c1076b02bull},
        {"weibull", 0xdbc0ef86fe6e8c51ull},
        {"gumbel", 0xfc023e1232071b94ull},
    };
    constexpr int n = (1 << 20) + 3;
    // The library's thread count is put back however the test leaves.
    struct Threads {
        int before = mkl_get_max_threads();
        ~Threads() { mkl_set_num_threads(before); }
    } kept;
    for (const int threads : {1, 4})
        for (const auto& want : kLong) {
            mkl_set_num_threads(threads);
            SCOPED_TRACE(testing::Message() << want.name << " on " << threads << " threads");
            for (const Pinned& p : pinned()) {
                if (std::strcmp(p.name, want.name) != 0) continue;
                VslStream* s = nullptr;
                ASSERT_EQ(vslNewStream(&s, VSL_BRNG_SFMT19937, 99), 0);
                std::vector<double> x(static_cast<size_t>(n));
                ASSERT_EQ(p.draw(s, n, x.data()), 0);
                Fnv f;
                for (double v : x) f.add(bits_of(v));
                uint32_t w[4];
                ASSERT_EQ(viRngUniformBits32(0, s, 4, w), 0);
                for (uint32_t v : w) f.add(v);
                vslDeleteStream(&s);
                EXPECT_EQ(f.h, want.digest);
            }
        }
}

// The Mersenne twisters' uniforms are their words converted, w 2^-32 and
// (w + 1/2) 2^-32, in calls that end inside a block and across its end.
TEST(VslPinnedDraws, UniformsAreTheWordsScaled) {
    for (const int brng : {VSL_BRNG_SFMT19937, VSL_BRNG_MT19937}) {
        SCOPED_TRACE(brng);
        VslStream *words = nullptr, *open = nullptr, *closed = nullptr;
        ASSERT_EQ(vslNewStream(&words, brng, 4242), 0);
        ASSERT_EQ(vslNewStream(&open, brng, 4242), 0);
        ASSERT_EQ(vslNewStream(&closed, brng, 4242), 0);
        for (const int n : {1, 3, 6, 2497, 10007}) {
            std::vector<uint32_t> w(static_cast<size_t>(n));
            std::vector<double> o(w.size()), c(w.size());
            ASSERT_EQ(viRngUniformBits32(0, words, n, w.data()), 0);
            ASSERT_EQ(open->gen->open_uniform(o.data(), n), 0);
            ASSERT_EQ(closed->gen->uniform(c.data(), n), 0);
            for (size_t i = 0; i < w.size(); ++i) {
                ASSERT_EQ(bits_of(o[i]), bits_of((double(w[i]) + 0.5) * 0x1p-32)) << n << " " << i;
                ASSERT_EQ(bits_of(c[i]), bits_of(double(w[i]) * 0x1p-32)) << n << " " << i;
            }
        }
        vslDeleteStream(&words);
        vslDeleteStream(&open);
        vslDeleteStream(&closed);
    }
}
