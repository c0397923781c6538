// Element-wise results written straight into the result's row lists, with the
// library's own operations inlined: every stored value must carry the bits of
// the operation applied to the operands' elements in the operation's order
// (NaN payloads, missing values and infinities included), every unstored
// position a zero result, on random operands of every shape class, in both
// orders of a sparse and a dense operand, empty, all-zero and with repeated
// entries merged, and rows past the prefetch distance.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mkl.h"
#include "sparse_ew.h"
#include "sparse_ops.h"
#include "sparse_test_util.h"

namespace {

uint64_t bits(double x) {
    uint64_t u;
    std::memcpy(&u, &x, 8);
    return u;
}

double from_bits(uint64_t u) {
    double x;
    std::memcpy(&x, &u, 8);
    return x;
}

// Values whose results differ by the order of the operands or by their bits:
// two NaN payloads (one of them the missing value), infinities, a negative
// zero's partner and plain numbers.
double special(std::mt19937_64& gen) {
    static const double values[] = {
        from_bits(0x7FFFFFFF00000000ull),
        from_bits(0x7FF8000000000123ull),
        1.0 / 0.0,
        -1.0 / 0.0,
        -2.5,
        3.0,
        0.1,
        -7.0,
    };
    return values[gen() % (sizeof values / sizeof values[0])];
}

// A finished rows x cols operand: each position stored with the given
// density, some of them stored twice (merged by the end of construction)
// when repeats is set; the values small integers or, with specials set,
// the values above.
SparsePtr operand(std::mt19937_64& gen, uint64_t rows, uint64_t cols, double density, bool specials,
                  bool repeats) {
    SparsePtr A = make_real(rows, cols);
    if (repeats) sp_set_property(A.get(), SPARSE_PROP_UNSORTED_ROWS);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t j = 0; j < cols; ++j) {
            if (u(gen) >= density) continue;
            const double v = specials ? special(gen) : double(int(gen() % 9) - 4);
            EXPECT_EQ(sp_insert_entry_real(A.get(), i, j, v == 0.0 ? 5.0 : v), 0);
            if (repeats && u(gen) < 0.3) {
                EXPECT_EQ(sp_insert_entry_real(A.get(), i, j, 2.0), 0);
            }
        }
    if (sparse_get_state(A.get()) == SPARSE_STATE_NEW) sparse_set_state(A.get(), SPARSE_STATE_OPEN);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

// Every position of the finished result T against want: a stored entry has
// want's bits, an unstored one a zero want; the stored count is the nonzero
// count and each row is in strict column order.
void expect_result(sparseMatrix* T, const std::vector<double>& want, uint64_t n, const char* what,
                   uint64_t seed) {
    uint64_t stored = 0;
    std::vector<char> seen(want.size(), 0);
    for (uint64_t i = 0; T->table && i < T->table->rows; ++i) {
        const RowView r = row_of(T, i);
        for (size_t e = 0; e < r.cols.size(); ++e) {
            ASSERT_LT(r.cols[e], n);
            if (e) {
                ASSERT_LT(r.cols[e - 1], r.cols[e]) << what << " seed " << seed;
            }
            const uint64_t k = i * n + r.cols[e];
            seen[k] = 1;
            ++stored;
            ASSERT_EQ(bits(r.values[e]), bits(want[k]))
                << what << " seed " << seed << " at " << i << "," << r.cols[e];
        }
    }
    uint64_t nonzero = 0;
    for (size_t k = 0; k < want.size(); ++k) {
        nonzero += want[k] != 0.0;
        if (!seen[k]) {
            ASSERT_EQ(want[k], 0.0) << what << " seed " << seed << " at " << k;
        }
    }
    EXPECT_EQ(stored, nonzero) << what << " seed " << seed;
}

double at(const std::vector<double>& d, uint64_t rows, uint64_t cols, uint64_t i, uint64_t j) {
    return d[(rows == 1 ? 0 : i) * cols + (cols == 1 ? 0 : j)];
}

// The library's operations (inlined by the direct writers) and one that
// goes through its pointer.
const EwRealFn OPERATIONS[] = {sp_op_add, sp_op_sub, sp_op_mul, sp_op_gt, sp_op_max};

} // namespace

TEST(SparseElementwiseDirect, SparsePairsCarryTheOperationsBits) {
    const uint64_t m = 40, n = 9;
    const std::pair<uint64_t, uint64_t> shapes[] = {{1, 1}, {1, n}, {m, 1}, {m, n}};
    uint64_t seed = 0;
    for (auto [ra, ca] : shapes)
        for (auto [rb, cb] : shapes)
            for (double density : {0.0, 0.3, 1.0})
                for (EwRealFn f : OPERATIONS) {
                    ++seed;
                    std::mt19937_64 gen(seed);
                    const bool specials = seed % 2 == 0;
                    SparsePtr a = operand(gen, ra, ca, density, specials, !specials);
                    SparsePtr b = operand(gen, rb, cb, 0.3, specials, seed % 3 == 0);
                    const std::vector<double> da = dense_of(a.get()), db = dense_of(b.get());
                    const uint64_t rm = std::max(ra, rb), rn = std::max(ca, cb);
                    std::vector<double> want(rm * rn);
                    for (uint64_t i = 0; i < rm; ++i)
                        for (uint64_t j = 0; j < rn; ++j)
                            want[i * rn + j] = f(at(da, ra, ca, i, j), at(db, rb, cb, i, j));
                    SparsePtr T = make_real(rm, rn);
                    ASSERT_EQ(sparse_ew_ss(a.get(), b.get(), T.get(), f), 0) << "seed " << seed;
                    ASSERT_EQ(sp_end_construction(T.get()), 0);
                    expect_result(T.get(), want, rn, "sparse pair", seed);
                }
}

TEST(SparseElementwiseDirect, SparseWithDenseInBothOrdersCarriesTheOperationsBits) {
    const uint64_t m = 40, n = 9;
    const std::pair<uint64_t, uint64_t> shapes[] = {{1, 1}, {1, n}, {m, 1}, {m, n}};
    uint64_t seed = 5000;
    for (auto [rs, cs] : shapes)
        for (auto [rd, cd] : shapes)
            for (EwRealFn f : {sp_op_mul, sp_op_add, sp_op_gt, sp_op_max})
                for (int swap = 0; swap < 2; ++swap) {
                    ++seed;
                    std::mt19937_64 gen(seed);
                    const bool specials = seed % 2 == 0;
                    SparsePtr s = operand(gen, rs, cs, 0.4, specials, seed % 3 == 0);
                    std::vector<double> d(rd * cd);
                    for (auto& e : d) e = specials ? special(gen) : double(int(gen() % 5) - 2);
                    const std::vector<double> ds = dense_of(s.get());
                    const uint64_t rm = std::max(rs, rd), rn = std::max(cs, cd);
                    std::vector<double> want(rm * rn);
                    for (uint64_t i = 0; i < rm; ++i)
                        for (uint64_t j = 0; j < rn; ++j) {
                            const double sv = at(ds, rs, cs, i, j), dv = at(d, rd, cd, i, j);
                            want[i * rn + j] = swap ? f(dv, sv) : f(sv, dv);
                        }
                    SparsePtr T = make_real(rm, rn);
                    const int st = swap ? sparse_ew_ds(d.data(), rd, cd, s.get(), T.get(), f)
                                        : sparse_ew_sd(s.get(), d.data(), rd, cd, T.get(), f);
                    ASSERT_EQ(st, 0) << "seed " << seed;
                    ASSERT_EQ(sp_end_construction(T.get()), 0);
                    expect_result(T.get(), want, rn, swap ? "dense, sparse" : "sparse, dense",
                                  seed);
                }
}

TEST(SparseElementwiseDirect, EmptyAndAllZeroOperands) {
    std::mt19937_64 gen(7);
    for (EwRealFn f : OPERATIONS) {
        // No rows: the result has no position.
        SparsePtr a = make_real(0, 5), b = make_real(0, 5), T = make_real(0, 5);
        for (sparseMatrix* M : {a.get(), b.get()}) {
            sparse_set_state(M, SPARSE_STATE_OPEN);
            ASSERT_EQ(sp_end_construction(M), 0);
        }
        EXPECT_EQ(sparse_ew_ss(a.get(), b.get(), T.get(), f), 0);
        // Two operands without a stored entry, and results that cancel.
        SparsePtr z1 = operand(gen, 30, 6, 0.0, false, false);
        SparsePtr z2 = operand(gen, 30, 6, 0.0, false, false);
        SparsePtr Z = make_real(30, 6);
        ASSERT_EQ(sparse_ew_ss(z1.get(), z2.get(), Z.get(), f), 0);
        ASSERT_EQ(sp_end_construction(Z.get()), 0);
        EXPECT_EQ(sp_get_property(Z.get(), SPARSE_PROP_NONZEROS), 0u);
    }
    SparsePtr x = operand(gen, 30, 6, 0.5, false, true);
    SparsePtr D = make_real(30, 6);
    ASSERT_EQ(sparse_ew_ss(x.get(), x.get(), D.get(), sp_op_sub), 0);
    ASSERT_EQ(sp_end_construction(D.get()), 0);
    EXPECT_EQ(sp_get_property(D.get(), SPARSE_PROP_NONZEROS), 0u);
}

TEST(SparseElementwiseDirect, LargeRandomPairsMatchTheDensePath) {
    // Many rows (past the rows read ahead) of a few entries each; the dense
    // path of the same library walks every position through the callback.
    std::mt19937_64 gen(11);
    const uint64_t m = 700, n = 500;
    SparsePtr a = operand(gen, m, n, 0.01, false, true);
    SparsePtr b = operand(gen, m, n, 0.01, true, false);
    for (EwRealFn f : OPERATIONS) {
        std::vector<double> want(m * n);
        ASSERT_EQ(sparse_ew_dense_ss(a.get(), b.get(), want.data(), f), 0);
        SparsePtr T = make_real(m, n);
        ASSERT_EQ(sparse_ew_ss(a.get(), b.get(), T.get(), f), 0);
        ASSERT_EQ(sp_end_construction(T.get()), 0);
        expect_result(T.get(), want, n, "large pair", 11);
        const double scale = 2.5;
        SparsePtr S = make_real(m, n);
        ASSERT_EQ(sparse_ew_sd(a.get(), &scale, 1, 1, S.get(), sp_op_mul), 0);
        ASSERT_EQ(sp_end_construction(S.get()), 0);
        std::vector<double> scaled(m * n);
        ASSERT_EQ(sparse_ew_dense_sd(a.get(), &scale, 1, 1, scaled.data(), sp_op_mul), 0);
        expect_result(S.get(), scaled, n, "scaled", 11);
    }
}

TEST(SparseElementwiseDirect, ThreadedRowsOfAScaledMatrixGiveTheSerialResult) {
    // A table past the threaded size (2^16 entries, several runs of rows),
    // with NaN payloads and infinities, rows out of order before the end of
    // construction, and factors whose products underflow to zero and so are
    // not stored; each operation leaves the unstored positions zero, so only
    // the stored entries are visited, by four threads or by one.
    std::mt19937_64 gen(58);
    const uint64_t m = 9000, n = 120;
    SparsePtr a = operand(gen, m, n, 0.07, true, true);
    ASSERT_GE(a->table->count, uint64_t(1) << 16);
    const struct {
        EwRealFn f;
        double d;
    } cases[] = {{sp_op_mul, 2.5},
                 {sp_op_mul, 1e-323},
                 {sp_op_gt, 1.0},
                 {sp_op_max, -1.0},
                 {sp_op_add, 0.0}};
    const int threads_before = mkl::mkl_get_max_threads();
    for (const auto& c : cases)
        for (int swap = 0; swap < 2; ++swap) {
            SCOPED_TRACE("factor " + std::to_string(c.d) + (swap ? " on the left" : ""));
            SparsePtr T[2] = {make_real(m, n), make_real(m, n)};
            for (int t = 0; t < 2; ++t) {
                mkl::mkl_set_num_threads(t == 0 ? 1 : 4);
                const int st = swap ? sparse_ew_ds(&c.d, 1, 1, a.get(), T[t].get(), c.f)
                                    : sparse_ew_sd(a.get(), &c.d, 1, 1, T[t].get(), c.f);
                ASSERT_EQ(st, 0);
                ASSERT_EQ(sp_end_construction(T[t].get()), 0);
            }
            ASSERT_EQ(T[0]->table->count, T[1]->table->count);
            uint64_t differing = 0;
            for (uint64_t i = 0; i < m; ++i) {
                const RowView r0 = row_of(T[0].get(), i), r1 = row_of(T[1].get(), i);
                differing +=
                    r0.cols != r1.cols || r0.values.size() != r1.values.size() ||
                    (!r0.values.empty() && std::memcmp(r0.values.data(), r1.values.data(),
                                                       r0.values.size() * sizeof(double)) != 0);
            }
            EXPECT_EQ(differing, 0u);
            // And the one-thread result is the dense path's, position by position.
            std::vector<double> want(m * n);
            ASSERT_EQ(swap ? sparse_ew_dense_ds(&c.d, 1, 1, a.get(), want.data(), c.f)
                           : sparse_ew_dense_sd(a.get(), &c.d, 1, 1, want.data(), c.f),
                      0);
            expect_result(T[1].get(), want, n, "threaded", 58);
        }
    mkl::mkl_set_num_threads(threads_before);
}
