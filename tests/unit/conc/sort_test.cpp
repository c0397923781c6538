// The concurrent layer's sorts: doubles of both signs of NaN (plain, missing
// and others), infinities and signed zeros come back as a permutation in the
// engine's class order, short and long, all-NaN and NaN-free; records keep
// their positions, and the robust sort is stable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "conc_sort.h"

namespace {

double d(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

uint64_t u(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// 0 plain NaN, 1 other NaN, 2 number.
int cls(double x) {
    const uint64_t b = u(x);
    if ((b & 0x7FFFFFFFFFFFFFFFull) <= 0x7FF0000000000000ull) return 2;
    return ((b >> 48) & 0x7FFF) == 0x7FF8 ? 0 : 1;
}

const uint64_t kSpecials[] = {
    0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FF8000000000123ull, // plain NaNs
    0x7FFFFFFF0000FFFFull, 0xFFFFFFFF00000003ull, 0x7FF4000000000000ull, // missing, others
    0xFFF0000000000001ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull, // NaN, +-Inf
    0x8000000000000000ull, 0x0000000000000000ull,                        // -0, +0
};

std::vector<double> column(size_t n, unsigned seed, int nan_share) {
    std::mt19937_64 rng(seed);
    std::vector<double> v(n);
    for (auto& x : v)
        x = int(rng() % 100) < nan_share
                ? d(kSpecials[rng() % (sizeof kSpecials / sizeof kSpecials[0])])
                : double(int64_t(rng() % 2001) - 1000) / 8;
    return v;
}

void expect_sorted_permutation(std::vector<double> v) {
    std::vector<uint64_t> before;
    for (double x : v) before.push_back(u(x));
    tbb_sort(v.data(), int64_t(v.size()), 1);
    std::vector<uint64_t> after;
    for (size_t i = 0; i < v.size(); ++i) {
        after.push_back(u(v[i]));
        if (i) {
            ASSERT_LE(cls(v[i - 1]), cls(v[i])) << i;
            if (cls(v[i]) == 2 && cls(v[i - 1]) == 2) {
                ASSERT_LE(v[i - 1], v[i]) << i;
            }
        }
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
}

} // namespace

TEST(ConcSort, DoublesInClassOrder) {
    for (size_t n : {size_t(2), size_t(11), size_t(5000), size_t(70000)})
        for (int share : {0, 10, 100})
            expect_sorted_permutation(column(n, unsigned(n + share), share));
}

TEST(ConcSort, Records) {
    std::vector<double> v = column(60000, 5, 20);
    std::vector<tbbSortRecord> r(v.size()), s(v.size());
    for (size_t i = 0; i < v.size(); ++i) r[i] = s[i] = {v[i], 0, i};
    tbb_sort_struct(r.data(), int64_t(r.size()), 0);
    tbb_sort_struct_robust(s.data(), int64_t(s.size()), 0);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(u(v[r[i].position]), u(r[i].value));
        if (i) {
            EXPECT_LE(cls(r[i - 1].value), cls(r[i].value));
            if (cls(s[i].value) == cls(s[i - 1].value) &&
                (cls(s[i].value) < 2 || u(s[i].value) == u(s[i - 1].value))) {
                EXPECT_LT(s[i - 1].position, s[i].position) << "stable at " << i;
            }
        }
    }
}
