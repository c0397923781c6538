// Every element-wise wrapper entry point is built and links: the table
// takes the address of each of the 384 (operation by operation: the plain
// forms, the second entry points, the descriptor forms), so that one that
// is missing fails the build of this test. A few complex forms are checked
// against their values, worked out by hand (and with NumPy's complex
// arithmetic).
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sparse_ew_entries.h"
#include "sparse_test_util.h"
#include "sparse_wrappers.h"

namespace {

// One row of the table. The entry points have different signatures, so their addresses are kept
// under one common function pointer type. They serve for a comparison with null only: calling
// through this type would be undefined behaviour.
struct Wrapper {
    const char* name;
    void (*address)();
};

// Makes the string and the address from the same token, so a row's name cannot differ from the
// function it refers to. Taking the address needs both a declaration and a definition: an
// undeclared name stops the compiler, an undefined one the linker. The macro is undefined again
// after the table.
#define W(name)                                                                                    \
    { #name, reinterpret_cast < void (*)()>(&name) }
// The groups differ in size. Apply, add, sub, mul and div have 32 rows each, including the forms
// with _2 in their names. Min and max have 22 each, without those forms. The six comparisons have
// 30 each, without them too but with the sp_all forms added. That makes 5 x 32 + 2 x 22 + 6 x 30 =
// 384.
const Wrapper kWrappers[] = {
    // apply
    W(sp_ew_apply_ss),
    W(sp_ew_apply_ss_cplx),
    W(sp_ew_apply_sd),
    W(sp_ew_apply_sd_cplx),
    W(sp_ew_apply_ds),
    W(sp_ew_apply_ds_cplx),
    W(sp_ew_dense_apply_ss),
    W(sp_ew_dense_apply_ss_cplx),
    W(sp_ew_dense_apply_sd),
    W(sp_ew_dense_apply_sd_cplx),
    W(sp_ew_dense_apply_ds),
    W(sp_ew_dense_apply_ds_cplx),
    W(sp_ew_apply_ss_2),
    W(sp_ew_apply_ss_cplx_2),
    W(sp_ew_dense_apply_sd_2),
    W(sp_ew_dense_apply_sd_cplx_2),
    W(sp_ew_dense_apply_ds_2),
    W(sp_ew_dense_apply_ds_cplx_2),
    W(sp_ew_apply_sd_desc),
    W(sp_ew_apply_sd_cplx_desc),
    W(sp_ew_apply_ds_desc),
    W(sp_ew_apply_ds_cplx_desc),
    W(sp_ew_dense_apply_ss_desc),
    W(sp_ew_dense_apply_ss_cplx_desc),
    W(sp_ew_dense_apply_sd_desc),
    W(sp_ew_dense_apply_sd_cplx_desc),
    W(sp_ew_dense_apply_ds_desc),
    W(sp_ew_dense_apply_ds_cplx_desc),
    W(sp_ew_dense_apply_sd_2_desc),
    W(sp_ew_dense_apply_sd_cplx_2_desc),
    W(sp_ew_dense_apply_ds_2_desc),
    W(sp_ew_dense_apply_ds_cplx_2_desc),
    // add
    W(sp_ew_add_ss),
    W(sp_ew_add_ss_cplx),
    W(sp_ew_add_sd),
    W(sp_ew_add_sd_cplx),
    W(sp_ew_add_ds),
    W(sp_ew_add_ds_cplx),
    W(sp_ew_dense_add_ss),
    W(sp_ew_dense_add_ss_cplx),
    W(sp_ew_dense_add_sd),
    W(sp_ew_dense_add_sd_cplx),
    W(sp_ew_dense_add_ds),
    W(sp_ew_dense_add_ds_cplx),
    W(sp_ew_add_ss_2),
    W(sp_ew_add_ss_cplx_2),
    W(sp_ew_dense_add_sd_2),
    W(sp_ew_dense_add_sd_cplx_2),
    W(sp_ew_dense_add_ds_2),
    W(sp_ew_dense_add_ds_cplx_2),
    W(sp_ew_add_sd_desc),
    W(sp_ew_add_sd_cplx_desc),
    W(sp_ew_add_ds_desc),
    W(sp_ew_add_ds_cplx_desc),
    W(sp_ew_dense_add_ss_desc),
    W(sp_ew_dense_add_ss_cplx_desc),
    W(sp_ew_dense_add_sd_desc),
    W(sp_ew_dense_add_sd_cplx_desc),
    W(sp_ew_dense_add_ds_desc),
    W(sp_ew_dense_add_ds_cplx_desc),
    W(sp_ew_dense_add_sd_2_desc),
    W(sp_ew_dense_add_sd_cplx_2_desc),
    W(sp_ew_dense_add_ds_2_desc),
    W(sp_ew_dense_add_ds_cplx_2_desc),
    // sub
    W(sp_ew_sub_ss),
    W(sp_ew_sub_ss_cplx),
    W(sp_ew_sub_sd),
    W(sp_ew_sub_sd_cplx),
    W(sp_ew_sub_ds),
    W(sp_ew_sub_ds_cplx),
    W(sp_ew_dense_sub_ss),
    W(sp_ew_dense_sub_ss_cplx),
    W(sp_ew_dense_sub_sd),
    W(sp_ew_dense_sub_sd_cplx),
    W(sp_ew_dense_sub_ds),
    W(sp_ew_dense_sub_ds_cplx),
    W(sp_ew_sub_ss_2),
    W(sp_ew_sub_ss_cplx_2),
    W(sp_ew_dense_sub_sd_2),
    W(sp_ew_dense_sub_sd_cplx_2),
    W(sp_ew_dense_sub_ds_2),
    W(sp_ew_dense_sub_ds_cplx_2),
    W(sp_ew_sub_sd_desc),
    W(sp_ew_sub_sd_cplx_desc),
    W(sp_ew_sub_ds_desc),
    W(sp_ew_sub_ds_cplx_desc),
    W(sp_ew_dense_sub_ss_desc),
    W(sp_ew_dense_sub_ss_cplx_desc),
    W(sp_ew_dense_sub_sd_desc),
    W(sp_ew_dense_sub_sd_cplx_desc),
    W(sp_ew_dense_sub_ds_desc),
    W(sp_ew_dense_sub_ds_cplx_desc),
    W(sp_ew_dense_sub_sd_2_desc),
    W(sp_ew_dense_sub_sd_cplx_2_desc),
    W(sp_ew_dense_sub_ds_2_desc),
    W(sp_ew_dense_sub_ds_cplx_2_desc),
    // mul
    W(sp_ew_mul_ss),
    W(sp_ew_mul_ss_cplx),
    W(sp_ew_mul_sd),
    W(sp_ew_mul_sd_cplx),
    W(sp_ew_mul_ds),
    W(sp_ew_mul_ds_cplx),
    W(sp_ew_dense_mul_ss),
    W(sp_ew_dense_mul_ss_cplx),
    W(sp_ew_dense_mul_sd),
    W(sp_ew_dense_mul_sd_cplx),
    W(sp_ew_dense_mul_ds),
    W(sp_ew_dense_mul_ds_cplx),
    W(sp_ew_mul_ss_2),
    W(sp_ew_mul_ss_cplx_2),
    W(sp_ew_dense_mul_sd_2),
    W(sp_ew_dense_mul_sd_cplx_2),
    W(sp_ew_dense_mul_ds_2),
    W(sp_ew_dense_mul_ds_cplx_2),
    W(sp_ew_mul_sd_desc),
    W(sp_ew_mul_sd_cplx_desc),
    W(sp_ew_mul_ds_desc),
    W(sp_ew_mul_ds_cplx_desc),
    W(sp_ew_dense_mul_ss_desc),
    W(sp_ew_dense_mul_ss_cplx_desc),
    W(sp_ew_dense_mul_sd_desc),
    W(sp_ew_dense_mul_sd_cplx_desc),
    W(sp_ew_dense_mul_ds_desc),
    W(sp_ew_dense_mul_ds_cplx_desc),
    W(sp_ew_dense_mul_sd_2_desc),
    W(sp_ew_dense_mul_sd_cplx_2_desc),
    W(sp_ew_dense_mul_ds_2_desc),
    W(sp_ew_dense_mul_ds_cplx_2_desc),
    // div
    W(sp_ew_div_ss),
    W(sp_ew_div_ss_cplx),
    W(sp_ew_div_sd),
    W(sp_ew_div_sd_cplx),
    W(sp_ew_div_ds),
    W(sp_ew_div_ds_cplx),
    W(sp_ew_dense_div_ss),
    W(sp_ew_dense_div_ss_cplx),
    W(sp_ew_dense_div_sd),
    W(sp_ew_dense_div_sd_cplx),
    W(sp_ew_dense_div_ds),
    W(sp_ew_dense_div_ds_cplx),
    W(sp_ew_div_ss_2),
    W(sp_ew_div_ss_cplx_2),
    W(sp_ew_dense_div_sd_2),
    W(sp_ew_dense_div_sd_cplx_2),
    W(sp_ew_dense_div_ds_2),
    W(sp_ew_dense_div_ds_cplx_2),
    W(sp_ew_div_sd_desc),
    W(sp_ew_div_sd_cplx_desc),
    W(sp_ew_div_ds_desc),
    W(sp_ew_div_ds_cplx_desc),
    W(sp_ew_dense_div_ss_desc),
    W(sp_ew_dense_div_ss_cplx_desc),
    W(sp_ew_dense_div_sd_desc),
    W(sp_ew_dense_div_sd_cplx_desc),
    W(sp_ew_dense_div_ds_desc),
    W(sp_ew_dense_div_ds_cplx_desc),
    W(sp_ew_dense_div_sd_2_desc),
    W(sp_ew_dense_div_sd_cplx_2_desc),
    W(sp_ew_dense_div_ds_2_desc),
    W(sp_ew_dense_div_ds_cplx_2_desc),
    // min
    W(sp_ew_min_ss),
    W(sp_ew_min_ss_cplx),
    W(sp_ew_min_sd),
    W(sp_ew_min_sd_cplx),
    W(sp_ew_min_ds),
    W(sp_ew_min_ds_cplx),
    W(sp_ew_dense_min_ss),
    W(sp_ew_dense_min_ss_cplx),
    W(sp_ew_dense_min_sd),
    W(sp_ew_dense_min_sd_cplx),
    W(sp_ew_dense_min_ds),
    W(sp_ew_dense_min_ds_cplx),
    W(sp_ew_min_sd_desc),
    W(sp_ew_min_sd_cplx_desc),
    W(sp_ew_min_ds_desc),
    W(sp_ew_min_ds_cplx_desc),
    W(sp_ew_dense_min_ss_desc),
    W(sp_ew_dense_min_ss_cplx_desc),
    W(sp_ew_dense_min_sd_desc),
    W(sp_ew_dense_min_sd_cplx_desc),
    W(sp_ew_dense_min_ds_desc),
    W(sp_ew_dense_min_ds_cplx_desc),
    // max
    W(sp_ew_max_ss),
    W(sp_ew_max_ss_cplx),
    W(sp_ew_max_sd),
    W(sp_ew_max_sd_cplx),
    W(sp_ew_max_ds),
    W(sp_ew_max_ds_cplx),
    W(sp_ew_dense_max_ss),
    W(sp_ew_dense_max_ss_cplx),
    W(sp_ew_dense_max_sd),
    W(sp_ew_dense_max_sd_cplx),
    W(sp_ew_dense_max_ds),
    W(sp_ew_dense_max_ds_cplx),
    W(sp_ew_max_sd_desc),
    W(sp_ew_max_sd_cplx_desc),
    W(sp_ew_max_ds_desc),
    W(sp_ew_max_ds_cplx_desc),
    W(sp_ew_dense_max_ss_desc),
    W(sp_ew_dense_max_ss_cplx_desc),
    W(sp_ew_dense_max_sd_desc),
    W(sp_ew_dense_max_sd_cplx_desc),
    W(sp_ew_dense_max_ds_desc),
    W(sp_ew_dense_max_ds_cplx_desc),
    // eq
    W(sp_ew_eq_ss),
    W(sp_ew_eq_ss_cplx),
    W(sp_ew_eq_sd),
    W(sp_ew_eq_sd_cplx),
    W(sp_ew_eq_ds),
    W(sp_ew_eq_ds_cplx),
    W(sp_ew_dense_eq_ss),
    W(sp_ew_dense_eq_ss_cplx),
    W(sp_ew_dense_eq_sd),
    W(sp_ew_dense_eq_sd_cplx),
    W(sp_ew_dense_eq_ds),
    W(sp_ew_dense_eq_ds_cplx),
    W(sp_all_eq_ss),
    W(sp_all_eq_ss_cplx),
    W(sp_all_eq_sd),
    W(sp_all_eq_sd_cplx),
    W(sp_all_eq_ds),
    W(sp_all_eq_ds_cplx),
    W(sp_ew_eq_sd_desc),
    W(sp_ew_eq_sd_cplx_desc),
    W(sp_ew_eq_ds_desc),
    W(sp_ew_eq_ds_cplx_desc),
    W(sp_ew_dense_eq_sd_desc),
    W(sp_ew_dense_eq_sd_cplx_desc),
    W(sp_ew_dense_eq_ds_desc),
    W(sp_ew_dense_eq_ds_cplx_desc),
    W(sp_all_eq_sd_desc),
    W(sp_all_eq_sd_cplx_desc),
    W(sp_all_eq_ds_desc),
    W(sp_all_eq_ds_cplx_desc),
    // ne
    W(sp_ew_ne_ss),
    W(sp_ew_ne_ss_cplx),
    W(sp_ew_ne_sd),
    W(sp_ew_ne_sd_cplx),
    W(sp_ew_ne_ds),
    W(sp_ew_ne_ds_cplx),
    W(sp_ew_dense_ne_ss),
    W(sp_ew_dense_ne_ss_cplx),
    W(sp_ew_dense_ne_sd),
    W(sp_ew_dense_ne_sd_cplx),
    W(sp_ew_dense_ne_ds),
    W(sp_ew_dense_ne_ds_cplx),
    W(sp_all_ne_ss),
    W(sp_all_ne_ss_cplx),
    W(sp_all_ne_sd),
    W(sp_all_ne_sd_cplx),
    W(sp_all_ne_ds),
    W(sp_all_ne_ds_cplx),
    W(sp_ew_ne_sd_desc),
    W(sp_ew_ne_sd_cplx_desc),
    W(sp_ew_ne_ds_desc),
    W(sp_ew_ne_ds_cplx_desc),
    W(sp_ew_dense_ne_sd_desc),
    W(sp_ew_dense_ne_sd_cplx_desc),
    W(sp_ew_dense_ne_ds_desc),
    W(sp_ew_dense_ne_ds_cplx_desc),
    W(sp_all_ne_sd_desc),
    W(sp_all_ne_sd_cplx_desc),
    W(sp_all_ne_ds_desc),
    W(sp_all_ne_ds_cplx_desc),
    // gt
    W(sp_ew_gt_ss),
    W(sp_ew_gt_ss_cplx),
    W(sp_ew_gt_sd),
    W(sp_ew_gt_sd_cplx),
    W(sp_ew_gt_ds),
    W(sp_ew_gt_ds_cplx),
    W(sp_ew_dense_gt_ss),
    W(sp_ew_dense_gt_ss_cplx),
    W(sp_ew_dense_gt_sd),
    W(sp_ew_dense_gt_sd_cplx),
    W(sp_ew_dense_gt_ds),
    W(sp_ew_dense_gt_ds_cplx),
    W(sp_all_gt_ss),
    W(sp_all_gt_ss_cplx),
    W(sp_all_gt_sd),
    W(sp_all_gt_sd_cplx),
    W(sp_all_gt_ds),
    W(sp_all_gt_ds_cplx),
    W(sp_ew_gt_sd_desc),
    W(sp_ew_gt_sd_cplx_desc),
    W(sp_ew_gt_ds_desc),
    W(sp_ew_gt_ds_cplx_desc),
    W(sp_ew_dense_gt_sd_desc),
    W(sp_ew_dense_gt_sd_cplx_desc),
    W(sp_ew_dense_gt_ds_desc),
    W(sp_ew_dense_gt_ds_cplx_desc),
    W(sp_all_gt_sd_desc),
    W(sp_all_gt_sd_cplx_desc),
    W(sp_all_gt_ds_desc),
    W(sp_all_gt_ds_cplx_desc),
    // ge
    W(sp_ew_ge_ss),
    W(sp_ew_ge_ss_cplx),
    W(sp_ew_ge_sd),
    W(sp_ew_ge_sd_cplx),
    W(sp_ew_ge_ds),
    W(sp_ew_ge_ds_cplx),
    W(sp_ew_dense_ge_ss),
    W(sp_ew_dense_ge_ss_cplx),
    W(sp_ew_dense_ge_sd),
    W(sp_ew_dense_ge_sd_cplx),
    W(sp_ew_dense_ge_ds),
    W(sp_ew_dense_ge_ds_cplx),
    W(sp_all_ge_ss),
    W(sp_all_ge_ss_cplx),
    W(sp_all_ge_sd),
    W(sp_all_ge_sd_cplx),
    W(sp_all_ge_ds),
    W(sp_all_ge_ds_cplx),
    W(sp_ew_ge_sd_desc),
    W(sp_ew_ge_sd_cplx_desc),
    W(sp_ew_ge_ds_desc),
    W(sp_ew_ge_ds_cplx_desc),
    W(sp_ew_dense_ge_sd_desc),
    W(sp_ew_dense_ge_sd_cplx_desc),
    W(sp_ew_dense_ge_ds_desc),
    W(sp_ew_dense_ge_ds_cplx_desc),
    W(sp_all_ge_sd_desc),
    W(sp_all_ge_sd_cplx_desc),
    W(sp_all_ge_ds_desc),
    W(sp_all_ge_ds_cplx_desc),
    // lt
    W(sp_ew_lt_ss),
    W(sp_ew_lt_ss_cplx),
    W(sp_ew_lt_sd),
    W(sp_ew_lt_sd_cplx),
    W(sp_ew_lt_ds),
    W(sp_ew_lt_ds_cplx),
    W(sp_ew_dense_lt_ss),
    W(sp_ew_dense_lt_ss_cplx),
    W(sp_ew_dense_lt_sd),
    W(sp_ew_dense_lt_sd_cplx),
    W(sp_ew_dense_lt_ds),
    W(sp_ew_dense_lt_ds_cplx),
    W(sp_all_lt_ss),
    W(sp_all_lt_ss_cplx),
    W(sp_all_lt_sd),
    W(sp_all_lt_sd_cplx),
    W(sp_all_lt_ds),
    W(sp_all_lt_ds_cplx),
    W(sp_ew_lt_sd_desc),
    W(sp_ew_lt_sd_cplx_desc),
    W(sp_ew_lt_ds_desc),
    W(sp_ew_lt_ds_cplx_desc),
    W(sp_ew_dense_lt_sd_desc),
    W(sp_ew_dense_lt_sd_cplx_desc),
    W(sp_ew_dense_lt_ds_desc),
    W(sp_ew_dense_lt_ds_cplx_desc),
    W(sp_all_lt_sd_desc),
    W(sp_all_lt_sd_cplx_desc),
    W(sp_all_lt_ds_desc),
    W(sp_all_lt_ds_cplx_desc),
    // le
    W(sp_ew_le_ss),
    W(sp_ew_le_ss_cplx),
    W(sp_ew_le_sd),
    W(sp_ew_le_sd_cplx),
    W(sp_ew_le_ds),
    W(sp_ew_le_ds_cplx),
    W(sp_ew_dense_le_ss),
    W(sp_ew_dense_le_ss_cplx),
    W(sp_ew_dense_le_sd),
    W(sp_ew_dense_le_sd_cplx),
    W(sp_ew_dense_le_ds),
    W(sp_ew_dense_le_ds_cplx),
    W(sp_all_le_ss),
    W(sp_all_le_ss_cplx),
    W(sp_all_le_sd),
    W(sp_all_le_sd_cplx),
    W(sp_all_le_ds),
    W(sp_all_le_ds_cplx),
    W(sp_ew_le_sd_desc),
    W(sp_ew_le_sd_cplx_desc),
    W(sp_ew_le_ds_desc),
    W(sp_ew_le_ds_cplx_desc),
    W(sp_ew_dense_le_sd_desc),
    W(sp_ew_dense_le_sd_cplx_desc),
    W(sp_ew_dense_le_ds_desc),
    W(sp_ew_dense_le_ds_cplx_desc),
    W(sp_all_le_sd_desc),
    W(sp_all_le_sd_cplx_desc),
    W(sp_all_le_ds_desc),
    W(sp_all_le_ds_cplx_desc),
};
#undef W

} // namespace

// The real check is made when the program is built, as the table would not compile or link with a
// name missing. What is left for run time is that the table itself is sound: no null address, no
// name listed twice and the expected number of rows. A new entry point is not noticed by itself;
// it needs a row in the table and a higher number here.
TEST(SparseWrapperNames, EveryEntryPointIsBuilt) {
    std::set<std::string> names;
    for (const Wrapper& w : kWrappers) {
        EXPECT_NE(w.address, nullptr) << w.name;
        // Inserting a name that the set already holds gives false in second. This catches a row
        // copied within the table and not renamed, which would build without complaint.
        EXPECT_TRUE(names.insert(w.name).second) << w.name << " twice";
    }
    // The set counts distinct names, so a repeated row cannot make up for one that was removed.
    EXPECT_EQ(names.size(), 384u);
}

namespace {

// A = [1+2i 0; 0 3-i] and the dense D = [2+i 1+i; 4 1+2i], row-major, its
// real parts and then its imaginary parts in one block.
SparsePtr complex_a() {
    // Only the two diagonal elements are stored. The empty places at (0,1) and (1,0) are what lets
    // the tests tell how each operation treats an element that the sparse operand does not have.
    SparsePtr A = make_complex(2, 2);
    EXPECT_EQ(sp_insert_entry_complex(A.get(), 0, 0, 1, 2), 0);
    EXPECT_EQ(sp_insert_entry_complex(A.get(), 1, 1, 3, -1), 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}
// The first four numbers are the real parts and the last four the imaginary parts, so d_block + 4
// is where the plain forms find the latter. Element (1,1) is d_block[3] + i d_block[7] = 1+2i. The
// complex tests share this one block, so a call that wrote into its operand would spoil the checks
// after it.
double d_block[] = {2, 1, 4, 1, 1, 1, 0, 2};

// Ends the construction of a sparse result and returns its elements as four real parts followed by
// four imaginary parts, the layout of the expected lists. A result still in the NEW state is
// opened first, as construction is not ended straight from there. The matrix stays with the
// caller.
std::vector<double> finished(sparseMatrix* T) {
    if (sparse_get_state(T) == SPARSE_STATE_NEW) sparse_set_state(T, SPARSE_STATE_OPEN);
    EXPECT_EQ(sp_end_construction(T), 0);
    return dense_of_complex(T);
}

// Compares the parts one by one. The sizes are checked first, because the loop indexes both lists
// by the length of the wanted one. That assertion leaves only this helper, and the calling test
// goes on.
void expect_parts(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        // NaN is not equal to itself and would fail any comparison by distance, so a wanted NaN is
        // tested by its kind. The other parts get a small tolerance, since quotients such as 0.8
        // and 0.1 have no exact binary form.
        if (std::isnan(want[k]))
            EXPECT_TRUE(std::isnan(got[k])) << k;
        else
            EXPECT_NEAR(got[k], want[k], 1e-15) << k;
    }
}

} // namespace

// Runs forms that take the operation as a function argument, with sparse and with dense results,
// through the plain argument lists and through descriptors. In the names sd has the sparse matrix
// on the left and ds the dense one, which shows in the division.
TEST(SparseWrapperNames, ComplexFormsOfTheCallersOperation) {
    SparsePtr A = complex_a();
    // The descriptor carries the shape, the complex property and a single pointer. There is no
    // second pointer for the imaginary parts: they are found behind the 2 x 2 real ones.
    const sparseDenseOperand M{2, 2, SPARSE_PROP_COMPLEX, d_block};
    // A .* D: (1+2i)(2+i) = 5i, (3-i)(1+2i) = 5+5i, zero where A has none.
    SparsePtr T = make_complex(2, 2);
    // The plain form takes the real and imaginary parts as separate pointers, followed by the
    // shape. T comes back unfinished, which is why it goes through finished() before it is
    // compared.
    ASSERT_EQ(sp_ew_apply_sd_cplx(A.get(), d_block, d_block + 4, 2, 2, T.get(), sp_op_mul_cplx), 0);
    expect_parts(finished(T.get()), {0, 0, 0, 5, 5, 0, 0, 5});
    // D ./ A: (2+i)/(1+2i) = 0.8-0.6i, (1+2i)/(3-i) = 0.1+0.7i; over a zero
    // element both parts are NaN.
    const double nan = std::nan("");
    SparsePtr Q = make_complex(2, 2);
    // A is passed first even though it is the divisor: in the descriptor forms the argument order
    // does not show which operand is on the left, only the name does. Swapping the operands would
    // give 0.8+0.6i at (0,0) in place of 0.8-0.6i.
    ASSERT_EQ(sp_ew_apply_ds_cplx_desc(A.get(), Q.get(), sp_op_div_cplx, M), 0);
    // The sparse result has values at (0,1) and (1,0), where A stores nothing. The operation is
    // thus applied there too, with a zero for A's element, and not just at the stored entries.
    expect_parts(finished(Q.get()), {0.8, nan, nan, 0.1, -0.6, nan, nan, 0.7});
    // The descriptor's dense result: D .* A again, into real and imaginary
    // blocks.
    std::vector<double> out(8, -1);
    // R describes memory that belongs to the vector, which must therefore keep its buffer as long
    // as R is in use. The vector starts at -1, a value not found among the products, so that an
    // element left unwritten would show.
    sparseDenseOperand R{2, 2, SPARSE_PROP_COMPLEX, out.data()};
    ASSERT_EQ(sp_ew_dense_apply_ds_cplx_2_desc(A.get(), sp_op_mul_cplx, M, R), 0);
    expect_parts(out, {0, 0, 0, 5, 5, 0, 0, 5});
    // Clears the product of the previous call, so that the sum cannot pass on old values.
    std::fill(out.begin(), out.end(), -1);
    // The plain form takes two pointers for the result as well, here the two halves of the same
    // vector. (0,0) is (1+2i) + (2+i) = 3+3i and (1,1) is (3-i) + (1+2i) = 4+i; elsewhere D comes
    // through unchanged.
    ASSERT_EQ(sp_ew_dense_apply_sd_cplx(A.get(), d_block, d_block + 4, 2, 2, out.data(),
                                        out.data() + 4, sp_op_add_cplx),
              0);
    expect_parts(out, {3, 1, 4, 4, 3, 1, 0, 1});
}

// Covers the forms with _2 in their names, where the operation is fixed by the name. All four
// calls write to the same eight numbers without clearing them in between, so the expected lists
// also show that a call replaces the old contents and does not add to them.
TEST(SparseWrapperNames, SecondEntryPointsOfComplexDenseResults) {
    SparsePtr A = complex_a();
    const sparseDenseOperand M{2, 2, SPARSE_PROP_COMPLEX, d_block};
    std::vector<double> out(8, -1);
    sparseDenseOperand R{2, 2, SPARSE_PROP_COMPLEX, out.data()};
    // A - D.
    ASSERT_EQ(sp_ew_dense_sub_sd_cplx_2_desc(A.get(), nullptr, M, R), 0);
    // The null argument stands where the apply form takes its operation. At (0,0) the result is
    // (1+2i) - (2+i) = -1+i and at (1,1) it is (3-i) - (1+2i) = 2-3i. Where A has no entry the
    // result is minus D's element, as in -4 at (1,0).
    expect_parts(out, {-1, -1, -4, 2, 1, -1, 0, -3});
    // D + A.
    ASSERT_EQ(
        sp_ew_dense_add_ds_cplx_2(d_block, d_block + 4, 2, 2, A.get(), out.data(), out.data() + 4),
        0);
    // In the plain ds form the dense operand also comes first in the argument list, unlike in the
    // descriptor forms. The sum is the same as that of A + D in the test above.
    expect_parts(out, {3, 1, 4, 4, 3, 1, 0, 1});
    // A ./ D: (1+2i)/(2+i) = 0.8+0.6i, (3-i)/(1+2i) = 0.2-1.4i, 0 elsewhere.
    ASSERT_EQ(
        sp_ew_dense_div_sd_cplx_2(A.get(), d_block, d_block + 4, 2, 2, out.data(), out.data() + 4),
        0);
    // No NaN appears this time: D has no zero element, so the places missing from A are zero
    // divided by a nonzero number.
    expect_parts(out, {0.8, 0, 0, 0.2, 0.6, 0, 0, -1.4});
    // D .* A through the second entry point's descriptor form.
    ASSERT_EQ(sp_ew_dense_mul_ds_cplx_2_desc(A.get(), nullptr, M, R), 0);
    // The product does not depend on the order of the operands, so the values are those of A .* D.
    // They replace the quotients left by the call before.
    expect_parts(out, {0, 0, 0, 5, 5, 0, 0, 5});
}

// The real forms with S = [4 0 -1] and d = [2 5 3]. The zero in the middle is not stored in S, so
// each of the three operations shows what becomes of a missing element.
TEST(SparseWrapperNames, RealDescriptorFormsOfTheNewEntryPoints) {
    SparsePtr S = make_real(1, 3);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 0, 0, 4.0), 0);
    ASSERT_EQ(sp_insert_entry_real(S.get(), 0, 2, -1.0), 0);
    ASSERT_EQ(sp_end_construction(S.get()), 0);
    double d[] = {2.0, 5.0, 3.0};
    std::vector<double> out(3, -1);
    const sparseDenseOperand M{1, 3, SPARSE_PROP_REAL, d};
    // The const covers the descriptor and not the numbers it points to, so the calls below can
    // still write their results into out.
    const sparseDenseOperand R{1, 3, SPARSE_PROP_REAL, out.data()};
    ASSERT_EQ(sp_ew_dense_div_ds_2_desc(S.get(), nullptr, M, R), 0);
    // 2 / 4 and 3 / -1 are exact in binary, so plain equality is enough for them. It also holds
    // for the infinity, which equals itself, unlike the NaN of the complex division by zero.
    EXPECT_EQ(out[0], 0.5);
    EXPECT_EQ(out[1], INFINITY); // 5 / 0
    EXPECT_EQ(out[2], -3.0);
    // Max is taken against zero where S has no entry: max(4, 2) = 4, max(0, 5) = 5, max(-1, 3) =
    // 3. The quotients in out are overwritten.
    ASSERT_EQ(sp_ew_dense_apply_sd_2_desc(S.get(), sp_op_max, M, R), 0);
    EXPECT_EQ(out, (std::vector<double>{4, 5, 3}));
    SparsePtr T = make_real(1, 3);
    // S - d is 4 - 2 = 2, 0 - 5 = -5 and -1 - 3 = -4. The sparse result has to take in a new entry
    // at column 1, where S stores none.
    ASSERT_EQ(sp_ew_apply_sd_desc(S.get(), T.get(), sp_op_sub, M), 0);
    // The same steps as in finished(), written out here because that helper reads its matrix back
    // as complex.
    if (sparse_get_state(T.get()) == SPARSE_STATE_NEW) sparse_set_state(T.get(), SPARSE_STATE_OPEN);
    ASSERT_EQ(sp_end_construction(T.get()), 0);
    EXPECT_EQ(dense_of(T.get()), (std::vector<double>{2, -5, -4}));
}
