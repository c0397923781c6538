// The real conjugate and biconjugate gradient solvers on matrices whose rows
// were filled in random order (their arrays scattered over the heap), with
// empty off-diagonal rows and rows kept in insertion order: the residual
// A x - b, formed here from the entry list, is small.
#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_iterative.h"
#include "sparse_test_util.h"

namespace {

using Entries = std::vector<std::tuple<uint64_t, uint64_t, double>>;

// A diagonally dominant n x n matrix: diagonal 4 + i/n, and for every third
// row none, for the others a few random off-diagonal entries (mirrored when
// symmetric), listed in random order.
Entries dominant(uint64_t n, bool symmetric, uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    Entries e;
    for (uint64_t i = 0; i < n; ++i) {
        e.emplace_back(i, i, 4.0 + double(i) / double(n));
        if (i % 3 == 0) continue;
        for (int k = 0; k < 3; ++k) {
            const uint64_t j = gen() % n;
            if (j == i) continue;
            const double v = u(gen);
            e.emplace_back(i, j, v);
            if (symmetric) e.emplace_back(j, i, v);
        }
    }
    std::shuffle(e.begin(), e.end(), gen);
    return e;
}

double residual(uint64_t n, const Entries& e, const std::vector<double>& x,
                const std::vector<double>& b) {
    std::vector<double> ax(n, 0.0);
    for (auto [i, j, v] : e) ax[i] += v * x[j];
    double worst = 0;
    for (uint64_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(ax[i] - b[i]));
    return worst;
}

} // namespace

TEST(SparseIterative, SolversOnScatteredRows) {
    const uint64_t n = 300;
    std::vector<double> b(n);
    for (uint64_t i = 0; i < n; ++i) b[i] = std::sin(double(i));
    for (bool unsorted : {false, true})
        for (bool cg : {true, false}) {
            const Entries e = dominant(n, cg, 5);
            SparsePtr A = make_real(n, n);
            if (unsorted) {
                ASSERT_EQ(sp_set_property(A.get(), SPARSE_PROP_UNSORTED_ROWS), 0);
            }
            for (auto [i, j, v] : e) ASSERT_EQ(sp_insert_entry_real(A.get(), i, j, v), 0);
            ASSERT_EQ(sp_end_construction(A.get()), 0);
            std::vector<double> x = b;
            const int st = cg ? sp_conjgrad_real(A.get(), x.data(), 500, 1e-12)
                              : sp_biconjgrad_real(A.get(), x.data(), 500, 1e-12);
            ASSERT_EQ(st, 0) << unsorted << cg;
            EXPECT_LT(residual(n, e, x, b), 1e-10) << unsorted << cg;
        }
}
