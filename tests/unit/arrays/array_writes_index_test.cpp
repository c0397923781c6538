// Subarray writes and index arithmetic at the handler level: the refusals of
// putarray and of the index operations, setarray on a procedure local (the
// conversion to an array stays when a later check fails, a borrowed block is
// copied before it is written), and the round trip of singleindex and
// arrayindex over random orders.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "array_test_util.h"
#include "arrays/array_ops.h"
#include "errors.h"
#include "exec_context.h"

namespace {

// An operand stack: slot 0 holds the unwinding floor, slot 1 a variable of
// the running frame, the operands above it.
struct Stack {
    // Takes over the operands and the variable: whatever they own is released with the stack. The
    // checks in here must be EXPECT, since the ASSERT macros return from the function and do not
    // compile in a constructor.
    explicit Stack(std::vector<ValueDescriptor> operands, ValueDescriptor variable = scalar(99)) {
        slots.push_back(ValueDescriptor{});
        slots[0].count = 1; // unwinding stops above the variable
        slots.push_back(variable);
        slots.insert(slots.end(), operands.begin(), operands.end());
        EXPECT_EQ(create_address_hash(&holder), 0);
        ctx = std::make_unique<ExecContext>();
        // The frame reaches from base 0 to slot 1, so the variable is its last slot and the
        // operands lie above it.
        frame.top = 1;
        frame.base = 0;
        // The context points into this object, so a Stack has to stay where it was built.
        ctx->frame = &frame;
        ctx->call_depth = 1;
    }
    // Walks the whole vector, not just up to the top a handler returned, so slots above that top
    // must be left releasable too.
    ~Stack() {
        for (auto& v : slots) value_release(&ws, &v);
        free_address_hash(&holder);
    }
    int top() const { return static_cast<int>(slots.size()) - 1; }

    WorkspaceInfo ws{};
    std::vector<ValueDescriptor> slots;
    tbbAddressHash* holder = nullptr;
    std::unique_ptr<ExecContext> ctx;
    CallFrame frame{};
};

ValueDescriptor row(std::vector<double> xs) {
    const int64_t n = static_cast<int64_t>(xs.size());
    return matrix(1, n, std::move(xs));
}

} // namespace

TEST(SubarrayWrites, PutarrayRefusals) {
    // The location fixes the leading indices and the source must fit the orders that remain: in a
    // 2 x 3 array, location 1 leaves a row of 3, which a scalar does not fill. These handlers
    // return the error number negated, unlike the eval_ functions.
    struct {
        const char* what;
        ValueDescriptor a, loc, src;
        int rc;
    } cases[] = {
        {"location as a row", counting_array({2, 3, 4}), row({1, 1}), scalar(1), -167},
        {"location longer than the dimensions", counting_array({2, 3}), column({1, 1, 1}),
         scalar(1), -520},
        {"index 0", counting_array({2, 3}), column({0, 1}), scalar(1), -58},
        {"index above its order", counting_array({2, 3}), column({1, 4}), scalar(1), -58},
        {"scalar for a row", counting_array({2, 3}), scalar(1), scalar(1), -520},
        {"two elements for one", counting_array({2, 3}), column({1, 1}), counting_array({2}), -520},
        {"two elements for one, complex", counting_array({2, 3}, true), column({1, 1}),
         counting_array({2}), -520},
        {"unit orders into a complex target", counting_array({3, 5, 6}, true), scalar(1),
         counting_array({1, 1, 5, 6}), -520},
        {"column for a row", matrix(2, 3, iota(1, 6)), scalar(2), column({7, 8, 9}), -520},
        {"other orders", counting_array({2, 3, 4}), scalar(1), counting_array({4, 3}), -520},
        {"scalar target", scalar(3), scalar(1), scalar(1), -165},
        {"string source", counting_array({2, 3}), scalar(1), string_value("abc"), -165},
    };
    for (auto& c : cases) {
        Stack s({c.a, c.loc, c.src});
        // Target, location and source are in slots 2, 3 and 4, and the top is 4.
        EXPECT_EQ(intrinsic_putarray(&s.ws, s.slots.data(), s.holder, &s.frame, s.top()), c.rc)
            << c.what;
        // The variable below the operands is the scalar 99 and must come through the refusal
        // unchanged.
        EXPECT_EQ(s.slots[1].inl.d, 99.0) << c.what;
    }
}

TEST(SubarrayWrites, PutarrayLeavesABorrowedTargetAsItWas) {
    ValueDescriptor variable = counting_array({2, 3});
    ValueDescriptor borrowed = variable;
    borrowed.type |= tw::BORROWED;
    // Slots 1 and 2 start with the same block. The BORROWED flag on slot 2 leaves slot 1 as its
    // one owner.
    Stack s({borrowed, scalar(2), row({7, 8, 9})}, variable);
    // Success returns the new top, 2: the result replaces the target operand and the other two are
    // consumed.
    ASSERT_EQ(intrinsic_putarray(&s.ws, s.slots.data(), s.holder, &s.frame, s.top()), 2);
    EXPECT_EQ(words_of(s.slots[1]), (std::vector<double>{2, 3, 0, 1, 2, 3, 4, 5}));
    // Location 2 is the second row, so 3, 4, 5 become 7, 8, 9 behind the orders 2, 3.
    EXPECT_EQ(words_of(s.slots[2]), (std::vector<double>{2, 3, 0, 1, 2, 7, 8, 9}));
    EXPECT_NE(s.slots[2].data, s.slots[1].data);
}

namespace {

// The setarray operands of the local in slot 1: target, location, source.
std::vector<ValueDescriptor> setarray_operands(ValueDescriptor loc, ValueDescriptor src) {
    // The target operand carries no data. It refers to the local through rows = 1, which is slot 1
    // with the frame's base at 0, and NOT_OWNED keeps it out of the release.
    ValueDescriptor target{};
    target.type = LMAT | tw::TARGET | tw::NOT_OWNED;
    target.rows = 1;
    return {target, loc, src};
}

// Type bits of a block that belongs to the frame at the given call depth; the depth is packed into
// the frame level field.
uint32_t frame_owned(int depth) {
    return tw::FRAME_OWNED | (uint32_t(depth) << tw::FRAME_LEVEL_SHIFT);
}

} // namespace

TEST(SubarrayWrites, SetarrayKeepsTheConversionWhenALaterCheckFails) {
    ValueDescriptor m = matrix(2, 3, iota(1, 6));
    m.type |= frame_owned(1);
    Stack s(setarray_operands(scalar(3), row({7, 8, 9})), m);
    // Row 3 does not exist in a 2 x 3 matrix. The index is checked after the local has been turned
    // into an array, so the error leaves a changed variable behind.
    EXPECT_EQ(op_setarray(&s.ws, s.ctx.get(), s.slots.data(), s.holder, s.top()), -58);
    const ValueDescriptor& v = s.slots[1];
    EXPECT_EQ(type_code(&v), uint32_t(ARRAY));
    EXPECT_EQ(v.rows, 2);
    // The conversion puts the orders 2, 3 in front of the six elements and changes nothing else.
    EXPECT_EQ(words_of(v), (std::vector<double>{2, 3, 1, 2, 3, 4, 5, 6}));
    // The converted block must still be marked as owned by level 1, the running call depth, or a
    // later write would take it for a foreign block.
    EXPECT_EQ(v.type & (tw::NOT_OWNED | tw::FRAME_LEVEL_MASK), frame_owned(1));
    s.slots[1].type &= ~tw::NOT_OWNED; // the frame's block, freed with the stack
}

TEST(SubarrayWrites, SetarrayCopiesALocalOfAnotherLevelBeforeWriting) {
    ValueDescriptor caller = counting_array({2, 2});
    ValueDescriptor local = caller;
    local.type |= frame_owned(0); // the caller's block, passed by value
    Stack s(setarray_operands(scalar(1), row({7, 8})), local);
    // The three operands are consumed, so the new top is 1, the local itself. Its block is marked
    // level 0 while the call depth is 1, which is what forces the copy.
    ASSERT_EQ(op_setarray(&s.ws, s.ctx.get(), s.slots.data(), s.holder, s.top()), 1);
    EXPECT_EQ(words_of(caller), (std::vector<double>{2, 2, 0, 1, 2, 3}));
    EXPECT_EQ(words_of(s.slots[1]), (std::vector<double>{2, 2, 7, 8, 2, 3}));
    // The copy belongs to the running frame now, so a further write at this depth has no reason to
    // copy again.
    EXPECT_EQ(s.slots[1].type & (tw::NOT_OWNED | tw::FRAME_LEVEL_MASK), frame_owned(1));
    // With the flag cleared, ~Stack frees the copy, and the caller's block is released separately
    // below. This relies on the copy having been made: with one shared block it would be freed
    // twice.
    s.slots[1].type &= ~tw::NOT_OWNED;
    value_release(&s.ws, &caller);
}

TEST(SubarrayWrites, SetarrayOperandChecks) {
    {
        Stack s(setarray_operands(scalar(1), scalar(1)), counting_array({2}));
        // Without the source the top is 3, and the three uppermost slots are the array, the target
        // and the location, each one place away from where the handler expects it.
        s.slots.pop_back();
        EXPECT_EQ(op_setarray(&s.ws, s.ctx.get(), s.slots.data(), s.holder, s.top()), -105);
    }
    {
        // The first operand is a plain scalar and not a reference to a local, which has an error
        // number of its own.
        Stack s({scalar(1), scalar(1), scalar(1)}, counting_array({2}));
        EXPECT_EQ(op_setarray(&s.ws, s.ctx.get(), s.slots.data(), s.holder, s.top()), -136);
    }
    {
        // A local that is neither a matrix nor an array.
        Stack s(setarray_operands(scalar(1), scalar(1)), scalar(4));
        EXPECT_EQ(op_setarray(&s.ws, s.ctx.get(), s.slots.data(), s.holder, s.top()), -71);
    }
}

TEST(IndexArithmetic, Refusals) {
    using Eval = int (*)(WorkspaceInfo*, ValueDescriptor*);
    // Indices count from 1, so for orders 2, 3, 4 the last element is 24 and 25 is the first one
    // refused. In walkindex a NaN dimension is reported like 0, while 3 is out of range for an
    // index of two.
    struct {
        const char* what;
        Eval eval;
        std::vector<ValueDescriptor> args;
        int rc;
    } cases[] = {
        {"singleindex counts differ",
         eval_singleindex,
         {column({1, 1}), column({2, 3, 4})},
         ERR_INCOMPATIBLE_DIMENSIONS},
        {"singleindex above order",
         eval_singleindex,
         {column({3, 1}), column({2, 3})},
         ERR_INDEX_RANGE},
        {"singleindex row", eval_singleindex, {row({1, 1}), column({2, 3})}, ERR_NOT_COLUMN},
        {"singleindex string",
         eval_singleindex,
         {string_value("a"), column({2})},
         ERR_TYPE_MISMATCH},
        {"arrayindex above product",
         eval_arrayindex,
         {scalar(25), column({2, 3, 4})},
         ERR_INDEX_RANGE},
        {"arrayindex not 1 x 1", eval_arrayindex, {column({1, 2}), column({2, 3})}, ERR_NOT_COLUMN},
        {"nextindex longer index",
         eval_nextindex,
         {column({1, 1, 1}), column({2, 3})},
         ERR_INCOMPATIBLE_DIMENSIONS},
        {"previousindex above order",
         eval_previousindex,
         {column({1, 5}), column({2, 3})},
         ERR_INDEX_RANGE},
        {"walkindex dim 3",
         eval_walkindex,
         {column({1, 3}), column({2, 3}), scalar(3)},
         ERR_OUT_OF_RANGE},
        {"walkindex dim 0",
         eval_walkindex,
         {column({1, 3}), column({2, 3}), scalar(0)},
         ERR_ZERO_ARGUMENT},
        {"walkindex dim NaN",
         eval_walkindex,
         {column({1, 3}), column({2, 3}), scalar(std::nan(""))},
         ERR_ZERO_ARGUMENT},
        {"walkindex dim 1 x 2",
         eval_walkindex,
         {column({1, 3}), column({2, 3}), row({1, 1})},
         ERR_NOT_SCALAR},
        {"walkindex dim string",
         eval_walkindex,
         {column({1, 3}), column({2, 3}), string_value("x")},
         ERR_TYPE_MISMATCH},
    };
    for (auto& c : cases) {
        Args args{};
        args.slots = c.args;
        EXPECT_EQ(c.eval(&args.ws, args.data()), c.rc) << c.what;
    }
}

TEST(IndexArithmetic, ArrayindexInvertsSingleindex) {
    // A fixed seed, and remainders instead of a library distribution, give the same 2000 trials
    // with any standard library.
    std::mt19937_64 gen(41);
    for (int trial = 0; trial < 2000; ++trial) {
        // Two to five dimensions with orders from 1 to 9: the product is at most 9^5 = 59049, so
        // the element numbers are exact as doubles.
        const int d = 2 + int(gen() % 4);
        std::vector<double> orders, idx;
        for (int k = 0; k < d; ++k) {
            orders.push_back(double(1 + gen() % 9));
            // Drawn from 1 to the order pushed just before, so the index is valid by construction.
            idx.push_back(double(1 + gen() % uint64_t(orders.back())));
        }
        Args s{column(idx), column(orders)};
        ASSERT_EQ(eval_singleindex(&s.ws, s.data()), 0);
        // The result replaces the first argument as a scalar. For index {2, 1} and orders {2, 3}
        // it is (2 - 1) x 3 + 1 = 4.
        const double linear = s[0].inl.d;
        Args back{scalar(linear), column(orders)};
        ASSERT_EQ(eval_arrayindex(&back.ws, back.data()), 0);
        EXPECT_EQ(words_of(back[0]), idx) << "element " << linear;
    }
}

TEST(IndexArithmetic, ArrayindexOfHugeOrdersEqualsTheRepeatedSum) {
    // The repeated sum of 1e4 reaches 5e15 + 3 after 500000000001 terms.
    Args a{scalar(5e15 + 3), column({1e12, 1e4})};
    ASSERT_EQ(eval_arrayindex(&a.ws, a.data()), 0);
    // 5e15 + 3 is 5e11 full rows of 1e4 plus 3, hence row 5e11 + 1 and position 3. The number is
    // below 2^53, so the 3 is not lost to rounding.
    EXPECT_EQ(words_of(a[0]), (std::vector<double>{500000000001.0, 3.0}));
}
