// Reshape, transposition and concatenation at the evaluation level: the
// refusals with their numbers, the result types, and the growing of a
// column by "||" without touching a borrowed operand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "array_test_util.h"
#include "arrays/array_ops.h"
#include "errors.h"
#include "exec_context.h"

namespace {

// The count is read before xs is moved from. Taken inside the matrix() call, it could see an
// emptied vector, because the order of argument evaluation is not fixed.
ValueDescriptor row(std::vector<double> xs) {
    const int64_t n = static_cast<int64_t>(xs.size());
    return matrix(1, n, std::move(xs));
}

} // namespace

TEST(ReshapeTransposeConcat, Refusals) {
    using Eval = int (*)(WorkspaceInfo*, ValueDescriptor*);
    ValueDescriptor target = counting_array({2, 2});
    target.type |= tw::TARGET;
    // Copying a descriptor copies its pointer, not the block. Among the rows, 134217728 is 2^27,
    // so that reshape asks for 2^54 elements; "aconcat other orders" joins along the last
    // dimension, where the row counts 2 and 4 would have to agree.
    struct {
        const char* what;
        Eval eval;
        std::vector<ValueDescriptor> args;
        int rc;
    } cases[] = {
        {"areshape row orders", eval_areshape, {counting_array({4}), row({2, 2})}, ERR_NOT_COLUMN},
        {"areshape string orders",
         eval_areshape,
         {counting_array({4}), string_value("a")},
         ERR_TYPE_MISMATCH},
        {"areshape NaN order",
         eval_areshape,
         {counting_array({4}), column({2, std::nan("")})},
         ERR_NOT_POSITIVE},
        {"areshape beyond 2^53",
         eval_areshape,
         {counting_array({4}), column({134217728, 134217728})},
         ERR_TOO_LARGE},
        {"areshape string",
         eval_areshape,
         {string_value("abc"), column({2, 2})},
         ERR_TYPE_MISMATCH},
        {"areshape target", eval_areshape, {target, column({2, 2})}, ERR_BAD_EXPRESSION},
        {"atranspose matrix",
         eval_atranspose,
         {matrix(2, 2, iota(1, 4)), column({2, 1})},
         ERR_TYPE_MISMATCH},
        {"atranspose scalar nd",
         eval_atranspose,
         {counting_array({2, 3}), scalar(1)},
         ERR_TYPE_MISMATCH},
        {"atranspose two for three",
         eval_atranspose,
         {counting_array({2, 3, 4}), column({2, 1})},
         ERR_INCOMPATIBLE_DIMENSIONS},
        {"atranspose NaN",
         eval_atranspose,
         {counting_array({2, 3}), column({1, std::nan("")})},
         ERR_INDEX_RANGE},
        {"atranspose fraction",
         eval_atranspose,
         {counting_array({2, 3}), column({1.5, 2})},
         ERR_INDEX_RANGE},
        {"aconcat dim 0", eval_aconcat, {scalar(1), scalar(2), scalar(0)}, ERR_NOT_POSITIVE},
        {"aconcat dim 1x1 0",
         eval_aconcat,
         {scalar(1), scalar(2), matrix(1, 1, {0})},
         ERR_NOT_POSITIVE},
        {"aconcat dim 1x2", eval_aconcat, {scalar(1), scalar(2), row({1, 1})}, ERR_NOT_SCALAR},
        {"aconcat dim string",
         eval_aconcat,
         {scalar(1), scalar(2), string_value("1")},
         ERR_TYPE_MISMATCH},
        {"aconcat other orders",
         eval_aconcat,
         {matrix(2, 3, iota(1, 6)), matrix(4, 3, iota(1, 12)), scalar(1)},
         ERR_INCOMPATIBLE_DIMENSIONS},
        {"aconcat string",
         eval_aconcat,
         {scalar(1), string_value("b"), scalar(1)},
         ERR_TYPE_MISMATCH},
    };
    for (auto& c : cases) {
        Args args{};
        // The slots now hold the table's own pointers, and ~Args releases them at the end of the
        // pass. A table entry must therefore not be used twice, nor share an owned block with
        // another entry.
        args.slots = c.args;
        EXPECT_EQ(c.eval(&args.ws, args.data()), c.rc) << c.what;
    }
}

TEST(ReshapeTransposeConcat, ResultsAreArrays) {
    // A matrix reshaped to its own shape, and two matrices joined.
    Args r{matrix(2, 2, {1, 2, 3, 4}), column({2, 2})};
    ASSERT_EQ(eval_areshape(&r.ws, r.data()), 0);
    EXPECT_EQ(type_code(&r[0]), uint32_t(ARRAY));
    // The block of an array begins with its orders, here 2 and 2, followed by the four elements;
    // v.count covers both.
    EXPECT_EQ(words_of(r[0]), (std::vector<double>{2, 2, 1, 2, 3, 4}));
    // Dimensions are numbered from the last one, so 2 means the rows of a matrix: two 1 x 2
    // operands give the orders 2, 2.
    Args c{matrix(1, 2, {1, 2}), matrix(1, 2, {3, 4}), scalar(2)};
    ASSERT_EQ(eval_aconcat(&c.ws, c.data()), 0);
    EXPECT_EQ(type_code(&c[0]), uint32_t(ARRAY));
    EXPECT_EQ(words_of(c[0]), (std::vector<double>{2, 2, 1, 2, 3, 4}));
}

TEST(ReshapeTransposeConcat, SameCountKeepsTheOwnedBlock) {
    Args r{counting_array({2, 3, 4}), column({4, 3, 2})};
    // Both shapes have three orders and 24 elements, so 27 words are needed before and after and
    // the block can stay where it is.
    const void* before = r[0].data;
    ASSERT_EQ(eval_areshape(&r.ws, r.data()), 0);
    EXPECT_EQ(r[0].data, before);
    // Word 2 is the third order. It was 4 and must read 2 now, which shows that the new orders
    // were written into the kept block.
    EXPECT_EQ(words_of(r[0])[2], 2.0);
}

TEST(ReshapeTransposeConcat, ScalvcatCopiesABorrowedColumn) {
    ValueDescriptor variable = column({1, 2});
    // The two descriptors share one block; the BORROWED flag marks this one as not the owner, so
    // growing it in place would damage variable.
    ValueDescriptor borrowed = variable;
    borrowed.type |= tw::BORROWED;
    std::vector<ValueDescriptor> stack = {ValueDescriptor{}, borrowed, scalar(3)};
    WorkspaceInfo ws{};
    // The operands sit in slots 1 and 2 with the top at 2. The handler returns the new top, 1,
    // which is where the result lies.
    ASSERT_EQ(op_scalvcat(&ws, nullptr, stack.data(), nullptr, 2), 1);
    EXPECT_EQ(words_of(stack[1]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(stack[1].rows, 3);
    EXPECT_EQ(words_of(variable), (std::vector<double>{1, 2}));
    // An owned column grows by the appended word.
    stack[2] = scalar(4);
    ASSERT_EQ(op_scalvcat(&ws, nullptr, stack.data(), nullptr, 2), 1);
    EXPECT_EQ(words_of(stack[1]), (std::vector<double>{1, 2, 3, 4}));
    // This stack is a bare vector without the destructor of Args, so the grown column and the
    // variable are released by hand. They are separate blocks by now.
    value_release(&ws, &stack[1]);
    value_release(&ws, &variable);
}

TEST(ReshapeTransposeConcat, EveryPermutationMovesEveryElement) {
    // Orders of 1 and orders beyond one tile of the transposing kernel.
    for (const std::vector<double>& orders :
         {std::vector<double>{3, 1, 4, 2}, std::vector<double>{2, 40, 1, 35}}) {
        // next_permutation runs through all 24 permutations only when it starts from the ascending
        // one.
        std::vector<int> nd = {1, 2, 3, 4};
        do {
            Args t{counting_array(orders, true),
                   column({double(nd[0]), double(nd[1]), double(nd[2]), double(nd[3])})};
            ASSERT_EQ(eval_atranspose(&t.ws, t.data()), 0);
            // Layout of y: four orders, then n real parts, then n imaginary parts.
            const double* y = static_cast<const double*>(t[0].data);
            std::vector<int64_t> ro(4);
            for (int m = 0; m < 4; ++m) {
                ro[m] = int64_t(orders[nd[m] - 1]);
                EXPECT_EQ(y[m], orders[nd[m] - 1]);
            }
            const int64_t n = ro[0] * ro[1] * ro[2] * ro[3];
            // Result element j (row-major over ro) is x at i with i[nd[m]-1] = j[m].
            for (int64_t lin = 0; lin < n; ++lin) {
                int64_t j[4], rest = lin, i[4];
                // Split lin into subscripts from the last dimension up, since that one varies
                // fastest. With ro = {2, 4, 1, 3}, lin = 5 gives j = {0, 1, 0, 2}.
                for (int m = 3; m >= 0; --m) {
                    j[m] = rest % ro[m];
                    rest /= ro[m];
                }
                for (int m = 0; m < 4; ++m) i[nd[m] - 1] = j[m];
                // Fold i back into a position in the source. Continuing the example with orders
                // {3, 1, 4, 2} and nd = {4, 3, 2, 1}: i = {2, 0, 1, 0} and src = 18.
                int64_t src = 0;
                for (int s = 0; s < 4; ++s) src = src * int64_t(orders[s]) + i[s];
                // Source element k holds k and 100 + k, so the value found names the position it
                // came from: 18 and 118 in the example.
                ASSERT_EQ(y[4 + lin], double(src));
                ASSERT_EQ(y[4 + n + lin], 100.0 + double(src));
            }
        } while (std::next_permutation(nd.begin(), nd.end()));
    }
}
