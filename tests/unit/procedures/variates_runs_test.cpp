// Gamma and beta variates drawn many to a call, where a run of elements with
// one parameter set draws from uniforms made ahead, against the same
// variates drawn one element to a call from a copy of the state: the values
// and the state written back must agree bit for bit, so the batched draw
// takes exactly the uniforms, in exactly the order, of the element-by-element
// one.
#include <cstring>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "liborvik_handle.h"

namespace {

using Km8 = int32_t (*)(void*, void*, void*, void*, void*, void*, void*, void*);
using Km11 = int32_t (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                         void*);
using Lc7 = int32_t (*)(void*, void*, void*, void*, void*, void*, void*);
using Lc10 = int32_t (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*);

std::vector<double> km_state(double seed) {
    std::vector<double> s(500, 0.0);
    s[1] = seed;
    return s;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), 8 * a.size()) == 0;
}

// Parameters by element (one value per element of an n x 1 output, the same
// shape as the output); equal neighbours make runs.
struct Case {
    const char* what;
    std::vector<double> a, b; // b empty for the gamma
};

std::vector<double> repeat(std::initializer_list<std::pair<double, int>> runs) {
    std::vector<double> v;
    for (auto [x, n] : runs) v.insert(v.end(), n, x);
    return v;
}

const Case CASES[] = {
    {"gamma 2.5", repeat({{2.5, 400}}), {}},
    // Many buffers of uniforms made ahead, so that passes cut by a buffer's
    // end and logarithmic tests of every closeness come up many times.
    {"gamma 2.5 over many buffers", repeat({{2.5, 30000}}), {}},
    {"gamma 1.3 and 300 over many buffers", repeat({{1.3, 20000}, {300, 20000}}), {}},
    {"gamma just above 1", repeat({{1.0000001, 300}}), {}},
    {"gamma 40 and 1e8", repeat({{40, 200}, {1e8, 200}}), {}},
    {"gamma runs of every length around the cut-over",
     repeat({{3, 15}, {3.5, 16}, {4, 17}, {0.5, 40}, {1, 20}, {7, 1}, {-1, 30}, {2, 33}}),
     {}},
    {"beta 2, 5", repeat({{2, 400}}), repeat({{5, 400}})},
    {"beta 5, 2 (mirrored)", repeat({{5, 300}}), repeat({{2, 300}})},
    {"beta below 1", repeat({{0.5, 300}}), repeat({{0.7, 300}})},
    {"beta tiny and large", repeat({{1e-3, 200}, {300, 200}}), repeat({{0.4, 200}, {1e4, 200}})},
    {"beta runs and a bad pair", repeat({{2, 15}, {2, 16}, {3, 40}, {-1, 20}, {0.9, 30}}),
     repeat({{4, 15}, {5, 16}, {3, 40}, {2, 20}, {0.9, 30}})},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class VariateRuns : public ::testing::TestWithParam<Case> {};

TEST_P(VariateRuns, KmAsOneElementAtATime) {
    const Case& c = GetParam();
    const bool beta = !c.b.empty();
    auto gam = liborvik::procedure<Km8>("rndgamdll_KM");
    auto bet = liborvik::procedure<Km11>("rndbetadll_KM");
    ASSERT_TRUE(gam && bet);
    double n = double(c.a.size()), one = 1, status = 0;
    std::vector<double> whole(c.a.size()), single(c.a.size());
    std::vector<double> s1 = km_state(987), s2 = km_state(987);
    std::vector<double> a = c.a, b = c.b;
    if (beta)
        bet(s1.data(), whole.data(), &n, &one, a.data(), &n, &one, b.data(), &n, &one, &status);
    else
        gam(s1.data(), whole.data(), &n, &one, a.data(), &n, &one, &status);
    for (size_t i = 0; i < c.a.size(); ++i) {
        if (beta)
            bet(s2.data(), &single[i], &one, &one, &a[i], &one, &one, &b[i], &one, &one, &status);
        else
            gam(s2.data(), &single[i], &one, &one, &a[i], &one, &one, &status);
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(same_bits(whole, single)) << c.what;
    EXPECT_TRUE(same_bits(s1, s2)) << c.what;
}

TEST_P(VariateRuns, LcAsOneElementAtATime) {
    const Case& c = GetParam();
    const bool beta = !c.b.empty();
    auto gam = liborvik::procedure<Lc7>("rndgamdll_LC");
    auto bet = liborvik::procedure<Lc10>("rndbetadll_LC");
    ASSERT_TRUE(gam && bet);
    double n = double(c.a.size()), one = 1;
    std::vector<double> whole(c.a.size()), single(c.a.size());
    std::vector<double> s1 = {12345, 1664525, 1013904223, 12345}, s2 = s1;
    std::vector<double> a = c.a, b = c.b;
    if (beta)
        bet(s1.data(), whole.data(), &n, &one, a.data(), &n, &one, b.data(), &n, &one);
    else
        gam(s1.data(), whole.data(), &n, &one, a.data(), &n, &one);
    for (size_t i = 0; i < c.a.size(); ++i) {
        if (beta)
            bet(s2.data(), &single[i], &one, &one, &a[i], &one, &one, &b[i], &one, &one);
        else
            gam(s2.data(), &single[i], &one, &one, &a[i], &one, &one);
    }
    EXPECT_TRUE(same_bits(whole, single)) << c.what;
    EXPECT_TRUE(same_bits(s1, s2)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Procedures, VariateRuns, ::testing::ValuesIn(CASES));

} // namespace
