// The engine's own multiply kernels: each method against a reference, the
// bit-identity the summation order promises, and the size rule of the
// automatic choice at its thresholds.
#include <string>
#include <vector>

#include "linalg.h"
#include "linalg_fixture.h"
#include "workspace.h"

using namespace la;

namespace {

WorkspaceInfo tuned_workspace(int32_t tile, int32_t column_block, int32_t depth_block) {
    WorkspaceInfo ws{};
    ws.matmul_tuning[MATMUL_TILE_WIDTH] = tile;
    ws.matmul_tuning[MATMUL_COLUMN_BLOCK] = column_block;
    ws.matmul_tuning[MATMUL_DEPTH_BLOCK] = depth_block;
    return ws;
}

std::vector<double> run(WorkspaceInfo* ws, uint32_t method, const std::vector<double>& a,
                        const std::vector<double>& b, uint64_t m, uint64_t k, uint64_t n) {
    std::vector<double> r(m * n + 1, -99.0);
    matmul_dispatch(ws, a.data(), b.data(), r.data(), m, k, n, method);
    EXPECT_EQ(r[m * n], -99.0) << "written past the result";
    r.pop_back();
    return r;
}

} // namespace

TEST(MatmulKernels, EveryMethodMatchesTheReference) {
    WorkspaceInfo ws = tuned_workspace(5, 128, 128);
    // Sizes around each kernel's own edges: tiles of 5 with a remainder, more
    // than one column and depth block, gather buffers past the stack block.
    const struct {
        uint64_t m, k, n;
    } sizes[] = {{1, 1, 1},       {3, 4, 5},    {4, 7, 6},    {17, 3, 11}, {9, 300, 7},
                 {130, 140, 135}, {2, 5000, 3}, {33, 1, 260}, {5, 2100, 9}};
    const uint32_t methods[] = {0, 1, 2, 3, 4, 5, 0xFFFFFFFFu};
    uint64_t seed = 10;
    for (const auto& s : sizes) {
        auto a = random_values(s.m * s.k, seed++), b = random_values(s.k * s.n, seed++);
        auto want = reference_product(a, b, s.m, s.k, s.n);
        auto naive = run(&ws, MATMUL_NAIVE, a, b, s.m, s.k, s.n);
        for (uint32_t method : methods) {
            SCOPED_TRACE(std::to_string(s.m) + "x" + std::to_string(s.k) + "x" +
                         std::to_string(s.n) + " method " + std::to_string(method));
            auto got = run(&ws, method, a, b, s.m, s.k, s.n);
            expect_close(got.data(), want, 1e-12 * static_cast<double>(s.k));
            // One order of additions: bit for bit the triple loop, except
            // the blocked kernel once k spans more than one depth block.
            bool blocked =
                method == MATMUL_BLOCKED ||
                (method == MATMUL_AUTO && matmul_auto_choice(s.m, s.k, s.n) == MATMUL_BLOCKED);
            if (blocked && s.k > 128) continue;
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(bits_of(got[i]), bits_of(naive[i])) << "element " << i;
        }
    }
}

TEST(MatmulKernels, EmptyDimensions) {
    WorkspaceInfo ws = tuned_workspace(5, 128, 128);
    for (uint32_t method = 0; method <= 5; ++method) {
        SCOPED_TRACE(method);
        // k = 0: every element is +0.0.
        std::vector<double> r(6, -1.0);
        matmul_dispatch(&ws, nullptr, nullptr, r.data(), 2, 0, 3, method);
        for (double x : r) EXPECT_EQ(bits_of(x), 0u);
        // m = 0 or n = 0: nothing is written.
        std::vector<double> untouched(4, -1.0);
        matmul_dispatch(&ws, nullptr, nullptr, untouched.data(), 0, 2, 2, method);
        matmul_dispatch(&ws, nullptr, nullptr, untouched.data(), 2, 2, 0, method);
        for (double x : untouched) EXPECT_EQ(x, -1.0);
    }
}

TEST(MatmulKernels, BlockedPartialSumsFollowTheDepthBlock) {
    // In order: ((1 + 0) + 1e16) - 1e16 = 0, the 1 lost in rounding. With a
    // depth block of 2 the second block sums to 0 on its own and is added to
    // the first block's 1.
    const std::vector<double> a = {1.0, 0.0, 1e16, -1e16};
    const std::vector<double> b = {1.0, 1.0, 1.0, 1.0};
    WorkspaceInfo ws = tuned_workspace(5, 128, 2);
    double blocked = -1, naive = -1;
    matmul_dispatch(&ws, a.data(), b.data(), &naive, 1, 4, 1, MATMUL_NAIVE);
    matmul_dispatch(&ws, a.data(), b.data(), &blocked, 1, 4, 1, MATMUL_BLOCKED);
    EXPECT_EQ(naive, 0.0);
    EXPECT_EQ(blocked, 1.0);
    ws.matmul_tuning[MATMUL_DEPTH_BLOCK] = 4; // k within one block: the in-order sum
    matmul_dispatch(&ws, a.data(), b.data(), &blocked, 1, 4, 1, MATMUL_BLOCKED);
    EXPECT_EQ(blocked, 0.0);
    // Tuning values below 1 are taken as 1 instead of looping for ever.
    WorkspaceInfo zero = tuned_workspace(0, 0, 0);
    auto x = random_values(12, 5), y = random_values(12, 6);
    for (uint32_t method : {MATMUL_GATHER_TILES, MATMUL_BLOCKED}) {
        auto got = run(&zero, method, x, y, 3, 4, 3);
        expect_close(got.data(), reference_product(x, y, 3, 4, 3), 1e-14);
    }
}

TEST(MatmulKernels, AutomaticChoiceAtItsThresholds) {
    // s = (m + n) k + m n.
    const struct {
        uint64_t m, k, n;
        uint32_t method;
    } cases[] = {
        {1, 255, 1, MATMUL_NAIVE},            // s = 511
        {1, 255, 2, MATMUL_GATHER_COLUMNS},   // s = 767
        {100, 150, 100, MATMUL_GATHER_TILES}, // s = 40000: not yet blocked
        {1, 13333, 2, MATMUL_BLOCKED},        // s = 40001
        {3, 7999, 0, MATMUL_GATHER_COLUMNS},  // m n = 0, s = 23997
        {3999, 5, 1, MATMUL_GATHER_COLUMNS},  // m n = 3999, s = 23999
        {4000, 4, 1, MATMUL_GATHER_TILES},    // m n = 4000, s = 20004
        {2000, 5, 2, MATMUL_GATHER_TILES},    // m n = 4000, s = 14010
    };
    for (const auto& c : cases)
        EXPECT_EQ(matmul_auto_choice(c.m, c.k, c.n), c.method) << c.m << "x" << c.k << "x" << c.n;
}

TEST(MatmulKernels, GatherKernelPageTest) {
    const struct {
        uint64_t m, k, n;
        int gathers;
    } cases[] = {
        {1000, 1000, 100, 1}, // P = 49, Q = 1.049
        {5, 3, 1000, 0},      // P = 1, Q = 1.2
        {1000, 2048, 1, 0},   // k n = 2048: no test at all
        {0, 3000, 100, 0},    // m = 0: Q is infinite
        {100, 3000, 1, 0},    // one column never gathers
    };
    for (const auto& c : cases)
        EXPECT_EQ(matmul_kernel_gather_gathers(c.m, c.k, c.n), c.gathers)
            << c.m << "x" << c.k << "x" << c.n;
}
