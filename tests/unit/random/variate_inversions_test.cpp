// The inversions' numbers are their formulas applied to the uniforms of one
// call of the generator, bit for bit, and the stream ends where that call
// ends, whatever the generator: the twisters read in blocks, the others
// number by number, the quasi-random sequences point by point; short calls
// and long ones, on one thread and on four (the long ones are then split).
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

using test_bits::bits_of;

constexpr int kAcc = VSL_RNG_METHOD_ACCURATE_FLAG;

struct Law {
    const char* name;
    std::function<int(VslStream*, int, double*)> draw;
    std::function<double(double)> formula; // of one open uniform
};

std::vector<Law> laws() {
    return {
        {"exponential",
         [](VslStream* s, int n, double* r) { return vdRngExponential(kAcc, s, n, r, 0.5, 2.0); },
         [](double u) {
             const double x = 0.5 - 2.0 * std::log1p(-u);
             return x < 0.5 ? 0.5 : x;
         }},
        {"rayleigh",
         [](VslStream* s, int n, double* r) { return vdRngRayleigh(kAcc, s, n, r, 1.0, 3.0); },
         [](double u) {
             const double x = 1.0 + 3.0 * std::sqrt(-std::log1p(-u));
             return x < 1.0 ? 1.0 : x;
         }},
        {"gumbel",
         [](VslStream* s, int n, double* r) { return vdRngGumbel(0, s, n, r, -1.0, 0.5); },
         [](double u) { return -1.0 + 0.5 * std::log(-std::log1p(-u)); }},
        {"cauchy", [](VslStream* s, int n, double* r) { return vdRngCauchy(0, s, n, r, 2.0, 0.25); },
         [](double u) { return 2.0 + 0.25 * std::tan(M_PI * (u - 0.5)); }},
    };
}

} // namespace

TEST(VariateInversions, AreTheirFormulasOfOneCallOfUniformsOnEveryGenerator) {
    const int generators[] = {VSL_BRNG_SFMT19937, VSL_BRNG_MT19937, VSL_BRNG_MT2203 + 5,
                              VSL_BRNG_MRG32K3A,  VSL_BRNG_WH + 3,  VSL_BRNG_SOBOL,
                              VSL_BRNG_NIEDERR};
    struct Threads {
        int before = mkl_get_max_threads();
        ~Threads() { mkl_set_num_threads(before); }
    } kept;
    for (const int threads : {1, 4})
        for (const int n : {1, 2047, 2049, 3 * 2048 + 5, (1 << 17) + 1}) {
            mkl_set_num_threads(threads);
            for (const int brng : generators)
                for (const Law& law : laws()) {
                    SCOPED_TRACE(testing::Message() << law.name << " of " << n << " from "
                                                    << std::hex << brng << std::dec << " on "
                                                    << threads << " threads");
                    VslStream* s = nullptr;
                    VslStream* twin = nullptr;
                    // The quasi-random sequences take their dimension for a seed.
                    const uint32_t seed =
                        brng == VSL_BRNG_SOBOL || brng == VSL_BRNG_NIEDERR ? 3 : 4321;
                    ASSERT_EQ(vslNewStream(&s, brng, seed), 0);
                    ASSERT_EQ(vslNewStream(&twin, brng, seed), 0);
                    std::vector<double> x(static_cast<size_t>(n)), u(static_cast<size_t>(n));
                    ASSERT_EQ(law.draw(s, n, x.data()), 0);
                    ASSERT_EQ(twin->gen->open_uniform(u.data(), n), 0);
                    int wrong = 0;
                    for (size_t i = 0; i < size_t(n) && wrong < 3; ++i) {
                        const double want = law.formula(u[i]);
                        if (bits_of(x[i]) == bits_of(want)) continue;
                        ADD_FAILURE() << "element " << i << " of uniform " << std::hexfloat
                                      << u[i] << ": " << x[i] << ", want " << want;
                        ++wrong;
                    }
                    // Both streams go on with the same numbers.
                    double next[3], twin_next[3];
                    ASSERT_EQ(s->gen->open_uniform(next, 3), 0);
                    ASSERT_EQ(twin->gen->open_uniform(twin_next, 3), 0);
                    for (int k = 0; k < 3; ++k) EXPECT_EQ(bits_of(next[k]), bits_of(twin_next[k]));
                    vslDeleteStream(&s);
                    vslDeleteStream(&twin);
                }
        }
}
