// lncdfndll and lncdfncdll over long vectors, where the tails' continued
// fractions run four to a group in an order of their own, against the same
// values passed one element to a call: every element must come back with
// the bits it gets alone, whatever its neighbours and its place in a block.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "liborvik_handle.h"

namespace {

// Every branch of both procedures, the block boundary (256) crossed, and
// missing values among them, in a shuffled order.
std::vector<double> mixed_values() {
    std::vector<double> v;
    for (double x = -60; x <= 45; x += 0.173) v.push_back(x);
    for (double x : {-1e12, -1e10, -35.0, -8.3, -3.15, -2.8, -1.8, -1e-21, 0.0, 1e-21, 1.8, 2.8,
                     3.15, 8.3, 35.0, 1e10, 1e12, double(INFINITY), -double(INFINITY)})
        v.push_back(x);
    v.push_back(liborvik::from_bits(liborvik::MISSING));
    v.push_back(NAN);
    std::mt19937_64 rng(7);
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

TEST(NormalTailBlocks, EachElementAsAlone) {
    for (const char* name : {"lncdfndll", "lncdfncdll"}) {
        auto f = liborvik::procedure<liborvik::P3>(name);
        ASSERT_NE(f, nullptr);
        const std::vector<double> in = mixed_values();
        std::vector<double> all = in;
        double rows = double(all.size()), one = 1;
        f(all.data(), &rows, &one);
        size_t differ = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            double alone = in[i];
            f(&alone, &one, &one);
            differ += liborvik::bits(alone) != liborvik::bits(all[i]);
        }
        EXPECT_EQ(differ, 0u) << name;
    }
}

// A sorted input, where almost every block takes one way throughout and is
// worked out without queues, rising and falling, with the few blocks at a
// change of way between them: each element as it comes alone.
TEST(NormalTailBlocks, SortedRunsAsAlone) {
    std::vector<double> rising;
    for (double x = -1e11; x < -1e9; x *= 0.97) rising.push_back(x);
    for (double x = -60; x <= 45; x += 0.0123) rising.push_back(x);
    std::vector<double> falling(rising.rbegin(), rising.rend());
    for (const char* name : {"lncdfndll", "lncdfncdll"}) {
        auto f = liborvik::procedure<liborvik::P3>(name);
        ASSERT_NE(f, nullptr);
        for (const auto* in : {&rising, &falling}) {
            std::vector<double> all = *in;
            double rows = double(all.size()), one = 1;
            f(all.data(), &rows, &one);
            size_t differ = 0;
            for (size_t i = 0; i < in->size(); ++i) {
                double alone = (*in)[i];
                f(&alone, &one, &one);
                differ += liborvik::bits(alone) != liborvik::bits(all[i]);
            }
            EXPECT_EQ(differ, 0u) << name << (in == &rising ? " rising" : " falling");
        }
    }
}

} // namespace
