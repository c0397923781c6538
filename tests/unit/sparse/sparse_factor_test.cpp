// The own Cholesky/LDL' module (row-list pool and factor growth, pivots that
// are zero or negative, structures) and the SuperLU factorisation and solves
// (L U = A, symmetric and triangular storage, several right-hand sides,
// singular systems leaving B alone).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "sparse/sparse_dense_product.h"
#include "sparse_factor.h"
#include "sparse_test_util.h"

namespace {

using Entries = std::vector<std::tuple<uint64_t, uint64_t, double>>;

SparsePtr finished(uint64_t n, Entries entries, int structure = SPARSE_PROP_GENERAL) {
    SparsePtr A = make_real(n, n, structure);
    for (auto [i, j, v] : entries) EXPECT_EQ(sp_insert_entry_real(A.get(), i, j, v), 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

// A compressed-column record of a dense column-major n x n array (zeros skipped).
cscMatrix* csc_of(int32_t n, const std::vector<double>& a) {
    cscMatrix* C = csc_create(n, n, int64_t(n) * n);
    int32_t k = 0;
    for (int32_t j = 0; j < n; ++j) {
        C->colptr[j] = k;
        for (int32_t i = 0; i < n; ++i)
            if (a[size_t(j) * n + i] != 0) {
                C->rowidx[k] = i;
                C->values[k++] = a[size_t(j) * n + i];
            }
    }
    C->colptr[n] = k;
    return C;
}

std::vector<double> product(const std::vector<double>& L, const std::vector<double>& U, size_t n) {
    std::vector<double> P(n * n, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < n; ++k)
            for (size_t j = 0; j < n; ++j) P[i * n + j] += L[i * n + k] * U[k * n + j];
    return P;
}

TEST(FactorRowLists, PoolGrowsByQuarterSteps) {
    ASSERT_EQ(factor_lists_init(4), 0);
    std::vector<int64_t> seen;
    for (int k = 0; k < 4813; ++k) {
        ASSERT_EQ(factor_lists_push(k % 4, k, double(k)), 0);
        if (seen.empty() || seen.back() != factor_lists_capacity())
            seen.push_back(factor_lists_capacity());
    }
    // Steps 1000, 1250, 1562, then floor(1562 x 1.25) = 1952.
    EXPECT_EQ(seen, (std::vector<int64_t>{1000, 2000, 3250, 4812, 6764}));
    factor_lists_free();
}

TEST(CscFactor, FactorGrowsByAtLeast8192Entries) {
    const int32_t n = 400; // tridiagonal: about 3 n entries per factor
    std::vector<double> a(size_t(n) * n, 0.0);
    for (int32_t i = 0; i < n; ++i) {
        a[size_t(i) * n + i] = 4;
        if (i + 1 < n) a[size_t(i) * n + i + 1] = a[size_t(i + 1) * n + i] = -1;
    }
    cscMatrix* A = csc_of(n, a);
    cscMatrix* F = csc_cholesky(A, 1, 0.0);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->capacity, 9192);
    EXPECT_EQ(F->colptr[n], 3 * n - 2);
    EXPECT_EQ(F->kind, CSC_KIND | CSC_KIND_FACTOR_BITS);
    // L(i+1, i) L(i, i) = -1 on every column, the diagonal first in each.
    for (int32_t j = 0; j + 1 < n; ++j) {
        const int32_t p = F->colptr[j];
        EXPECT_EQ(F->rowidx[p], j);
        double below = 0;
        for (int32_t q = p; q < F->colptr[j + 1]; ++q)
            if (F->rowidx[q] == j + 1) below = F->values[q];
        EXPECT_NEAR(below * F->values[p], -1.0, 1e-15);
    }
    csc_free(F);
    csc_free(A);
}

TEST(CscFactor, EmptyMatrixAndBadPivots) {
    cscMatrix* E = csc_create(0, 0, 0);
    cscMatrix* FE = csc_ldl(E);
    ASSERT_NE(FE, nullptr);
    EXPECT_EQ(FE->colptr[0], 0);
    csc_free(FE);
    csc_free(E);
    // A negative second pivot: NaN, and still a factor.
    cscMatrix* A = csc_of(2, {1, 2, 2, 1});
    cscMatrix* F = csc_cholesky(A, 1, 0.0);
    ASSERT_NE(F, nullptr);
    EXPECT_TRUE(std::isnan(F->values[F->colptr[1]]));
    // Column 0 without its diagonal: zero pivot, no diagonal entry, an
    // infinite multiplier, and a NaN pivot in column 1.
    cscMatrix* Z = csc_of(2, {0, 1, 1, 0});
    cscMatrix* D = csc_ldl(Z);
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->colptr[1], 1);
    EXPECT_EQ(D->rowidx[0], 1);
    EXPECT_TRUE(std::isinf(D->values[0]));
    EXPECT_EQ(D->rowidx[1], 1);
    EXPECT_TRUE(std::isnan(D->values[1]));
    for (cscMatrix* m : {A, F, Z, D}) csc_free(m);
}

TEST(SparseFactor, SymmetricStorageFactorsTheWholeMatrix) {
    // [4 1 0; 1 3 1; 0 1 2] held once per off-diagonal position.
    SparsePtr S =
        finished(3, {{0, 0, 4}, {1, 0, 1}, {1, 1, 3}, {2, 1, 1}, {2, 2, 2}}, SPARSE_PROP_SYMMETRIC);
    const std::vector<double> a = {4, 1, 0, 1, 3, 1, 0, 1, 2};
    sparseMatrix *L = nullptr, *U = nullptr, *Ll = nullptr, *D = nullptr, *F = nullptr;
    ASSERT_EQ(slu_factor_real(S.get(), &L, &U, 1), 0);
    std::vector<double> lu = product(dense_of(L), dense_of(U), 3);
    for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(lu[k], a[k], 1e-15) << k;
    ASSERT_EQ(sparse_ldl_factor(S.get(), &Ll, &D), 0);
    EXPECT_EQ(dense_of(D), (std::vector<double>{4, 0, 0, 0, 2.75, 0, 0, 0, 2 - 4.0 / 11}));
    ASSERT_EQ(sparse_chol_factor(S.get(), &F), 0);
    EXPECT_EQ(dense_of(F)[0], 2.0);
    EXPECT_EQ(dense_of(F)[3], 0.5);
    for (sparseMatrix* m : {L, U, Ll, D, F}) sparse_destroy(m);
}

TEST(SparseFactor, RealSolveSeveralRightHandSidesAndSingular) {
    // A x = b with x chosen: columns x1 = (1, 2, 3), x2 = (-1, 0, 4).
    SparsePtr A = finished(3, {{0, 0, 2}, {0, 2, 1}, {1, 0, 1}, {1, 1, 3}, {2, 1, -1}, {2, 2, 4}});
    std::vector<double> B = {5, 7, 10, 2, -1, 16};
    ASSERT_EQ(slu_solve_real(A.get(), B.data(), 2), 0);
    const std::vector<double> X = {1, 2, 3, -1, 0, 4};
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(B[k], X[k], 1e-14) << k;
    SparsePtr S = finished(2, {{0, 0, 1}, {1, 0, 2}});
    std::vector<double> b = {1, 2};
    EXPECT_EQ(slu_solve_real(S.get(), b.data(), 1), SPARSE_ERR_SINGULAR);
    EXPECT_EQ(b, (std::vector<double>{1, 2}));
}

TEST(SparseFactor, ComplexSolve) {
    // [1+i 2; 0 3-i] x = b with x = (1, i).
    SparsePtr A(sp_begin_complex(2, 2));
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 0, 0, 1, 1), 0);
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 0, 1, 2, 0), 0);
    ASSERT_EQ(sp_insert_entry_complex(A.get(), 1, 1, 3, -1), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    std::vector<double> re = {1, 1}, im = {3, 3};
    ASSERT_EQ(slu_solve_complex(A.get(), re.data(), im.data(), 1), 0);
    EXPECT_NEAR(re[0], 1, 1e-15);
    EXPECT_NEAR(im[0], 0, 1e-15);
    EXPECT_NEAR(re[1], 0, 1e-15);
    EXPECT_NEAR(im[1], 1, 1e-15);
}

} // namespace

namespace {

TEST(SparseDenseProduct, UnsortedRowsWithRepeatsAndStoredZeros) {
    // [1 0 2; 0 0 3] with (0, 2) given as 1.5 + 0.5, out of column order, and
    // a stored zero at (1, 0).
    SparsePtr A = make_real(2, 3);
    ASSERT_EQ(sp_set_property(A.get(), SPARSE_PROP_UNSORTED_ROWS), 0);
    for (auto [i, j, v] : std::vector<std::tuple<uint64_t, uint64_t, double>>{
             {0, 2, 1.5}, {0, 0, 1}, {0, 2, 0.5}, {1, 2, 3}})
        ASSERT_EQ(sp_insert_entry_real(A.get(), i, j, v), 0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    ASSERT_EQ(sparse_row_append_real(real_row(A->table, 1), 0, 0.0), 0);
    ++A->table->count;
    ValueDescriptor slot = sparse_slot(A.get());
    const std::vector<double> B = {1, 2, 3, 4, 5, 6}; // 3 x 2 row-major
    std::vector<double> Y(4, -1.0);
    ASSERT_EQ(sparse_dense_product_mkl(&slot, B.data(), 2, Y.data()), 0);
    EXPECT_EQ(Y, (std::vector<double>{11, 14, 15, 18}));
}

} // namespace

namespace {

TEST(SparseFactor, UpperTriangularStorageFactorsItselfNotItsTranspose) {
    SparsePtr T = finished(3, {{0, 0, 2}, {0, 1, 1}, {0, 2, 3}, {1, 1, 4}, {1, 2, 1}, {2, 2, 5}},
                           SPARSE_PROP_UPPER);
    ASSERT_TRUE(sparse_is_upper(T.get()));
    const std::vector<double> a = {2, 1, 3, 0, 4, 1, 0, 0, 5};
    sparseMatrix *L = nullptr, *U = nullptr;
    ASSERT_EQ(slu_factor_real(T.get(), &L, &U, 1), 0);
    EXPECT_EQ(product(dense_of(L), dense_of(U), 3), a);
    sparse_destroy(L);
    sparse_destroy(U);
}

} // namespace
