// Randomised round trips between sparse matrices and dense arithmetic, with a
// fixed seed so that every run checks the same matrices.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_test_util.h"

namespace {

struct Dense {
    uint64_t rows, cols;
    std::vector<double> a;
    double& at(uint64_t i, uint64_t j) { return a[i * cols + j]; }
};

// A dense matrix with about a quarter of its elements set to small integers,
// so that sums of split entries are exact.
Dense random_dense(std::mt19937_64& rng, uint64_t rows, uint64_t cols) {
    Dense d{rows, cols, std::vector<double>(rows * cols, 0.0)};
    for (double& x : d.a)
        if (rng() % 4 == 0) x = double(int64_t(rng() % 19) - 9);
    return d;
}

// An entry list for d in shuffled order, with some elements split into two
// entries and some zero entries added, both of which the end must absorb.
struct Entries {
    std::vector<double> values, rows, cols;
};
Entries entries_of(std::mt19937_64& rng, const Dense& d) {
    struct E {
        uint64_t i, j;
        double v;
    };
    std::vector<E> list;
    for (uint64_t i = 0; i < d.rows; ++i)
        for (uint64_t j = 0; j < d.cols; ++j) {
            double v = d.a[i * d.cols + j];
            if (v != 0.0 && rng() % 3 == 0) {
                list.push_back({i, j, v - 1.0});
                list.push_back({i, j, 1.0});
            } else if (v != 0.0 || rng() % 10 == 0) {
                list.push_back({i, j, v});
            }
        }
    std::shuffle(list.begin(), list.end(), rng);
    Entries e;
    for (const E& x : list) {
        e.values.push_back(x.v);
        e.rows.push_back(double(x.i + 1)); // one-based, as the engine passes them
        e.cols.push_back(double(x.j + 1));
    }
    return e;
}

SparsePtr build(std::mt19937_64& rng, const Dense& d, bool presized) {
    SparsePtr A = make_real(d.rows, d.cols);
    Entries e = entries_of(rng, d);
    // An all-zero matrix has no entries to insert (and no arrays to pass).
    if (!e.values.empty()) {
        int s = presized
                    ? sp_insert_entries_presized_real(A.get(), e.values.size(), e.values.data(),
                                                      e.rows.data(), e.cols.data(), 222)
                    : sp_insert_entries_real(A.get(), e.values.size(), e.values.data(),
                                             e.rows.data(), e.cols.data(), 222);
        EXPECT_EQ(s, 0);
    }
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

} // namespace

TEST(SparseRoundTrip, BuildConvertTransposeAndExtractAgreeWithDense) {
    std::mt19937_64 rng(20260101);
    for (int trial = 0; trial < 40; ++trial) {
        uint64_t m = 1 + rng() % 12, n = 1 + rng() % 12;
        Dense d = random_dense(rng, m, n);
        SparsePtr A = build(rng, d, trial % 2 == 1);

        // Dense form, and sorted rows with strictly increasing columns.
        ASSERT_EQ(dense_of(A.get()), d.a) << "trial " << trial;
        for (uint64_t i = 0; i < m; ++i) {
            RowView r = row_of(A.get(), i);
            EXPECT_TRUE(std::adjacent_find(r.cols.begin(), r.cols.end(),
                                           std::greater_equal<uint64_t>()) == r.cols.end());
        }

        // The nonzero list rebuilds the same matrix.
        uint64_t nnz = sp_get_property(A.get(), 253);
        std::vector<double> v(nnz + 1), r(nnz + 1), c(nnz + 1); // never null arrays
        ASSERT_EQ(sp_get_nonzeros_real(A.get(), 222, v.data(), r.data(), c.data()), 0);
        SparsePtr B = make_real(m, n);
        if (nnz) {
            ASSERT_EQ(sp_insert_entries_real(B.get(), nnz, v.data(), r.data(), c.data(), 222), 0);
        }
        ASSERT_EQ(sp_end_construction(B.get()), 0);
        EXPECT_EQ(dense_of(B.get()), d.a);

        // Transposing copy.
        SparsePtr T = make_real(m, n);
        ASSERT_EQ(sp_copy_op_real(SPARSE_TRANSPOSE, A.get(), T.get()), 0);
        ASSERT_EQ(sp_end_construction(T.get()), 0);
        std::vector<double> dt(m * n);
        for (uint64_t i = 0; i < m; ++i)
            for (uint64_t j = 0; j < n; ++j) dt[j * m + i] = d.a[i * n + j];
        EXPECT_EQ(dense_of(T.get()), dt);

        // A random selection of distinct rows and columns in random order, as a
        // dense and as a sparse submatrix.
        std::vector<uint64_t> rs(m), cs(n);
        for (uint64_t i = 0; i < m; ++i) rs[i] = i;
        for (uint64_t j = 0; j < n; ++j) cs[j] = j;
        std::shuffle(rs.begin(), rs.end(), rng);
        std::shuffle(cs.begin(), cs.end(), rng);
        rs.resize(1 + rng() % m);
        cs.resize(1 + rng() % n);
        std::vector<double> want;
        for (uint64_t i : rs)
            for (uint64_t j : cs) want.push_back(d.at(i, j));
        std::vector<double> got(rs.size() * cs.size());
        ASSERT_EQ(sp_dense_submat_index_real(A.get(), 221, rs.data(), rs.size(), cs.data(),
                                             cs.size(), got.data()),
                  0);
        EXPECT_EQ(got, want);
        SparsePtr S = make_real(rs.size(), cs.size());
        ASSERT_EQ(
            sp_submat_index_real(A.get(), 221, rs.data(), rs.size(), cs.data(), cs.size(), S.get()),
            0);
        ASSERT_EQ(sp_end_construction(S.get()), 0);
        EXPECT_EQ(dense_of(S.get()), want);
    }
}

TEST(SparseRoundTrip, StructuredMatricesAgreeWithTheirDenseForms) {
    std::mt19937_64 rng(7);
    for (int trial = 0; trial < 30; ++trial) {
        uint64_t n = 1 + rng() % 9;
        Dense d = random_dense(rng, n, n);
        int structure = std::vector<int>{SPARSE_PROP_SYMMETRIC, SPARSE_PROP_LOWER,
                                         SPARSE_PROP_UPPER}[trial % 3];
        for (uint64_t i = 0; i < n; ++i)
            for (uint64_t j = 0; j < n; ++j) {
                if (structure == SPARSE_PROP_SYMMETRIC && j < i) d.at(i, j) = d.at(j, i);
                if (structure == SPARSE_PROP_LOWER && j > i) d.at(i, j) = 0;
                if (structure == SPARSE_PROP_UPPER && j < i) d.at(i, j) = 0;
            }
        SparsePtr A = make_real(n, n, structure);
        // A symmetric matrix takes each off-diagonal pair once, from either triangle.
        for (uint64_t i = 0; i < n; ++i)
            for (uint64_t j = 0; j < n; ++j) {
                uint64_t r = i, c = j;
                if (structure == SPARSE_PROP_SYMMETRIC) {
                    if (i > j) continue;
                    if (i != j && rng() % 2) std::swap(r, c);
                }
                ASSERT_EQ(sp_insert_entry_real(A.get(), r, c, d.at(i, j)), 0);
            }
        ASSERT_EQ(sp_end_construction(A.get()), 0);
        ASSERT_EQ(dense_of(A.get()), d.a) << "trial " << trial;

        uint64_t nonzero = std::count_if(d.a.begin(), d.a.end(), [](double x) { return x != 0; });
        EXPECT_EQ(sp_get_property(A.get(), 253), nonzero);

        // Into a general matrix and back to dense through the complex copy.
        SparsePtr G = make_real(n, n);
        ASSERT_EQ(sp_copy_into_real(G.get(), A.get()), 0);
        if (structure == SPARSE_PROP_LOWER) {
            // Stored positions arrive transposed; transpose back before ending.
            ASSERT_EQ(sp_transpose_real(SPARSE_TRANSPOSE, G.get()), 0);
        }
        ASSERT_EQ(sp_end_construction(G.get()), 0);
        EXPECT_EQ(dense_of(G.get()), d.a);
        sparseMatrix* raw = nullptr;
        ASSERT_EQ(sparse_real_to_complex(A.get(), &raw), 0);
        SparsePtr C(raw);
        std::vector<double> cd = dense_of_complex(C.get());
        EXPECT_EQ(std::vector<double>(cd.begin(), cd.begin() + n * n), d.a);
    }
}

TEST(SparseRoundTrip, DenseTimesSparseMatchesTheTripleLoop) {
    std::mt19937_64 rng(99);
    for (int trial = 0; trial < 10; ++trial) {
        uint64_t n = 1 + rng() % 8;
        Dense a = random_dense(rng, n, n), x = random_dense(rng, n, n);
        SparsePtr A = build(rng, a, false);
        std::vector<double> y(n * n), want(n * n, 0.0);
        for (uint64_t i = 0; i < n; ++i)
            for (uint64_t j = 0; j < n; ++j)
                for (uint64_t k = 0; k < n; ++k) want[i * n + j] += x.at(i, k) * a.at(k, j);
        ASSERT_EQ(sp_dense_times_sparse_real(x.a.data(), n, 0, A.get(), y.data()), 0);
        EXPECT_EQ(y, want);
    }
}
