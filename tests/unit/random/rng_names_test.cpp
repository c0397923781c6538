// Generator names as rndcreatestate and rndsetglobalstate read them: case,
// whole names, prefixes with member numbers, "sobol" with its end, "nieder"
// as the Niederreiter prefix, and the names each list lacks.
#include <gtest/gtest.h>

#include <cmath>

#include "random/vsl_state.h"

using mkl::VSL_BRNG_MRG32K3A;
using mkl::VSL_BRNG_MT19937;
using mkl::VSL_BRNG_MT2203;
using mkl::VSL_BRNG_NIEDERR;
using mkl::VSL_BRNG_SFMT19937;
using mkl::VSL_BRNG_SOBOL;
using mkl::VSL_BRNG_WH;

// A number after a prefix is both added to the generator's base code and returned as the member.
// In "wh--3" the first dash ends the prefix and the rest reads as -3, so the expected code is the
// base less 3; "wh-" with nothing after it gives member 0.
TEST(RngNames, BothListsResolveTheSameNames) {
    const struct {
        const char* name;
        int brng;
        int64_t member;
    } cases[] = {
        {"mt19937fast", VSL_BRNG_SFMT19937, 0},
        {"MT19937FAST", VSL_BRNG_SFMT19937, 0},
        {"mt19937", VSL_BRNG_MT19937, 0},
        {"Mt19937", VSL_BRNG_MT19937, 0},
        {"mrg32k3a", VSL_BRNG_MRG32K3A, 0},
        {"mt2203-6023", VSL_BRNG_MT2203 + 6023, 6023},
        {"MT2203- 12", VSL_BRNG_MT2203 + 12, 12},
        {"wh-271", VSL_BRNG_WH + 271, 271},
        {"wh-", VSL_BRNG_WH, 0},
        {"wh--3", int(uint32_t(VSL_BRNG_WH) - 3u), -3},
        {"sobol", VSL_BRNG_SOBOL, 0},
        {"SoBoL", VSL_BRNG_SOBOL, 0},
        {"nieder", VSL_BRNG_NIEDERR, 0},
        {"niederreiter", VSL_BRNG_NIEDERR, 0},
        {"NIEDERanything", VSL_BRNG_NIEDERR, 0},
    };
    for (RngList list : {RngList::CreateState, RngList::SetGlobal}) {
        for (const auto& c : cases) {
            RngChoice r{};
            // A refused name ends the test here, before the fields of r are compared.
            ASSERT_TRUE(resolve_rng_name(c.name, list, &r)) << c.name;
            EXPECT_EQ(r.brng, c.brng) << c.name;
            EXPECT_EQ(r.member, c.member) << c.name;
            EXPECT_EQ(r.quasi, c.brng == VSL_BRNG_SOBOL || c.brng == VSL_BRNG_NIEDERR) << c.name;
        }
    }
}

TEST(RngNames, UnknownNames) {
    // Near misses: a whole name one character short or long is refused, and so is a member prefix
    // without its dash, although "wh-" alone resolves.
    for (const char* name : {"", "sobolx", "sobo", "niede", "mt19937x", "mt1993", "mt19937fas",
                             "sfmt19937x", "mrg32k3", "wh", "mt2203", "xmt19937"}) {
        RngChoice r{};
        EXPECT_FALSE(resolve_rng_name(name, RngList::CreateState, &r)) << name;
        EXPECT_FALSE(resolve_rng_name(name, RngList::SetGlobal, &r)) << name;
    }
    // "sfmt19937" is a name of rndcreatestate only.
    RngChoice r{};
    EXPECT_TRUE(resolve_rng_name("SFMT19937", RngList::CreateState, &r));
    EXPECT_EQ(r.brng, VSL_BRNG_SFMT19937);
    EXPECT_FALSE(resolve_rng_name("sfmt19937", RngList::SetGlobal, &r));
}

TEST(RngNames, Seeds) {
    // 4294967297 is 2^32 + 1 and wraps to 1; -1 wraps to 2^32 - 1, and fractions are cut off.
    EXPECT_EQ(plain_seed(4294967297.0), 1u);
    EXPECT_EQ(plain_seed(-1.0), 4294967295u);
    EXPECT_EQ(plain_seed(7.9), 7u);
    EXPECT_EQ(plain_seed(std::nan("")), 0u);
    // 1e19 lies above 2^63, about 9.22e18, and gives 0 instead of its remainder modulo 2^32, which
    // is not zero.
    EXPECT_EQ(plain_seed(1e19), 0u);
    EXPECT_EQ(variate_seed(4294967298.5), 2u);
    // A negative seed of the variate intrinsics is the clock's second.
    const uint32_t before = clock_seed();
    // The clock is read on both sides of the call, so a second that ticks over in between still
    // matches one reading.
    const uint32_t seed = variate_seed(-5.0);
    const uint32_t after = clock_seed();
    EXPECT_TRUE(seed == before || seed == after);
}
