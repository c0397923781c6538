// The single-value missing tests on values a program cannot build yet: a
// 1 x 1 sparse matrix holding a missing value (read through the sparse
// library, its data freed), a larger sparse matrix, and scalerr of a
// three-dimensional array giving one code per slice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "sparse_value.h"
#include "state/state_intrinsics.h"

namespace {

double missing(uint32_t code) {
    const uint64_t bits = missing_with_code(code);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

ValueDescriptor sparse_of(uint64_t rows, uint64_t cols, double value) {
    sparseMatrix* A = sp_begin_real(rows, cols);
    sp_insert_entry_real(A, 0, 0, value);
    sp_end_construction(A);
    ValueDescriptor v{};
    v.type = SPARSEMAT;
    v.data = A;
    v.rows = int64_t(rows);
    v.cols = int64_t(cols);
    v.count = sizeof(sparseMatrix) / 8;
    return v;
}

using Short = int (*)(WorkspaceInfo*, ValueDescriptor*, tbbAddressHash*, int);

TEST(SingleValueTests, SparseMatricesOfOneElementAreRead) {
    const struct {
        Short handler;
        uint64_t rows;
        double value, expected;
    } cases[] = {
        {intrinsic_scalmiss, 1, missing(5), 1.0}, {intrinsic_scalerr, 1, missing(5), 5.0},
        {intrinsic_scalmiss, 1, 2.5, 0.0},        {intrinsic_scalerr, 1, 2.5, 0.0},
        {intrinsic_scalmiss, 2, missing(5), 0.0}, {intrinsic_scalerr, 2, missing(5), 0.0},
    };
    for (const auto& c : cases) {
        std::vector<ValueDescriptor> stack(3);
        stack[1] = sparse_of(c.rows, 1, c.value);
        ASSERT_EQ(c.handler(nullptr, stack.data(), nullptr, 1), 1);
        EXPECT_EQ(type_code(&stack[1]), uint32_t(SCALAR));
        EXPECT_FALSE(value_owns_data(&stack[1]));
        EXPECT_EQ(stack[1].inl.d, c.expected);
    }
}

TEST(SingleValueTests, ScalerrOfAThreeDimensionalArrayHasOneCodePerSlice) {
    // 2 x 2 x 3: two slices of 2 x 3, every element missing with code 7
    // except the first element of the second slice.
    std::vector<double> words = {2, 2, 3};
    for (int i = 0; i < 12; ++i) words.push_back(missing(7));
    words[3 + 6] = 1.5;
    auto* data = static_cast<double*>(malloc(words.size() * sizeof(double)));
    std::memcpy(data, words.data(), words.size() * sizeof(double));
    std::vector<ValueDescriptor> stack(3);
    stack[1].type = ARRAY;
    stack[1].data = data;
    stack[1].rows = 3;
    stack[1].count = words.size();
    ASSERT_EQ(intrinsic_scalerr(nullptr, stack.data(), nullptr, 1), 1);
    const ValueDescriptor& r = stack[1];
    EXPECT_EQ(type_code(&r), uint32_t(ARRAY));
    ASSERT_EQ(r.rows, 1);
    ASSERT_EQ(r.count, 3u);
    const auto* out = static_cast<const double*>(r.data);
    EXPECT_EQ(out[0], 2.0);
    EXPECT_EQ(out[1], 7.0);
    EXPECT_EQ(out[2], 0.0);
    free(r.data);
}

} // namespace
