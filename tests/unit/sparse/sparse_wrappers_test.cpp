// The element-wise wrappers bound to their operation functions.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_ew_entries.h"
#include "sparse_test_util.h"
#include "sparse_wrappers.h"

namespace {

// With nothing inserted, the state is moved to OPEN by hand before construction ends; tests that
// insert an entry skip this step.
SparsePtr empty_real(uint64_t rows, uint64_t cols) {
    SparsePtr A = make_real(rows, cols);
    sparse_set_state(A.get(), SPARSE_STATE_OPEN);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

// A result still in state NEW is moved to OPEN before its construction ends. A failed ASSERT
// leaves only this helper, and the calling test runs on.
void finish(sparseMatrix* T) {
    if (sparse_get_state(T) == SPARSE_STATE_NEW) sparse_set_state(T, SPARSE_STATE_OPEN);
    ASSERT_EQ(sp_end_construction(T), 0);
}

} // namespace

TEST(SparseWrappers, ResultsFromTheOperationsRules) {
    SparsePtr A = empty_real(2, 2), B = empty_real(2, 2);
    SparsePtr T = make_real(2, 2);
    // 0 == 0 holds where neither operand has an entry, so two empty matrices give four ones.
    ASSERT_EQ(sp_ew_eq_ss(A.get(), B.get(), T.get()), 0);
    finish(T.get());
    EXPECT_EQ(dense_of(T.get()), (std::vector<double>{1, 1, 1, 1}));

    // 0/0 where A has no entry and the dense operand holds 0.
    SparsePtr S = make_real(1, 2);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 0, 0, 4.0), 0);
    ASSERT_EQ(sp_end_construction(S.get()), 0);
    const double d[] = {2.0, 0.0};
    SparsePtr Q = make_real(1, 2);
    ASSERT_EQ(sp_ew_div_sd(S.get(), d, 1, 2, Q.get()), 0);
    finish(Q.get());
    std::vector<double> q = dense_of(Q.get());
    EXPECT_EQ(q[0], 2.0);
    // NaN compares unequal even to itself, so isnan is needed here.
    EXPECT_TRUE(std::isnan(q[1]));

    const double zeros[] = {0.0, 0.0, 0.0, 0.0};
    double flag = -1;
    // S is [4, 0]: 4 != 0 holds but 0 != 0 does not, so the position without an entry makes the
    // answer 0. Starting the flag at -1 shows that it was written.
    ASSERT_EQ(sp_all_ne_sd(S.get(), zeros, 1, 2, &flag), 0);
    EXPECT_EQ(flag, 0.0);
    ASSERT_EQ(sp_all_eq_sd(A.get(), zeros, 2, 2, &flag), 0);
    EXPECT_EQ(flag, 1.0);
    ASSERT_EQ(sp_all_ne_ss(A.get(), B.get(), &flag), 0);
    EXPECT_EQ(flag, 0.0);

    // The dense operand on the left: d - s.
    std::vector<double> out(2);
    ASSERT_EQ(sp_ew_dense_sub_ds(d, 1, 2, S.get(), out.data()), 0);
    EXPECT_EQ(out, (std::vector<double>{-2, 0}));
    sparseDenseOperand M{1, 2, SPARSE_PROP_REAL, const_cast<double*>(d)};
    // R wraps the vector that still holds the difference; max(4, 2) = 4 replaces its -2.
    sparseDenseOperand R{1, 2, SPARSE_PROP_REAL, out.data()};
    ASSERT_EQ(sp_ew_dense_max_sd_desc(S.get(), nullptr, M, R), 0);
    EXPECT_EQ(out, (std::vector<double>{4, 0}));

    SparsePtr C = make_complex(1, 2);
    ASSERT_EQ(sp_insert_entry_complex(C.get(), 0, 0, 1, 1), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    SparsePtr U = make_real(1, 2);
    // The real wrapper refuses a complex operand, so U holds no result to finish.
    EXPECT_EQ(sp_ew_add_sd(C.get(), d, 1, 2, U.get()), SPARSE_ERR_NOT_REAL);
    SparsePtr V = make_complex(1, 2);
    // (1 + i) * (1 + i) = 2i; both real parts come before the imaginary ones in the expected
    // vector.
    ASSERT_EQ(sp_ew_mul_ss_cplx(C.get(), C.get(), V.get()), 0);
    finish(V.get());
    EXPECT_EQ(dense_of_complex(V.get()), (std::vector<double>{0, 0, 2, 0}));
    SparsePtr W = make_real(1, 2);
    ASSERT_EQ(sp_ew_eq_ss_cplx(C.get(), C.get(), W.get()), 0);
    finish(W.get());
    EXPECT_EQ(dense_of(W.get()), (std::vector<double>{1, 1}));
    ASSERT_EQ(sp_all_gt_ss_cplx(C.get(), C.get(), &flag), 0);
    EXPECT_EQ(flag, 0.0);
}

TEST(SparseWrappers, ComplexSparseWithDense) {
    SparsePtr C = make_complex(1, 2);
    ASSERT_EQ(sp_insert_entry_complex(C.get(), 0, 0, 1, 1), 0);
    ASSERT_EQ(sp_end_construction(C.get()), 0);
    // The dense operand [2i, 3] as one block: real parts, then imaginary parts.
    double block[] = {0, 3, 2, 0};
    sparseDenseOperand M{1, 2, SPARSE_PROP_COMPLEX, block};
    SparsePtr T = make_complex(1, 2);
    ASSERT_EQ(sp_ew_mul_sd_cplx_desc(C.get(), T.get(), M), 0);
    if (sparse_get_state(T.get()) == SPARSE_STATE_NEW) sparse_set_state(T.get(), SPARSE_STATE_OPEN);
    ASSERT_EQ(sp_end_construction(T.get()), 0);
    // (1 + i) * 2i = -2 + 2i; 0 * 3 = 0.
    EXPECT_EQ(dense_of_complex(T.get()), (std::vector<double>{-2, 0, 2, 0}));
    std::vector<double> out(4);
    // This wrapper takes the two parts as separate pointers; the imaginary parts start rows * cols
    // = 2 values into the block.
    ASSERT_EQ(sp_ew_dense_sub_ds_cplx(block, block + 2, 1, 2, C.get(), out.data(), out.data() + 2),
              0);
    EXPECT_EQ(out, (std::vector<double>{-1, 3, 1, 0})); // 2i - (1 + i), 3 - 0
    double flag = -1;
    ASSERT_EQ(sp_all_ne_sd_cplx(C.get(), block, block + 2, 1, 2, &flag), 0);
    EXPECT_EQ(flag, 1.0);
    SparsePtr R = make_real(1, 2);
    // The real parts decide the first position: the imaginary parts, 2 < 1, would give 0.
    ASSERT_EQ(sp_ew_lt_ds_cplx(block, block + 2, 1, 2, C.get(), R.get()), 0);
    if (sparse_get_state(R.get()) == SPARSE_STATE_NEW) sparse_set_state(R.get(), SPARSE_STATE_OPEN);
    ASSERT_EQ(sp_end_construction(R.get()), 0);
    EXPECT_EQ(dense_of(R.get()), (std::vector<double>{1, 0})); // 0 < 1, 3 < 0
}

TEST(SparseWrappers, DispatchersByKindName) {
    SparsePtr S = make_real(1, 2);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 0, 1, 4.0), 0);
    ASSERT_EQ(sp_end_construction(S.get()), 0);
    const double d[] = {1.0};
    // The first position, where S has no entry, must become 1 - 0 = 1, so the dispatcher has to
    // replace the 0 filled in here.
    std::vector<double> out(2, sp_op_sub(0.0, 0.0));
    // order 1: the dense scalar is the left operand, 1 - s.
    ASSERT_EQ(real_sd_ew_dispatch(S.get(), d, 1, 1, out.data(), 1, 2, sp_op_sub, 1, EW_DENSE), 0);
    EXPECT_EQ(out, (std::vector<double>{1, -3}));
    // A 3 x 3 result does not fit 1 x 2 operands. As out has room for two values only, the refusal
    // has to come before any write.
    EXPECT_EQ(real_ew_dispatch(S.get(), S.get(), out.data(), 3, 3, sp_op_add, EW_DENSE),
              SPARSE_ERR_DIMENSIONS);
    double flag = 1.0;
    ASSERT_EQ(sparse_ew_all_ss(S.get(), S.get(), &flag, sp_op_eq), 0);
    EXPECT_EQ(flag, 1.0);
}
