// Gamma numbers of a shape per element in one call are those of one call
// per element, bit for bit, and leave the stream where those calls leave it:
// shapes from 1 up (the non-central chi-square's addends) and below 1, on
// the twisters (read in blocks) and on generators read number by number,
// short calls and long ones, one thread and four.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "mkl.h"
#include "mkl_vsl_variates.h"
#include "vsl/gamma_shapes.h"
#include "vsl/generator.h"
#include "../same_bits.h"

using namespace mkl;

namespace {

using test_bits::bits_of;

constexpr int kAcc = VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE;

} // namespace

TEST(GammaOfShapes, AreTheNumbersOfOneCallPerElement) {
    struct Threads {
        int before = mkl_get_max_threads();
        ~Threads() { mkl_set_num_threads(before); }
    } kept;
    const int generators[] = {VSL_BRNG_SFMT19937, VSL_BRNG_MT19937, VSL_BRNG_MT2203 + 5,
                              VSL_BRNG_MRG32K3A};
    std::mt19937 g(7);
    for (const int threads : {1, 4})
        for (const int n : {1, 5, 3000, 20000}) {
            mkl_set_num_threads(threads);
            // Counts of a Poisson law as shapes, a few large, a few below 1.
            std::vector<double> shapes(static_cast<size_t>(n));
            for (double& a : shapes) {
                const unsigned w = g() % 100;
                a = w < 80 ? 1.0 + w % 6 : w < 90 ? 20.0 + w : 0.05 + 0.01 * (w - 90);
            }
            for (const int brng : generators) {
                SCOPED_TRACE(testing::Message() << n << " from " << std::hex << brng << std::dec
                                                << " on " << threads << " threads");
                VslStream* s = nullptr;
                VslStream* twin = nullptr;
                ASSERT_EQ(vslNewStream(&s, brng, 99), 0);
                ASSERT_EQ(vslNewStream(&twin, brng, 99), 0);
                std::vector<double> x(static_cast<size_t>(n)), want(static_cast<size_t>(n));
                ASSERT_EQ(vsl::gamma_of_shapes(kAcc, s, n, x.data(), shapes.data(), 0.5, 2.0), 0);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(
                        vdRngGamma(kAcc, twin, 1, &want[size_t(i)], shapes[size_t(i)], 0.5, 2.0),
                        0);
                int wrong = 0;
                for (size_t i = 0; i < size_t(n) && wrong < 3; ++i)
                    if (bits_of(x[i]) != bits_of(want[i])) {
                        ADD_FAILURE() << "element " << i << " of shape " << shapes[i] << ": "
                                      << x[i] << ", want " << want[i];
                        ++wrong;
                    }
                double next[3], twin_next[3];
                ASSERT_EQ(s->gen->open_uniform(next, 3), 0);
                ASSERT_EQ(twin->gen->open_uniform(twin_next, 3), 0);
                for (int k = 0; k < 3; ++k) EXPECT_EQ(bits_of(next[k]), bits_of(twin_next[k]));
                vslDeleteStream(&s);
                vslDeleteStream(&twin);
            }
        }
}

TEST(GammaOfShapes, RefusesABadShapeBeforeDrawing) {
    VslStream* s = nullptr;
    VslStream* twin = nullptr;
    ASSERT_EQ(vslNewStream(&s, VSL_BRNG_MT19937, 3), 0);
    ASSERT_EQ(vslNewStream(&twin, VSL_BRNG_MT19937, 3), 0);
    const double shapes[] = {2.0, 0.0, 3.0};
    double x[3];
    EXPECT_EQ(vsl::gamma_of_shapes(kAcc, s, 3, x, shapes, 0.0, 1.0), VSL_ERROR_BADARGS);
    const double nan_shapes[] = {2.0, NAN};
    EXPECT_EQ(vsl::gamma_of_shapes(kAcc, s, 2, x, nan_shapes, 0.0, 1.0), VSL_ERROR_BADARGS);
    EXPECT_EQ(vsl::gamma_of_shapes(kAcc, s, 1, x, shapes, 0.0, 0.0), VSL_ERROR_BADARGS);
    EXPECT_EQ(vsl::gamma_of_shapes(kAcc, s, 1, x, nullptr, 0.0, 1.0), VSL_ERROR_NULL_PTR);
    double u, v;
    ASSERT_EQ(s->gen->open_uniform(&u, 1), 0);
    ASSERT_EQ(twin->gen->open_uniform(&v, 1), 0);
    EXPECT_EQ(bits_of(u), bits_of(v));
    vslDeleteStream(&s);
    vslDeleteStream(&twin);
}
