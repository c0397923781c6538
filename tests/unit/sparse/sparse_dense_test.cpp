// Dense kernels of the sparse library: broadcasting arithmetic, products and
// submatrices by index lists.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_dense.h"

namespace {

// Runs the dense kernels on small row-major matrices with results worked out by hand, and checks
// the status codes for bad shapes, null data, bad indices and a wrong field beside the values.
// real wraps a vector's storage without copying it, so kernel writes appear in the vector a test
// compares, and the vector must outlive the operand and not be resized.
sparseDenseOperand real(uint64_t rows, uint64_t cols, std::vector<double>& data) {
    return {rows, cols, SPARSE_PROP_REAL, data.data()};
}

} // namespace

TEST(SparseDense, BroadcastingArithmetic) {
    std::vector<double> a{0, 1}, b{0, 0}, r(2);
    sparseDenseOperand A = real(1, 2, a), B = real(1, 2, b), R = real(1, 2, r);
    // 0/0 must come out as 0, not the NaN of plain IEEE division, while 1/0 stays infinite.
    ASSERT_EQ(dense_div(&A, &B, &R), 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], INFINITY);

    std::vector<double> row{1, 2, 3}, col{10, 20}, out(6), big(9);
    sparseDenseOperand Rw = real(1, 3, row), C = real(2, 1, col), O = real(2, 3, out);
    // The row repeats down and the column across: out[3] is 1 + 20 = 21.
    ASSERT_EQ(dense_add(&Rw, &C, &O), 0);
    EXPECT_EQ(out, (std::vector<double>{11, 12, 13, 21, 22, 23}));
    sparseDenseOperand Big = real(3, 3, big);
    EXPECT_EQ(dense_add(&Rw, &C, &Big), SPARSE_ERR_DIMENSIONS);
    // The operand order stays when the scalar comes second or first.
    std::vector<double> s{1};
    sparseDenseOperand S = real(1, 1, s);
    // The result overwrites an operand, here and in the next subtraction.
    ASSERT_EQ(dense_sub(&O, &S, &O), 0);
    EXPECT_EQ(out[0], 10.0);
    ASSERT_EQ(dense_sub(&S, &C, &C), 0);
    EXPECT_EQ(col, (std::vector<double>{-9, -19}));
    sparseDenseOperand Null{1, 1, SPARSE_PROP_REAL, nullptr};
    EXPECT_EQ(dense_mul(&S, &Null, &S), SPARSE_ERR_NULL_ARRAY);
}

TEST(SparseDense, Products) {
    std::vector<double> a{1, 2, 3, 4, 5, 6}, x{1, 1, 1}, y{0, 0};
    sparseDenseOperand A = real(2, 3, a);
    // Row sums 6 and 15, times the factor 2.
    ASSERT_EQ(dense_gemv(SPARSE_NO_TRANSPOSE, &A, x.data(), y.data(), 2.0), 0);
    EXPECT_EQ(y, (std::vector<double>{12, 30}));
    std::vector<double> z{0, 0, 0}, w{1, 1};
    ASSERT_EQ(dense_gemv(SPARSE_TRANSPOSE, &A, w.data(), z.data(), 1.0), 0);
    EXPECT_EQ(z, (std::vector<double>{5, 7, 9}));
    std::vector<double> c(4, 0.0);
    sparseDenseOperand C = real(2, 2, c);
    // A' A is 3 x 3, so a 2 x 2 result is refused.
    ASSERT_EQ(dense_gemm(SPARSE_TRANSPOSE, &A, &A, &C, 1.0), SPARSE_ERR_DIMENSIONS);
    std::vector<double> e(9, 0.0);
    sparseDenseOperand E = real(3, 3, e);
    ASSERT_EQ(dense_gemm(SPARSE_TRANSPOSE, &A, &A, &E, 1.0), 0); // A' A
    EXPECT_EQ(e, (std::vector<double>{17, 22, 27, 22, 29, 36, 27, 36, 45}));
}

TEST(SparseDense, SubmatrixByIndexLists) {
    std::vector<double> a{1, 2, 3, 4, 5, 6}, d(6, -1.0);
    sparseDenseOperand A = real(3, 2, a), D = real(2, 2, d);
    const uint64_t rows[] = {2, 2, 1};
    // The row list acts as a set: {2, 2, 1} selects rows 1 and 2 once each, in ascending order,
    // which fits the two-row result. The null column list takes both columns.
    ASSERT_EQ(dense_submatrix_by_index(SPARSE_ONE_BASED, rows, 3, nullptr, 0, nullptr, &A, &D), 0);
    EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + 4), (std::vector<double>{1, 2, 3, 4}));
    const uint64_t far[] = {4};
    EXPECT_EQ(dense_submatrix_by_index(SPARSE_ONE_BASED, far, 1, nullptr, 0, nullptr, &A, &D),
              SPARSE_ERR_INDEX);
    EXPECT_EQ(dense_submatrix_by_index(SPARSE_ONE_BASED, rows, 0, nullptr, 0, nullptr, &A, &D),
              SPARSE_ERR_ARGUMENT);
    const uint64_t col[] = {2}; // zero-based: past the two columns
    EXPECT_EQ(dense_submatrix_by_index(SPARSE_ZERO_BASED, rows, 3, col, 1, nullptr, &A, &D),
              SPARSE_ERR_INDEX);
    // Changing just the field tag makes the call that succeeded above fail.
    A.field = SPARSE_PROP_COMPLEX;
    EXPECT_EQ(dense_submatrix_by_index(SPARSE_ONE_BASED, rows, 3, nullptr, 0, nullptr, &A, &D),
              SPARSE_ERR_NOT_REAL);
}
