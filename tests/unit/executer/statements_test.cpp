// Whole statements as the compiler lays them out, run by the executer from
// their code words: assignments of constants and expressions, indexed reads
// and writes, the unary operators and power, print, end, and failing
// operators that unwind the stack.
#include <cmath>

#include "statements_fixture.h"

namespace {

// Operators follow their operands in the code. For 1 + 2*3 the stack holds 1, 2, 3; MULT turns the
// upper two into 6 and PLUS makes 7.
TEST_F(Statements, AssignmentsStoreConstantsAndExpressions) {
    using Build = void (*)(Code&);
    const struct {
        const char* what;
        Build rhs;
        std::vector<double> expected;
    } cases[] = {
        {"x = 5", [](Code& c) { c.integer(5); }, {5}},
        {"x = 1 + 2*3",
         [](Code& c) { c.integer(1).integer(2).integer(3).u32(MULT).u32(PLUS); },
         {7}},
        {"x = 10 - 4 ./ 8",
         [](Code& c) { c.integer(10).integer(4).integer(8).u32(DOTDIV).u32(MINUS); },
         {9.5}},
        {"x = -2.5", [](Code& c) { c.real(2.5).u32(NEGATE); }, {-2.5}},
        {"x = 2^10", [](Code& c) { c.integer(2).integer(10).u32(POWER); }, {1024}},
        {"x = -(2^2)", [](Code& c) { c.integer(2).integer(2).u32(POWER).u32(NEGATE); }, {-4}},
        {"x = [1 2 3] .^ 2",
         [](Code& c) {
             constant(c, 1, 3, {1, 2, 3}).integer(2).u32(DOTPOWER);
         },
         {1, 4, 9}},
        {"x = [1 2; 3 4] + [10 20]",
         [](Code& c) {
             // The 1x2 row is added to each row of the 2x2 matrix: 1+10, 2+20, then 3+10, 4+20.
             constant(constant(c, 2, 2, {1, 2, 3, 4}), 1, 2, {10, 20}).u32(PLUS);
         },
         {11, 22, 13, 24}},
        {"x = 3!", [](Code& c) { c.integer(3).u32(FACT); }, {6}},
    };
    for (const auto& k : cases) {
        const uint64_t x = global("x");
        Code c;
        // The target is pushed before the right-hand side, so it lies below the value when ASSIGN
        // takes both and leaves the stack empty.
        c.line(1).operand(MAT + OP_TARGET, x);
        k.rhs(c);
        c.u32(ASSIGN).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FINISHED) << k.what;
        EXPECT_EQ(top_, 0) << k.what;
        EXPECT_EQ(values_of("x"), k.expected) << k.what;
        // The streamed text is evaluated only when the expectation fails, and then the list is not
        // empty, so messages()[0] exists.
        EXPECT_TRUE(messages().empty()) << k.what << ": " << messages()[0].text;
        reset();
    }
}

TEST_F(Statements, IndexedWritesAndReadsGoThroughTheIndexOperand) {
    const uint64_t x = global("x");
    const uint64_t m = global("m");
    const uint64_t y = global("y");
    Code c;
    // x = [10 20 30 40]; x[3] = 99; m = [1 2; 3 4]; m[2, 1] = 0;
    constant(c.operand(MAT + OP_TARGET, x), 1, 4, {10, 20, 30, 40}).u32(ASSIGN);
    // RBRK closes the index before the new value is pushed; the 99 is therefore ASSIGN's value and
    // not a second index.
    c.operand(MAT + OP_INDEXED + OP_TARGET, x).integer(3).u32(RBRK).integer(99).u32(ASSIGN);
    constant(c.operand(MAT + OP_TARGET, m), 2, 2, {1, 2, 3, 4}).u32(ASSIGN);
    // COMMAOP joins the two indices into one before RBRK. With values stored row by row, m[2, 1]
    // is the third double, hence {1, 2, 0, 4} below.
    c.operand(MAT + OP_INDEXED + OP_TARGET, m).integer(2).integer(1).u32(COMMAOP).u32(RBRK);
    c.integer(0).u32(ASSIGN);
    // y = x[2:3] + m[1, 2] + x[4];
    c.operand(MAT + OP_TARGET, y);
    // The range yields {20, 99}, because this read comes after x[3] was overwritten. The scalars
    // m[1, 2] = 2 and x[4] = 40 are then added to both elements, giving 62 and 141.
    c.operand(MAT + OP_INDEXED, x).integer(2).integer(3).u32(COLONOP).u32(RBRK);
    c.operand(MAT + OP_INDEXED, m).integer(1).integer(2).u32(COMMAOP).u32(RBRK).u32(PLUS);
    c.operand(MAT + OP_INDEXED, x).integer(4).u32(RBRK).u32(PLUS);
    c.u32(ASSIGN).u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED) << (messages().empty() ? "" : messages()[0].text);
    EXPECT_EQ(top_, 0);
    EXPECT_EQ(values_of("x"), (std::vector<double>{10, 20, 99, 40}));
    EXPECT_EQ(values_of("m"), (std::vector<double>{1, 2, 0, 4}));
    EXPECT_EQ(values_of("y"), (std::vector<double>{20 + 2 + 40, 99 + 2 + 40}));
}

TEST_F(Statements, IndexPastTheEndFailsAndLeavesTheVariable) {
    const uint64_t x = global("x");
    const uint64_t y = global("y");
    Code c;
    constant(c.operand(MAT + OP_TARGET, x), 1, 2, {1, 2}).u32(ASSIGN);
    c.line(4).operand(MAT + OP_TARGET, y).operand(MAT + OP_INDEXED, x).integer(3).u32(RBRK);
    c.u32(ASSIGN).u32(AUTOSTOP);
    EXPECT_EQ(run(c), EXLOOP_FAILED);
    // A failed run leaves the top at -1, where a finished one leaves 0.
    EXPECT_EQ(top_, -1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].line, 4u);
    EXPECT_EQ(values_of("x"), (std::vector<double>{1, 2}));
    // The failure also sets the word that the fixture wired to the context's interrupt flag;
    // TearDown clears it.
    EXPECT_EQ(interrupt_word_, 5);
}

TEST_F(Statements, PrintWritesTheItemsAndTheClosingNewline) {
    const uint64_t x = global("x");
    Code c;
    // x = 3 + 4; print "x is" x; print -x;
    c.operand(MAT + OP_TARGET, x).integer(3).integer(4).u32(PLUS).u32(ASSIGN);
    print_item(c.string("x is"));
    print_item(c.operand(MAT, x));
    print_end(c);
    print_item(c.operand(MAT, x).u32(NEGATE));
    print_end(c);
    c.u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED) << (messages().empty() ? "" : messages()[0].text);
    EXPECT_EQ(top_, 0);
    // Each number is right-aligned in 16 columns and followed by a space, so the minus sign takes
    // the place of one leading blank. The string item is written without padding.
    EXPECT_EQ(output_text(), "x is       7.0000000 \n      -7.0000000 \n");
}

TEST_F(Statements, FailingOperatorsUnwindEveryTemporary) {
    // Owned values below the statement and as its operands: the sanitizer
    // build sees each freed once and none leaked; the target keeps its value.
    const struct {
        const char* what;
        std::vector<double> left, right;
        // The column counts are derived as size / rows, so the rows must divide the number of
        // values: 4 / 2 = 2 and 3 / 3 = 1 in the first case.
        uint64_t left_rows, right_rows;
        uint32_t op;
        int error;
    } cases[] = {
        {"2x2 + 3x1", {1, 2, 3, 4}, {1, 2, 3}, 2, 3, PLUS, 36},
        {"1x3 .* 1x2", {1, 2, 3}, {1, 2}, 1, 1, DOTMULT, 520},
        {"2x2 - 3x1", {1, 2, 3, 4}, {1, 2, 3}, 2, 3, MINUS, 36},
        {"2x2 .^ 3x1", {1, 2, 3, 4}, {1, 2, 3}, 2, 3, DOTPOWER, 36},
    };
    for (const auto& k : cases) {
        const uint64_t x = global("x");
        Code first;
        // A first run gives x the value 1, so that the check at the end can tell an untouched
        // target from one that was never assigned.
        first.operand(MAT + OP_TARGET, x).integer(1).u32(ASSIGN).u32(AUTOSTOP);
        ASSERT_EQ(run(first), EXLOOP_FINISHED);
        Code c;
        c.string("pending").line(6).operand(MAT + OP_TARGET, x);
        constant(c, k.left_rows, k.left.size() / k.left_rows, k.left);
        constant(c, k.right_rows, k.right.size() / k.right_rows, k.right);
        c.u32(k.op).u32(ASSIGN).u32(AUTOSTOP);
        // The statement's operands begin above the pending string.
        ctx_->frames[0].top = 1;
        EXPECT_EQ(run(c), EXLOOP_FAILED) << k.what;
        EXPECT_EQ(top_, -1) << k.what;
        EXPECT_EQ(message_numbers(), std::vector<int>{k.error}) << k.what;
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages()[0].line, 6u) << k.what;
        // Slots 1 to 4 held the pending string, the target and the two matrices. All must be
        // cleared, also the string below the statement's base.
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(stack_[i].data, nullptr) << k.what << " slot " << i;
        EXPECT_EQ(values_of("x"), std::vector<double>{1}) << k.what;
        // The top is still -1 from the failure and is put back before the next case pushes
        // anything.
        top_ = 0;
        reset();
    }
}

TEST_F(Statements, OperatorsCountTheirOperandsFromTheStatementBase) {
    // A value of the caller's statement lies below the base: it is no operand.
    for (uint32_t op : {uint32_t(NEGATE), uint32_t(NOT), uint32_t(POWER), uint32_t(PLUS)}) {
        Code c;
        c.integer(2).integer(3).u32(op).u32(AUTOSTOP);
        ctx_->frame = &ctx_->frames[0];
        // The code pushes two values. A base of 2 leaves none for the unary operators, and a base
        // of 1 leaves one where the binary operators need two, so each fails with 105.
        ctx_->frames[0].top = op == NEGATE || op == NOT ? 2 : 1;
        EXPECT_EQ(run(c), EXLOOP_FAILED) << op;
        EXPECT_EQ(message_numbers(), std::vector<int>{105}) << op;
        top_ = 0;
        reset();
    }
}

TEST_F(Statements, IntrinsicsReachTheirHandlers) {
    using Build = void (*)(Code&);
    const struct {
        const char* what;
        Build rhs;
        std::vector<double> expected;
    } cases[] = {
        {"x = getdims(arrayinit([2; 3; 4], 0))",
         [](Code& c) {
             constant(c, 3, 1, {2, 3, 4}).integer(0).u32(ARRAYINIT).u32(GETDIMS);
         },
         {3}},
        {"x = getorders(arrayalloc([2; 3], 0))",
         [](Code& c) {
             // The orders of a 2x3 array come back as its two sizes, while getdims above gives the
             // number of dimensions, 3 for 2x3x4.
             constant(c, 2, 1, {2, 3}).integer(0).u32(ARRAYALLOC).u32(GETORDERS);
         },
         {2, 3}},
        {"x = 1 + 2:4",
         [](Code& c) { c.integer(1).integer(2).integer(4).u32(2096).u32(PLUS); },
         {3, 4, 5}},
        {"x = 9:-3:1", [](Code& c) { c.integer(9).integer(-3).integer(1).u32(2097); }, {9, 6, 3}},
    };
    // In the range rows the range is built before PLUS: 1 + {2, 3, 4} is {3, 4, 5}. The stepped
    // form takes start, step and stop in that order, so 9, -3, 1 counts 9, 6, 3.
    for (const auto& k : cases) {
        Code c;
        c.operand(MAT + OP_TARGET, global("x"));
        k.rhs(c);
        c.u32(ASSIGN).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FINISHED)
            << k.what << ": " << (messages().empty() ? "" : messages()[0].text);
        EXPECT_EQ(values_of("x"), k.expected) << k.what;
        top_ = 0;
        reset();
    }
    // error(n) is the missing value numbered n.
    Code c;
    c.operand(MAT + OP_TARGET, global("x")).integer(0).u32(GERROR).u32(ASSIGN).u32(AUTOSTOP);
    EXPECT_EQ(run(c), EXLOOP_FINISHED);
    // A missing value is a NaN, which compares unequal even to itself, so a comparison of vectors
    // as above could not confirm it.
    EXPECT_TRUE(std::isnan(values_of("x")[0]));
}

TEST_F(Statements, EndStopsTheRunAsEnded) {
    Code c;
    // The string is still on the stack when ENDIT is reached, so ending has to release it. The
    // integer after ENDIT must never be pushed.
    c.string("dropped").u32(ENDIT).integer(1).u32(AUTOSTOP);
    // Cleared first, so that the 540 found afterwards comes from this run, and cleared again at
    // the end for later tests.
    set_thread_error(0);
    EXPECT_EQ(run(c), EXLOOP_END);
    EXPECT_EQ(top_, -1);
    EXPECT_EQ(get_thread_error(), 540);
    EXPECT_EQ(stack_[1].data, nullptr);
    EXPECT_TRUE(message_numbers().empty());
    set_thread_error(0);
}

TEST_F(Statements, RunsHandTheOutputWidthOnAndLeaveNoHolderBehind) {
    Code set;
    set.integer(80).u32(OTWIDTH).u32(AUTOSTOP);
    ASSERT_EQ(run(set), EXLOOP_FINISHED);
    EXPECT_EQ(ctx_->freed_holder, nullptr);
    EXPECT_EQ(ctx_->run_depth, 0);
    reset();
    Code read;
    // This program sets nothing, so the 80 seen after it can only have been handed on from the
    // first run, across the reset.
    read.u32(AUTOSTOP);
    ASSERT_EQ(run(read), EXLOOP_FINISHED);
    EXPECT_EQ(ctx_->output_width, 80);
    // The process-wide width goes back for the tests that follow.
    reset();
    Code restore;
    restore.integer(256).u32(OTWIDTH).u32(AUTOSTOP);
    EXPECT_EQ(run(restore), EXLOOP_FINISHED);
}

} // namespace
