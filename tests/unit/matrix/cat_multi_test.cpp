// Folded chains of "|" and "~": dense, complex, string, structure and sparse
// operands, the refusals and the dataframe column names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../linalg/linalg_fixture.h"
#include "matrix_intrinsics.h"
#include "sparse_value.h"

using namespace la;
using opt::chars;
using opt::string_value;

namespace {

using Cat = int (*)(WorkspaceInfo*, ValueDescriptor*, tbbAddressHash*, const uint32_t*,
                    const uint32_t**, int);

// Pushes the operands, then runs the operator on a code stream whose first word is the operand
// count. Afterwards s.top is 1 on success and 0 on an error code, so the tests read the result at
// s[1] and a refused call leaves no slot counted on the stack.
int cat(Stack& s, Cat op, std::vector<ValueDescriptor> args) {
    for (auto& a : args) s.push(a);
    // The second word is a sentinel: an operator that steps past the count leaves the cursor
    // beyond code + 1, and the check below reports it.
    const uint32_t code[] = {static_cast<uint32_t>(args.size()), 0xDEAD};
    const uint32_t* cursor = code;
    int r = op(nullptr, s.data(), nullptr, &s.frame_base, &cursor, s.top);
    EXPECT_EQ(cursor, code + 1) << "the count word is consumed";
    s.top = r > 0 ? r : 0;
    return r;
}

ValueDescriptor empty_matrix() {
    ValueDescriptor v{};
    EXPECT_EQ(value_set_empty(&v), 0);
    return v;
}

} // namespace

// Every result is compared word by word in row order, so side-by-side operands interleave: rows 1
// 2 and 3 4 beside 5 6 and 7 8 give 1 2 5 6, then 3 4 7 8.
TEST(ConcatenateN, DenseTables) {
    const struct {
        const char* name;
        Cat op;
        std::vector<ValueDescriptor> args;
        int64_t rows, cols;
        bool complex;
        // A complex result lists all real parts before all imaginary parts. The column 1+10i,
        // 2+20i beside the real column 3, 4 gives 1 3 2 4 and then 10 0 20 0; a real operand
        // contributes zeros to the second half.
        std::vector<double> words;
    } cases[] = {
        {"column over scalar",
         op_vcat_multi,
         {matrix(2, 1, {1, 2}), scalar(3)},
         3,
         1,
         false,
         {1, 2, 3}},
        {"row beside scalar",
         op_hcat_multi,
         {matrix(1, 2, {1, 2}), scalar(3)},
         1,
         3,
         false,
         {1, 2, 3}},
        {"two 2 x 2 side by side",
         op_hcat_multi,
         {matrix(2, 2, {1, 2, 3, 4}), matrix(2, 2, {5, 6, 7, 8})},
         2,
         4,
         false,
         {1, 2, 5, 6, 3, 4, 7, 8}},
        {"three stacked with an empty one",
         op_vcat_multi,
         {matrix(1, 2, {1, 2}), empty_matrix(), matrix(2, 2, {3, 4, 5, 6})},
         3,
         2,
         false,
         {1, 2, 3, 4, 5, 6}},
        {"strings are 8-byte elements",
         op_vcat_multi,
         {scalar(1), string_value("abc"), string_value("abcdefghij")},
         3,
         1,
         false,
         {1, chars("abc"), chars("abcdefgh")}},
        {"real over complex",
         op_vcat_multi,
         {matrix(1, 2, {1, 2}), matrix(1, 2, {3, 4, 30, 40}, true)},
         2,
         2,
         true,
         {1, 2, 3, 4, 0, 0, 30, 40}},
        {"complex beside real",
         op_hcat_multi,
         {matrix(2, 1, {1, 2, 10, 20}, true), matrix(2, 1, {3, 4})},
         2,
         2,
         true,
         {1, 3, 2, 4, 10, 0, 20, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        ASSERT_EQ(cat(s, c.op, c.args), 1);
        ASSERT_EQ(type_code(&s[1]), MAT);
        EXPECT_EQ(value_is_complex(&s[1]), c.complex);
        EXPECT_TRUE(value_owns_data(&s[1]));
        ASSERT_EQ(s[1].rows, c.rows);
        ASSERT_EQ(s[1].cols, c.cols);
        // The count is in words, not elements: a complex 2 x 2 result has 8. It must match before
        // the loop below may index the data by the expected length.
        ASSERT_EQ(s[1].count, c.words.size());
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(bits_of(data_of(s[1])[i]), bits_of(c.words[i])) << "word " << i;
    }
    // Only empty operands: the empty matrix.
    for (Cat op : {op_vcat_multi, op_hcat_multi}) {
        Stack s;
        ASSERT_EQ(cat(s, op, {empty_matrix(), empty_matrix()}), 1);
        EXPECT_EQ(s[1].type, tw::EMPTY_MATRIX_WORD);
        // Even the empty matrix has a data word that can be read, and it holds the missing value.
        EXPECT_EQ(bits_of(data_of(s[1])[0]), MISSING_DEFAULT_BITS);
    }
}

// The codes separate the causes: -46 for column counts that differ in "|", -47 for row counts that
// differ in "~", -165 for operand types that cannot be joined, and -105 for too few operands in
// the frame.
TEST(ConcatenateN, Refusals) {
    const char* texts[] = {"a", "b"};
    ValueDescriptor strings{};
    ASSERT_EQ(value_set_string_array(&strings, 1, 2, texts), 0);
    ValueDescriptor array = matrix(1, 3, {1, 1, 5});
    array.type = ARRAY;
    // No sparse handle stands behind this descriptor: data stays null and the flags mark it empty
    // and not owned. The type alone has to bring the refusal beside a dense operand.
    ValueDescriptor sparse_empty{};
    sparse_empty.type = SPARSEMAT | tw::EMPTY | tw::NOT_OWNED;
    ValueDescriptor target = matrix(1, 1, {1});
    target.type |= tw::TARGET;
    const struct {
        const char* name;
        Cat op;
        std::vector<ValueDescriptor> args;
        int result;
    } cases[] = {
        {"2 columns over a scalar", op_vcat_multi, {matrix(1, 2, {1, 2}), scalar(3)}, -46},
        {"2 rows beside a scalar", op_hcat_multi, {matrix(2, 1, {1, 2}), scalar(3)}, -47},
        {"string array", op_vcat_multi, {scalar(1), strings}, -165},
        {"N-dimensional array", op_hcat_multi, {array, scalar(1)}, -165},
        {"sparse with dense", op_vcat_multi, {sparse_empty, scalar(1)}, -165},
        {"assignment target first", op_vcat_multi, {target, scalar(1)}, -105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        EXPECT_EQ(cat(s, c.op, c.args), c.result);
    }
    free(target.data); // unwinding leaves an assignment target alone
    // More operands counted than lie above the frame base.
    Stack s;
    // One operand is pushed but the count word says 2. This calls the operator directly because
    // cat() takes the count from the number of operands and so cannot make the two disagree.
    s.push(scalar(1));
    const uint32_t code[] = {2};
    const uint32_t* cursor = code;
    EXPECT_EQ(op_vcat_multi(nullptr, s.data(), nullptr, &s.frame_base, &cursor, 1), -105);
    // The count word is consumed on a refusal too.
    EXPECT_EQ(cursor, code + 1);
}

TEST(ConcatenateN, SparseOperands) {
    // Builds a sparse operand in the order the handle needs: begin, insert the entries, end the
    // construction, and then wrap the handle in a descriptor that repeats its shape. Row and
    // column positions are one-based and passed as doubles.
    auto make = [](uint64_t rows, uint64_t cols, std::vector<double> v, std::vector<double> r,
                   std::vector<double> c, bool complex) {
        sparseMatrix* h =
            complex ? sparse_begin_complex(rows, cols) : sparse_begin_real(rows, cols);
        // Taken from the row positions, since a complex v is twice as long: {1, 2} with one
        // position is the single entry 1+2i.
        uint64_t n = r.size();
        EXPECT_EQ(
            complex
                ? sp_insert_entries_complex(h, n, v.data(), r.data(), c.data(), SPARSE_ONE_BASED)
                : sp_insert_entries_real(h, n, v.data(), r.data(), c.data(), SPARSE_ONE_BASED),
            0);
        EXPECT_EQ(sp_end_construction(h), 0);
        ValueDescriptor s{};
        s.type = SPARSEMAT | (complex ? tw::COMPLEX : 0);
        s.rows = rows;
        s.cols = cols;
        s.count = 1;
        s.data = h;
        return s;
    };
    {
        // Real 1 x 2 [0 5] over complex 1 x 2 [1+2i 0].
        Stack s;
        ASSERT_EQ(cat(s, op_vcat_multi,
                      {make(1, 2, {5}, {1}, {2}, false), make(1, 2, {1, 2}, {1}, {1}, true)}),
                  1);
        ASSERT_TRUE(value_is_complex(&s[1]));
        ASSERT_EQ(s[1].rows, 2);
        // Four elements in two parts: the real parts 0 5 1 0 come first, then the imaginary parts
        // 0 0 2 0. The real operand's row has zero imaginary parts.
        std::vector<double> parts(8);
        ASSERT_EQ(sp_dense_submat_complex(static_cast<sparseMatrix*>(s[1].data), SPARSE_ONE_BASED,
                                          nullptr, 2, nullptr, 2, parts.data()),
                  0);
        EXPECT_EQ(parts, (std::vector<double>{0, 5, 1, 0, 0, 0, 2, 0}));
        // The sparse result is released by hand, and top goes to 0 so that the freed slot is off
        // the stack before s is destroyed.
        sparse_value_free(&s[1]);
        s.top = 0;
    }
    {
        Stack s;
        // The second operand's columns move right by the first one's width: its 4 at row 1, column
        // 2 lands in column 3, while the 3 stays at row 2, column 1. The dense rows are 0 0 4 and
        // 3 0 0.
        ASSERT_EQ(cat(s, op_hcat_multi,
                      {make(2, 1, {3}, {2}, {1}, false), make(2, 2, {4}, {1}, {2}, false)}),
                  1);
        ASSERT_EQ(s[1].cols, 3);
        std::vector<double> dense(6);
        ASSERT_EQ(sp_dense_submat_real(static_cast<sparseMatrix*>(s[1].data), SPARSE_ONE_BASED,
                                       nullptr, 2, nullptr, 3, dense.data()),
                  0);
        EXPECT_EQ(dense, (std::vector<double>{0, 0, 4, 3, 0, 0}));
        sparse_value_free(&s[1]);
        s.top = 0;
    }
    {
        Stack s;
        // Row counts 2 and 3 are refused with the same code as for dense operands.
        EXPECT_EQ(cat(s, op_hcat_multi,
                      {make(2, 1, {3}, {2}, {1}, false), make(3, 1, {4}, {1}, {1}, false)}),
                  -47);
    }
}
