// The N-dimensional operator forms: which block the result lands in, the
// type word it leaves, the scalar collapse, and slots left untouched by a
// refused pair.
#include <string>

#include "ndarray.h"
#include "ops/array_product.h"
#include "ops/operators.h"
#include "ops_fixture.h"
#include "workspace.h"

using namespace opt;

namespace {

// An owned array of the given orders whose words after the orders are
// `elements` (real parts, then imaginary parts when complex).
ValueDescriptor array(const std::vector<double>& orders, const std::vector<double>& elements,
                      bool complex = false) {
    ValueDescriptor v{};
    EXPECT_EQ(array_value_alloc(&v, int64_t(orders.size()), orders.data(), complex), 0);
    EXPECT_EQ(v.count, orders.size() + elements.size());
    std::copy(elements.begin(), elements.end(), array_elements(&v));
    return v;
}

class ArrayForms : public ::testing::Test {
  protected:
    WorkspaceInfo ws{};
    void SetUp() override {
        ws.missing_equal_result = 1.0;
        ws.missing_unequal_value = 0.0;
    }
};

} // namespace

TEST_F(ArrayForms, InlineScalarRewritesAnOwnedArrayInPlace) {
    // Left scalar: the right's block becomes the left's.
    ValueDescriptor l = scalar(10), r = array({2, 1, 2}, {1, 2, 3, 4});
    void* block = r.data;
    ASSERT_EQ(op_minus(&ws, &l, &r), 0);
    EXPECT_EQ(l.data, block);
    EXPECT_EQ(l.type, uint32_t(ARRAY));
    expect_words(l, {2, 1, 2, 9, 8, 7, 6});
    release(&l);

    // Left array: rewritten where it lies, its flags kept.
    l = array({2, 2}, {1, 2, 3, 4});
    l.type |= tw::KEEP_BIT7;
    block = l.data;
    r = scalar(2);
    ASSERT_EQ(op_dotdiv(&ws, &l, &r), 0);
    EXPECT_EQ(l.data, block);
    EXPECT_EQ(l.type, uint32_t(ARRAY | tw::KEEP_BIT7));
    expect_words(l, {2, 2, 0.5, 1, 1.5, 2});
    release(&l);

    // An array that does not own its block is left as it was.
    ValueDescriptor owner = array({3}, {1, 2, 3});
    r = owner;
    r.type |= tw::BORROWED;
    l = scalar(1);
    ASSERT_EQ(op_plus(&ws, &l, &r), 0);
    EXPECT_NE(l.data, owner.data);
    expect_words(l, {3, 2, 3, 4});
    expect_words(owner, {3, 1, 2, 3});
    release(&l);
    release(&owner);
}

TEST_F(ArrayForms, ComparisonsGiveRealResultsOfTheirOwnSize) {
    // A complex array's block is twice the result's: a new block, the old one
    // freed, only real parts compared.
    ValueDescriptor l = scalar(2), r = array({1, 3}, {1, 2, 3, 9, 9, 9}, true);
    ASSERT_EQ(op_dotlte(&ws, &l, &r), 0);
    EXPECT_EQ(l.type, uint32_t(ARRAY));
    expect_words(l, {1, 3, 0, 1, 1});
    release(&l);

    // A complex left array loses its complex flag.
    l = array({3}, {1, 2, 3, 0, 0, 1}, true);
    r = matrix(1, 3, {1, 2, 3});
    ASSERT_EQ(op_doteq(&ws, &l, &r), 0);
    EXPECT_EQ(l.type, uint32_t(ARRAY));
    expect_words(l, {3, 1, 1, 0});
    release(&l);
}

TEST_F(ArrayForms, SingleOrderArraysCollapseToScalars) {
    struct Case {
        const char* name;
        int (*op)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);
        bool array_left;
        bool matrix_other; // a 1 x 1 MAT instead of a SCALAR
        double expected;
    } cases[] = {
        {"array - scalar", op_minus, true, false, 2},
        {"scalar - array", op_minus, false, false, -2},
        {"array - 1x1", op_minus, true, true, 2},
        {"1x1 - array", op_minus, false, true, -2},
        {"array .* scalar", op_dotmult, true, false, 24},
        {"scalar ./ array", op_dotdiv, false, false, 4.0 / 6},
        {"array .> scalar", op_dotgt, true, false, 1},
        {"1x1 .and array", op_dotand, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueDescriptor a = array({1}, {6});
        ValueDescriptor o = c.matrix_other ? matrix(1, 1, {4}) : scalar(4);
        ValueDescriptor& l = c.array_left ? a : o;
        ValueDescriptor& r = c.array_left ? o : a;
        ASSERT_EQ(c.op(&ws, &l, &r), 0);
        EXPECT_EQ(l.type, tw::SCALAR_WORD);
        EXPECT_DOUBLE_EQ(l.inl.d, c.expected);
    }
    // Orders (1, 1), a complex single element or a complex array keep the array.
    ValueDescriptor l = array({1, 1}, {6}), r = scalar(4);
    ASSERT_EQ(op_minus(&ws, &l, &r), 0);
    expect_words(l, {1, 1, 2});
    release(&l);
    l = array({1}, {6, 1}, true);
    r = scalar(4);
    ASSERT_EQ(op_minus(&ws, &l, &r), 0);
    EXPECT_EQ(l.type, uint32_t(ARRAY | tw::COMPLEX));
    expect_words(l, {1, 2, 1});
    release(&l);
    l = matrix(1, 1, {4, 1}, true);
    r = array({1}, {6});
    ASSERT_EQ(op_plus(&ws, &l, &r), 0);
    EXPECT_EQ(l.type, uint32_t(ARRAY | tw::COMPLEX));
    expect_words(l, {1, 10, 1});
    release(&l);
}

TEST_F(ArrayForms, RefusedPairsLeaveBothSlotsAsTheyWere) {
    using Make = ValueDescriptor (*)();
    struct Case {
        const char* name;
        int (*op)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);
        Make left, right;
        int status;
    } cases[] = {
        {"leading orders differ", op_plus,
         [] {
             return array({2, 1, 2}, {1, 2, 3, 4});
         },
         [] {
             return array({1, 1, 2}, {1, 2});
         },
         520},
        {"dimension counts 3 and 2", op_minus,
         [] {
             return array({2, 1, 2}, {1, 2, 3, 4});
         },
         [] {
             return matrix(2, 2, {1, 2, 3, 4});
         },
         520},
        {"full slices of different shapes", op_dotmult,
         [] {
             return array({1, 2, 2}, {1, 2, 3, 4});
         },
         [] {
             return array({1, 2, 3}, {1, 2, 3, 4, 5, 6});
         },
         520},
        {"two vectors, neither a row against a column", op_dotlt,
         [] {
             return array({1, 1, 3}, {1, 2, 3});
         },
         [] {
             return array({1, 1, 2}, {1, 2});
         },
         520},
        {"vector slice fits neither side", op_dotne,
         [] {
             return array({1, 2, 3}, {1, 2, 3, 4, 5, 6});
         },
         [] {
             return array({1, 1, 2}, {1, 2});
         },
         520},
        {"1-D lengths 2 and 3", op_eq,
         [] {
             return array({2}, {1, 2});
         },
         [] {
             return matrix(1, 3, {1, 2, 3});
         },
         520},
        {"2-D columns against a 1-D length", op_lte,
         [] {
             return array({2, 3}, {1, 2, 3, 4, 5, 6});
         },
         [] {
             return array({2}, {1, 2});
         },
         520},
        {"array against a string", op_dotdiv,
         [] {
             return array({2}, {1, 2});
         },
         [] { return string_value("a"); }, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueDescriptor l = c.left(), r = c.right();
        const ValueDescriptor l0 = l, r0 = r;
        const std::vector<double> lw = words(l), rw = words(r);
        EXPECT_EQ(c.op(&ws, &l, &r), c.status);
        EXPECT_EQ(memcmp(&l, &l0, sizeof l), 0);
        EXPECT_EQ(memcmp(&r, &r0, sizeof r), 0);
        expect_words(l, lw);
        expect_words(r, rw);
        release(&l);
        release(&r);
    }
}

TEST_F(ArrayForms, WholeComparisonsStopAtTheFirstFailingSlice) {
    // The second slice differs: "==" fails, "/=" fails on the first (equal) one.
    ValueDescriptor l = array({2, 1, 2}, {1, 2, 3, 4}), r = array({2, 1, 2}, {1, 2, 3, 5});
    ASSERT_EQ(op_eq(&ws, &l, &r), 0);
    EXPECT_EQ(type_code(&l), uint32_t(SCALAR));
    EXPECT_EQ(l.inl.d, 0.0);
    // A slice of one element per page against rows of the right.
    l = array({2, 1, 1}, {0, 10});
    r = array({2, 1, 3}, {1, 2, 3, 11, 12, 13});
    ASSERT_EQ(op_lt(&ws, &l, &r), 0);
    EXPECT_EQ(l.inl.d, 1.0);
    // No elements at all: every relation holds.
    l = scalar(1);
    r = array({2, 0, 3}, {});
    ASSERT_EQ(op_gt(&ws, &l, &r), 0);
    EXPECT_EQ(l.type, tw::SCALAR_WORD);
    EXPECT_EQ(l.inl.d, 1.0);
}

TEST_F(ArrayForms, ArrayProductPlans) {
    struct Case {
        std::vector<double> left, right;
        int status;
        int64_t m, k, n, d, s;
    } cases[] = {
        {{2, 3, 4}, {2, 4, 5}, 0, 3, 4, 5, 3, 2},
        {{2, 3, 4}, {3, 4, 5}, 520, 0, 0, 0, 0, 0}, // leading orders differ
        {{2, 3, 4}, {2, 5, 4}, 520, 0, 0, 0, 0, 0}, // inner orders differ
        {{3, 4}, {4, 2}, 0, 3, 4, 2, 2, 1},
        {{3, 1}, {4}, 0, 3, 1, 4, 2, 1}, // a column times every element
        {{3, 2}, {4}, 520, 0, 0, 0, 0, 0},
        {{4}, {4, 2}, 0, 1, 4, 2, 1, 1},
        {{4}, {3, 2}, 520, 0, 0, 0, 0, 0},
        {{1}, {1}, 1, 0, 0, 0, 0, 0}, // two single elements
        {{3}, {3}, 520, 0, 0, 0, 0, 0},
        {{2, 3, 4}, {4, 5}, 520, 0, 0, 0, 0, 0}, // dimension counts 3 and 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.left) + " * " + ::testing::PrintToString(c.right));
        ValueDescriptor l{}, r{};
        ASSERT_EQ(array_value_alloc(&l, int64_t(c.left.size()), c.left.data(), 0), 0);
        ASSERT_EQ(array_value_alloc(&r, int64_t(c.right.size()), c.right.data(), 0), 0);
        MultArrayPlan p;
        EXPECT_EQ(mult_array_plan(&l, &r, &p), c.status);
        if (c.status == 0) {
            EXPECT_EQ(p.m, c.m);
            EXPECT_EQ(p.k, c.k);
            EXPECT_EQ(p.n, c.n);
            EXPECT_EQ(p.d, c.d);
            EXPECT_EQ(p.s, c.s);
        }
        release(&l);
        release(&r);
    }
    int64_t rows, cols;
    ValueDescriptor v{};
    const double five[] = {5};
    ASSERT_EQ(array_value_alloc(&v, 1, five, 0), 0);
    array_last_two_dims(&v, &rows, &cols);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 5);
    release(&v);
}
