// Statements of the matrix operators run from their code words: the product,
// the transposes, comparisons, concatenation (two operands and folded
// chains) and the construction intrinsics, their errors and operand counts.
#include "statements_fixture.h"

namespace {

// Word of a folded chain: unlike VCAT it doesn't take a fixed two operands, so the word after it
// holds how many values to join, as in HCAT_CHAIN followed by 3 for 1 ~ 2 ~ 3.
constexpr uint32_t VCAT_CHAIN = 1997;
constexpr uint32_t HCAT_CHAIN = 1998;

using Build = void (*)(Code&);

// Helpers that push matrix constants and hand back the same Code, so calls nest and chain. The
// innermost call pushes first and is therefore the left operand: row(row(c, a), b) followed by an
// operator word means a op b.
struct MatrixStatements : Statements {
    static Code& row(Code& c, std::vector<double> values) {
        return constant(c, 1, values.size(), values);
    }
    static Code& column(Code& c, std::vector<double> values) {
        return constant(c, values.size(), 1, values);
    }
    // Text for failure output. A run can go wrong without posting a message, so an empty list
    // gives an empty string instead of an index past its end.
    std::string first_message() const {
        return messages().empty() ? std::string() : messages()[0].text;
    }
};

// Each case is run as x = rhs: the target is pushed first, the case adds its operands and
// operators, and ASSIGN stores the result. Shape and values are checked apart, because the values
// are listed row by row and 1x2 and 2x1 results can hold the same list.
TEST_F(MatrixStatements, AssignmentsOfMatrixExpressions) {
    const struct {
        const char* what;
        Build rhs;
        int64_t rows, cols;
        std::vector<double> expected;
    } cases[] = {
        {"x = 2*3", [](Code& c) { c.integer(2).integer(3).u32(MULT); }, 1, 1, {6}},
        {"x = [1 2; 3 4] * [5; 6]",
         [](Code& c) {
             // 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39.
             column(constant(c, 2, 2, {1, 2, 3, 4}), {5, 6}).u32(MULT);
         },
         2,
         1,
         {17, 39}},
        {"x = [1 2; 3 4] * [1 0; 1 1]",
         [](Code& c) {
             constant(constant(c, 2, 2, {1, 2, 3, 4}), 2, 2, {1, 0, 1, 1}).u32(MULT);
         },
         2,
         2,
         {3, 2, 7, 4}},
        {"x = 3 * [1 2 3]",
         [](Code& c) {
             row(c.integer(3), {1, 2, 3}).u32(MULT);
         },
         1,
         3,
         {3, 6, 9}},
        {"x = [1 2 3] * [4 5 6]'",
         [](Code& c) {
             // TRANSPOSE works on the top value alone, so only [4 5 6] is turned; 1x3 times 3x1
             // then gives 4 + 10 + 18 = 32.
             row(row(c, {1, 2, 3}), {4, 5, 6}).u32(TRANSPOSE).u32(MULT);
         },
         1,
         1,
         {32}},
        {"x = [1 2]'[3 4]",
         [](Code& c) {
             // XPRIMEY transposes its left operand as part of the product, so no TRANSPOSE word is
             // pushed: [1; 2] * [3 4] has the rows 3 4 and 6 8.
             row(row(c, {1, 2}), {3, 4}).u32(XPRIMEY);
         },
         2,
         2,
         {3, 4, 6, 8}},
        {"x = [1 2 3; 4 5 6]'",
         [](Code& c) {
             constant(c, 2, 3, {1, 2, 3, 4, 5, 6}).u32(TRANSPOSE);
         },
         3,
         2,
         {1, 4, 2, 5, 3, 6}},
        {"x = [1 2].'",
         [](Code& c) {
             // The element order stays 1, 2 here; only the 2x1 shape shows that the transpose took
             // place.
             row(c, {1, 2}).u32(DTRANSPOSE);
         },
         2,
         1,
         {1, 2}},
        {"x = [1 2] | [3 4]",
         [](Code& c) {
             row(row(c, {1, 2}), {3, 4}).u32(VCAT);
         },
         2,
         2,
         {1, 2, 3, 4}},
        {"x = [1; 2] ~ [3; 4]",
         [](Code& c) {
             // Joining side by side interleaves the row-ordered values: row one takes 1 and 3, row
             // two takes 2 and 4. VCAT above just appends them.
             column(column(c, {1, 2}), {3, 4}).u32(HCAT);
         },
         2,
         2,
         {1, 3, 2, 4}},
        {"x = 1 ~ 2 ~ 3 (folded)",
         [](Code& c) { c.integer(1).integer(2).integer(3).u32(HCAT_CHAIN).u32(3); },
         1,
         3,
         {1, 2, 3}},
        {"x = [1 2] | [3 4] | [5 6] (folded)",
         [](Code& c) {
             row(row(row(c, {1, 2}), {3, 4}), {5, 6}).u32(VCAT_CHAIN).u32(3);
         },
         3,
         2,
         {1, 2, 3, 4, 5, 6}},
        {"x = ones(2, 3)",
         [](Code& c) { c.integer(2).integer(3).u32(ONES); },
         2,
         3,
         {1, 1, 1, 1, 1, 1}},
        {"x = zeros(3, 1)", [](Code& c) { c.integer(3).integer(1).u32(ZEROS); }, 3, 1, {0, 0, 0}},
        {"x = matinit(1, 2, 7)",
         [](Code& c) { c.integer(1).integer(2).integer(7).u32(MATINIT); },
         1,
         2,
         {7, 7}},
        {"x = ones(2, 2) * zeros(2, 1) + 1",
         [](Code& c) {
             // The 2x2 times 2x1 product is a column of two zeros, and the scalar 1 is then added
             // to each element. This runs one operator on the temporary result of another.
             c.integer(2).integer(2).u32(ONES).integer(2).integer(1).u32(ZEROS).u32(MULT);
             c.integer(1).u32(PLUS);
         },
         2,
         1,
         {1, 1}},
        {"x = mulmethod([1 2; 3 4], [1; 1], 1)",
         [](Code& c) {
             column(constant(c, 2, 2, {1, 2, 3, 4}), {1, 1}).integer(1);
             c.u32(MULMETHOD);
         },
         2,
         1,
         {3, 7}},
    };
    // The tests inside use EXPECT, so one bad case doesn't hide the others. For that reason top_
    // is set to 0 and reset() called at the end of each pass, and x is looked up again in the
    // next.
    for (const auto& k : cases) {
        Code c;
        c.line(1).operand(MAT + OP_TARGET, global("x"));
        k.rhs(c);
        c.u32(ASSIGN).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FINISHED) << k.what << ": " << first_message();
        EXPECT_EQ(top_, 0) << k.what;
        EXPECT_EQ(shape_of("x"), std::make_pair(k.rows, k.cols)) << k.what;
        EXPECT_EQ(values_of("x"), k.expected) << k.what;
        top_ = 0;
        reset();
    }
}

// The dotted operators give a matrix of 0s and 1s. The undotted ones give a single 1 only when the
// relation holds for every pair of elements. So != is not the negation of ==: [1 2] against [1 3]
// or [1 4] fails both, because the first elements are equal and the second ones differ.
TEST_F(MatrixStatements, ComparisonsGiveElementResultsOrOneAnswer) {
    const struct {
        const char* what;
        Build rhs;
        int64_t rows, cols;
        std::vector<double> expected;
    } cases[] = {
        {"[1 2 3] .< 2",
         [](Code& c) {
             row(c, {1, 2, 3}).integer(2).u32(DOTLT);
         },
         1,
         3,
         {1, 0, 0}},
        {"[1 2 3] .lt 2",
         [](Code& c) {
             row(c, {1, 2, 3}).integer(2).u32(DOTLTF);
         },
         1,
         3,
         {1, 0, 0}},
        {"[1 2 3] .>= [3 2 1]",
         [](Code& c) {
             row(row(c, {1, 2, 3}), {3, 2, 1}).u32(DOTGTE);
         },
         1,
         3,
         {0, 1, 1}},
        {"[1; 2] .== [1 2]",
         [](Code& c) {
             // A column against a row expands to 2x2, each column element compared with each row
             // element: 1 with 1 and 2, then 2 with 1 and 2, giving 1 0 and 0 1.
             row(column(c, {1, 2}), {1, 2}).u32(DOTEQ);
         },
         2,
         2,
         {1, 0, 0, 1}},
        {"[1 2] .> 1",
         [](Code& c) {
             row(c, {1, 2}).integer(1).u32(DOTGT);
         },
         1,
         2,
         {0, 1}},
        {"[1 2] .<= 1",
         [](Code& c) {
             row(c, {1, 2}).integer(1).u32(DOTLTE);
         },
         1,
         2,
         {1, 0}},
        {"[1 2] == [1 2]",
         [](Code& c) {
             row(row(c, {1, 2}), {1, 2}).u32(EQ);
         },
         1,
         1,
         {1}},
        {"[1 2] eq [1 3]",
         [](Code& c) {
             row(row(c, {1, 2}), {1, 3}).u32(EQF);
         },
         1,
         1,
         {0}},
        {"[1 2] /= [3 4]",
         [](Code& c) {
             row(row(c, {1, 2}), {3, 4}).u32(NE);
         },
         1,
         1,
         {1}},
        {"[1 2] != [1 4]",
         [](Code& c) {
             // 2 differs from 4, but 1 equals 1, so the answer is 0.
             row(row(c, {1, 2}), {1, 4}).u32(NEC);
         },
         1,
         1,
         {0}},
        {"[1 2; 3 4] > 0",
         [](Code& c) {
             constant(c, 2, 2, {1, 2, 3, 4}).integer(0).u32(GT);
         },
         1,
         1,
         {1}},
        {"[1 2] >= 2",
         [](Code& c) {
             // The scalar is compared with every element; 1 >= 2 fails, which settles the answer
             // as 0 although 2 >= 2 holds.
             row(c, {1, 2}).integer(2).u32(GTE);
         },
         1,
         1,
         {0}},
        {"[1 2] < [2 3]",
         [](Code& c) {
             row(row(c, {1, 2}), {2, 3}).u32(LT);
         },
         1,
         1,
         {1}},
        {"[1 2] le 1",
         [](Code& c) {
             row(c, {1, 2}).integer(1).u32(LTEF);
         },
         1,
         1,
         {0}},
    };
    for (const auto& k : cases) {
        Code c;
        c.operand(MAT + OP_TARGET, global("x"));
        k.rhs(c);
        c.u32(ASSIGN).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FINISHED) << k.what << ": " << first_message();
        EXPECT_EQ(shape_of("x"), std::make_pair(k.rows, k.cols)) << k.what;
        EXPECT_EQ(values_of("x"), k.expected) << k.what;
        top_ = 0;
        reset();
    }
}

// Two print statements share one run, so the expected text also fixes what separates them: the 2x1
// product starts with a newline, the 1x3 comparison after it does not.
TEST_F(MatrixStatements, PrintShowsAProductAndAComparison) {
    Code c;
    // print [1 2; 3 4] * [1; 1]; print [1 2 3] .> 1;
    print_item(column(constant(c, 2, 2, {1, 2, 3, 4}), {1, 1}).u32(MULT));
    print_end(c);
    print_item(row(c, {1, 2, 3}).integer(1).u32(DOTGT));
    print_end(c);
    c.u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED) << first_message();
    EXPECT_EQ(output_text(), "\n       3.0000000 \n       7.0000000 \n"
                             "       0.0000000        1.0000000        1.0000000 \n");
}

TEST_F(MatrixStatements, NonconformableOperandsFailAtTheirLine) {
    // The statement sits above a pending value of the caller; each failure
    // releases every temporary, posts one message at the statement's line and
    // leaves the target as it was.
    const struct {
        const char* what;
        Build rhs;
        // Number of the one message that the failing statement must post.
        int error;
    } cases[] = {
        {"[1 2] * [3 4]",
         [](Code& c) {
             row(row(c, {1, 2}), {3, 4}).u32(MULT);
         },
         36},
        {"[1 2]'[1; 2]",
         [](Code& c) {
             // [1 2]' is 2x1, so the inner sizes are 1 and 2. The same operands would conform
             // under a plain MULT.
             column(row(c, {1, 2}), {1, 2}).u32(XPRIMEY);
         },
         36},
        {"[1 2] | [1 2 3]",
         [](Code& c) {
             row(row(c, {1, 2}), {1, 2, 3}).u32(VCAT);
         },
         46},
        {"[1; 2] ~ [1; 2; 3]",
         [](Code& c) {
             column(column(c, {1, 2}), {1, 2, 3}).u32(HCAT);
         },
         47},
        {"[1 2] | [3 4] | [1 2 3] (folded)",
         [](Code& c) {
             // The first two rows fit and only the third has another width; the chain must fail as
             // a whole with the number the two-operand VCAT gives.
             row(row(row(c, {1, 2}), {3, 4}), {1, 2, 3}).u32(VCAT_CHAIN).u32(3);
         },
         46},
        {"[1 2; 3 4] .< [1 2 3]",
         [](Code& c) {
             row(constant(c, 2, 2, {1, 2, 3, 4}), {1, 2, 3}).u32(DOTLT);
         },
         36},
        {"[1 2] == [1 2 3]",
         [](Code& c) {
             // A whole-matrix comparison reports a shape mismatch under its own number, not the 36
             // of the elementwise DOTLT.
             row(row(c, {1, 2}), {1, 2, 3}).u32(EQ);
         },
         520},
        {"mulmethod([1 2], [3 4], 0)",
         [](Code& c) {
             row(row(c, {1, 2}), {3, 4}).integer(0).u32(MULMETHOD);
         },
         36},
    };
    for (const auto& k : cases) {
        const uint64_t x = global("x");
        Code first;
        // Gives x the known value 1 in a run of its own, so that the check after the failure can
        // tell an untouched target.
        first.operand(MAT + OP_TARGET, x).integer(1).u32(ASSIGN).u32(AUTOSTOP);
        ASSERT_EQ(run(first), EXLOOP_FINISHED);
        Code c;
        c.string("pending").line(9).operand(MAT + OP_TARGET, x);
        k.rhs(c);
        c.u32(ASSIGN).u32(AUTOSTOP);
        // Puts the statement's base above slot 1, where the string goes. It is set after the first
        // run, whose statement has nothing below it.
        ctx_->frames[0].top = 1;
        EXPECT_EQ(run(c), EXLOOP_FAILED) << k.what;
        // The failure unwinds past the base too: the caller's pending string is dropped with the
        // operands, hence -1 and not 1.
        EXPECT_EQ(top_, -1) << k.what;
        EXPECT_EQ(message_numbers(), std::vector<int>{k.error})
            << k.what << ": " << first_message();
        // The check of the message numbers doesn't end the test, so the list may be empty here.
        if (!messages().empty()) {
            EXPECT_EQ(messages()[0].line, 9u) << k.what;
        }
        // Five slots cover the longest case: the pending string, the target and the three operands
        // of the folded chain.
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(stack_[i].data, nullptr) << k.what << " slot " << i;
        EXPECT_EQ(values_of("x"), std::vector<double>{1}) << k.what;
        EXPECT_EQ(interrupt_word_, 5) << k.what;
        top_ = 0;
        reset();
    }
}

// Each opcode must count its operands from the statement's base, not from the bottom of the stack.
// For MULT the stack holds 5 and 2, enough for a product of 10 if the base were ignored; with the
// base at 1 only the 2 counts, and the run must fail.
TEST_F(MatrixStatements, OperandsBelowTheStatementBaseAreNotTaken) {
    // One value of the caller's statement lies below the base; each opcode
    // gets one operand fewer than it needs above it.
    const struct {
        const char* what;
        Build operands;
    } cases[] = {
        {"MULT", [](Code& c) { c.integer(2).u32(MULT); }},
        {"XPRIMEY", [](Code& c) { c.integer(2).u32(XPRIMEY); }},
        {"VCAT", [](Code& c) { c.integer(2).u32(VCAT); }},
        {"HCAT", [](Code& c) { c.integer(2).u32(HCAT); }},
        {"EQ", [](Code& c) { c.integer(2).u32(EQ); }},
        {"DOTGTE", [](Code& c) { c.integer(2).u32(DOTGTE); }},
        {"TRANSPOSE", [](Code& c) { c.u32(TRANSPOSE); }},
        {"DTRANSPOSE", [](Code& c) { c.u32(DTRANSPOSE); }},
        {"ONES", [](Code& c) { c.integer(2).u32(ONES); }},
        {"ZEROS", [](Code& c) { c.integer(2).u32(ZEROS); }},
        {"MATALLOC", [](Code& c) { c.integer(2).u32(MATALLOC); }},
        {"MATINIT", [](Code& c) { c.integer(2).integer(2).u32(MATINIT); }},
        {"MULMETHOD", [](Code& c) { c.integer(2).integer(2).u32(MULMETHOD); }},
        {"1998 of 2", [](Code& c) { c.integer(2).u32(HCAT_CHAIN).u32(2); }},
        {"1997 of 2", [](Code& c) { c.integer(2).u32(VCAT_CHAIN).u32(2); }},
    };
    for (const auto& k : cases) {
        Code c;
        // The caller's value, in slot 1; the base set below keeps it out of the opcode's reach.
        c.integer(5);
        k.operands(c);
        // No target and no ASSIGN are pushed, so the failure can only come from the opcode under
        // test.
        c.u32(AUTOSTOP);
        ctx_->frame = &ctx_->frames[0];
        ctx_->frames[0].top = 1;
        EXPECT_EQ(run(c), EXLOOP_FAILED) << k.what;
        // Every opcode reports the shortage with the same number, whether it lacks its only
        // operand (TRANSPOSE), its third (MATINIT) or one of a chain's count.
        EXPECT_EQ(message_numbers(), std::vector<int>{105}) << k.what << ": " << first_message();
        top_ = 0;
        reset();
    }
}

} // namespace
