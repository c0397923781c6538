// Assignment: indexed stores into matrices and scalars, whole values into
// globals, locals and structures with their ownership, multi-assignment,
// range vectors and inline constants.
#include <cmath>

#include "indexing_fixture.h"
#include "strucsup.h"

namespace {

class Assign : public IndexingTest {
  protected:
    // op_commaop is given a pointer to this word as its code position, so the subscript list is
    // followed by an ASSIGN word.
    const CodeWord other_word[1] = {ASSIGN};

    // x[subs] = value with x the global at offset off; subs one or two
    // subscript values. Returns ASSIGN's result.
    int indexed(int64_t off, std::vector<ValueDescriptor> subs, ValueDescriptor value) {
        // The target sits in slot 1 and the subscripts go in from slot 2. Later steps work from
        // the top that op_commaop and op_rbrk return, not from a count kept here.
        push_indexed_target(1, MAT, off);
        int top = 1;
        for (size_t k = 0; k < subs.size(); ++k) {
            stack[++top] = subs[k];
            // The comma operator runs from the second subscript on. One subscript therefore
            // reaches op_rbrk directly with top 2, while two subscripts first pass through
            // op_commaop with top 3.
            if (k > 0) {
                const CodeWord* pc = other_word;
                top = op_commaop(&ws, stack, holder, &fb, &pc, top);
                // A negative top is an error code. It is passed on unchanged, so callers can
                // expect the same number whichever of the three operators refused.
                if (top < 0) return top;
            }
        }
        top = op_rbrk(&ws, stack, holder, &fb, top);
        if (top < 0) return top;
        // The value goes in only after op_rbrk has closed the subscripts, directly above the
        // indexed target, which is where op_assign looks for it.
        stack[++top] = value;
        return op_assign(&ctx, &ws, stack, holder, &fb, top);
    }
};

// Runs a table of stores against a fresh matrix holding 1, 2, 3 and so on, row by row. The cases
// with an error list the starting words as their result, so a refused store must leave the target
// untouched.
TEST_F(Assign, IndexedIntoMatrices) {
    using V = std::vector<double>;
    // The error is written as a positive code and compared with its negative; 0 means success. For
    // a complex target the expected words are all real parts followed by all imaginary parts, so
    // 5+6i stored at [1,2] of a 2x2 matrix puts 5 in word 2 and 6 in word 6.
    struct Case {
        const char* what;
        int64_t rows, cols;
        std::vector<ValueDescriptor> subs;
        ValueDescriptor value;
        int error;
        V after; // the target's words afterwards
        bool complex = false;
    } cases[] = {
        {"element of a column", 3, 1, {scalar(2)}, scalar(5), 0, {1, 5, 3}},
        {"one subscript on a matrix", 3, 3, {scalar(2)}, scalar(5), 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"whole row", 3, 3, {scalar(2), scalar(0)}, scalar(7), 0, {1, 2, 3, 7, 7, 7, 7, 8, 9}},
        {"everything", 2, 2, {scalar(0), scalar(0)}, scalar(7), 0, {7, 7, 7, 7}},
        {"rows listed in reverse",
         3,
         2,
         {matrix(1, 2, {3, 1}), scalar(2)},
         matrix(2, 1, {30, 10}),
         0,
         {1, 10, 3, 4, 5, 30}},
        {"column written twice",
         2,
         2,
         {scalar(1), matrix(1, 2, {1, 1})},
         matrix(1, 2, {8, 9}),
         0,
         {9, 2, 3, 4}},
        {"descending rows",
         3,
         1,
         {matrix(1, 3, {3, 2, 1}), scalar(1)},
         matrix(3, 1, {30, 20, 10}),
         0,
         {10, 20, 30}},
        {"beyond a row", 1, 4, {scalar(5)}, scalar(1), 58, {1, 2, 3, 4}},
        {"rows don't match", 2, 2, {scalar(0), scalar(1)}, matrix(1, 2, {5, 6}), 47, {1, 2, 3, 4}},
        {"columns don't match",
         2,
         2,
         {scalar(1), scalar(0)},
         matrix(1, 3, {5, 6, 7}),
         46,
         {1, 2, 3, 4}},
        {"vector length", 1, 3, {matrix(1, 2, {1, 2})}, matrix(1, 3, {5, 6, 7}), 46, {1, 2, 3}},
        {"complex promotion",
         2,
         2,
         {scalar(1), scalar(2)},
         matrix(1, 1, {5, 6}, true),
         0,
         {1, 5, 3, 4, 0, 6, 0, 0},
         true},
        {"long string element", 1, 2, {scalar(1)}, string("abcdefghij"), 0, {0, 2}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        V init;
        for (int64_t k = 0; k < c.rows * c.cols; ++k) init.push_back(k + 1.0);
        // Elements lie row by row. In the 3x2 case with rows 3 and 1 of column 2, the value 30
        // lands in word 6 and 10 in word 2, giving 1 10 3 4 5 30. In the case that names column 1
        // twice, 8 is written first and then replaced by 9.
        const int64_t x = global("x", matrix(c.rows, c.cols, init));
        const int r = indexed(x, c.subs, c.value);
        if (c.error) {
            EXPECT_EQ(r, -c.error);
        } else {
            EXPECT_EQ(r, 0);
        }
        const ValueDescriptor* g = global_value(x);
        V after = values_of(g);
        // One element holds 8 bytes, so the ten-character text is cut to its first eight. Those
        // bytes are checked here, then the word is set to 0 so that the general comparison below
        // still proves that the second element stayed 2.
        if (std::string(c.what) == "long string element") {
            char bytes[8];
            memcpy(bytes, &after[0], 8);
            // The length is given explicitly because the eight characters fill the word and leave
            // no room for a terminator.
            EXPECT_EQ(std::string(bytes, 8), "abcdefgh");
            after[0] = 0;
        }
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(value_is_complex(g), c.complex);
        EXPECT_EQ(g->rows, c.rows);
        EXPECT_EQ(g->cols, c.cols);
        // Rebuilds the fixture so that the next case starts without this one's global x or stack
        // contents. The closing SetUp leaves a live fixture for the TearDown that the test
        // framework runs at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(Assign, IndexedSourceIsTheTargetItself) {
    // x[2 1] = x swaps the two elements: the source is copied first.
    const int64_t x = global("x", matrix(1, 2, {1, 2}));
    // Without the copy, element 2 would first receive 1, and element 1 would then read that 1
    // back, giving 1 1 instead of 2 1.
    EXPECT_EQ(indexed(x, {matrix(1, 2, {2, 1})}, *global_value(x)), 0);
    EXPECT_EQ(values_of(global_value(x)), (std::vector<double>{2, 1}));
    // A complex target with a real whole source keeps imaginary parts 0.
    const int64_t z = global("z", matrix(1, 2, {1, 2, 3, 4}, true));
    // The stored imaginary parts 3 and 4 must be overwritten with 0, and the target stays complex
    // although the value is real.
    EXPECT_EQ(indexed(z, {scalar(0), scalar(0)}, matrix(1, 2, {7, 8})), 0);
    EXPECT_EQ(values_of(global_value(z)), (std::vector<double>{7, 8, 0, 0}));
}

// A scalar accepts subscripts as if it were a 1x1 matrix: 1 or 0 reaches its one element, 2 is out
// of range. A value with two rows or two columns for that single place is refused, and the scalar
// keeps its 5.
TEST_F(Assign, IndexedIntoScalars) {
    struct Case {
        const char* what;
        std::vector<ValueDescriptor> subs;
        ValueDescriptor value;
        int error;
        std::vector<double> after;
        bool complex = false;
    } cases[] = {
        {"[1]", {scalar(1)}, scalar(7), 0, {7}},
        {"[0]", {scalar(0)}, scalar(3), 0, {3}},
        {"[2]", {scalar(2)}, scalar(7), 58, {5}},
        {"[1 1] keeps the last", {matrix(1, 2, {1, 1})}, matrix(1, 2, {8, 9}), 0, {9}},
        {"rows", {scalar(1)}, matrix(2, 1, {8, 9}), 47, {5}},
        {"columns", {scalar(1)}, matrix(1, 2, {8, 9}), 46, {5}},
        {"[1,1] complex", {scalar(1), scalar(1)}, matrix(1, 1, {2, 3}, true), 0, {2, 3}, true},
        {"a string", {scalar(1)}, matrix(1, 1, {4}), 0, {4}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t x = global("x", scalar(5));
        const int r = indexed(x, c.subs, c.value);
        EXPECT_EQ(r, c.error ? -c.error : 0);
        const ValueDescriptor* g = global_value(x);
        EXPECT_EQ(values_of(g), c.after);
        EXPECT_EQ(value_is_complex(g), c.complex);
        // A real store leaves the variable a scalar, while a complex one turns it into a matrix,
        // since the result then needs two words.
        EXPECT_EQ(type_code(g), c.complex ? MAT : SCALAR);
        TearDown();
        SetUp();
    }
}

TEST_F(Assign, IndexedTargetsMustBeInitialisedAndOfAnIndexableKind) {
    // A 1x0 matrix has no elements and counts as not initialised, so even subscript 1 gives its
    // own error rather than the range error 58.
    const int64_t e = global("e", matrix(1, 0, {}));
    EXPECT_EQ(indexed(e, {scalar(1)}, scalar(1)), -152);
    const int64_t p = global("p", ValueDescriptor{});
    global_value(p)->type = PROC | tw::NOT_OWNED;
    global_value(p)->cols = 1;
    EXPECT_EQ(indexed(p, {scalar(1)}, scalar(1)), -458);
}

TEST_F(Assign, LocalsAreCopiedBeforeAnIndexedWrite) {
    // A local holding a global's data gets its own copy; the global keeps its
    // element, and a second write makes no further copy.
    fb.local_base = 40;
    const int64_t g = global("g", matrix(1, 3, {1, 2, 3}));
    // With the local base at 40, local offset 1 is slot 41. Copying the descriptor makes the local
    // point at the global's own data, so a write without a prior copy would change the global too.
    stack[41] = *global_value(g);
    push_indexed_target(1, LMAT, 1);
    stack[2] = scalar(2);
    // The result 2 shows that the target and its closed subscript still take two slots, so the
    // value belongs in slot 3.
    ASSERT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), 2);
    stack[3] = scalar(9);
    ASSERT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 3), 0);
    EXPECT_EQ(values_of(global_value(g)), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values_of(&stack[41]), (std::vector<double>{1, 9, 3}));
    // NOT_OWNED is a mask over the ownership bits. Comparing the masked type proves that
    // FRAME_OWNED is set and that BORROWED, which came with the global's descriptor, is gone.
    EXPECT_EQ(stack[41].type & tw::NOT_OWNED, tw::FRAME_OWNED);
    void* own = stack[41].data;
    push_indexed_target(1, LMAT, 1);
    stack[2] = scalar(1);
    ASSERT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), 2);
    stack[3] = scalar(8);
    ASSERT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 3), 0);
    EXPECT_EQ(stack[41].data, own);
    // The block is handed to locals_owned and the slot is cleared, so that only one descriptor
    // still refers to it.
    locals_owned.push_back(stack[41]);
    stack[41] = ValueDescriptor{};
}

TEST_F(Assign, WholeValuesMoveOrCopyTheirData) {
    // An owned temporary is taken over.
    const int64_t x = global_symbol_lookup(&ws, "x", 1);
    push_target(1, MAT, x);
    stack[2] = matrix(1, 2, {1, 2});
    void* temp = stack[2].data;
    ASSERT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 2), 0);
    // The equal pointer proves that the block was moved and not copied.
    EXPECT_EQ(global_value(x)->data, temp);
    // The stored global is marked BORROWED, so a descriptor copied from it onto the stack tells
    // op_assign to copy the data instead of taking it over.
    EXPECT_EQ(global_value(x)->type & tw::NOT_OWNED, tw::BORROWED);
    EXPECT_EQ(global_symbol_record(&ws, x)->kind, MAT);

    // A borrowed value (another global) is copied; a string of the same word
    // count reuses the target's block.
    const int64_t y = global("y", string("abcdefghijklmno"));
    push_target(1, MAT, x);
    stack[2] = *global_value(y);
    ASSERT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 2), 0);
    // Fifteen characters and the terminator make 16 bytes, two words, the same as the 1x2 matrix
    // before. The old block therefore fits and keeps its address.
    EXPECT_EQ(global_value(x)->data, temp);
    EXPECT_STREQ(static_cast<const char*>(global_value(x)->data), "abcdefghijklmno");
    EXPECT_EQ(type_code(global_value(x)), STRING);
    EXPECT_EQ(global_value(y)->type & tw::NOT_OWNED, tw::BORROWED);

    // A scalar frees the block and leaves a plain scalar record.
    push_target(1, MAT, x);
    stack[2] = scalar(4);
    ASSERT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 2), 0);
    EXPECT_EQ(global_value(x)->type, tw::SCALAR_WORD);
    EXPECT_EQ(global_symbol_record(&ws, x)->kind, SCALAR);

    // POP stores the value below the target.
    stack[1] = matrix(1, 1, {6});
    // The order is the reverse of op_assign: here the value is in slot 1 and the target on top of
    // it in slot 2.
    push_target(2, MAT, x);
    ASSERT_EQ(op_pop(&ctx, &ws, stack, holder, &fb, 2), 0);
    EXPECT_EQ(values_of(global_value(x)), (std::vector<double>{6}));
}

// A local slot can hold a block that belongs to another call level. Storing a value of the same
// size must not reuse that block, even though it would fit, because the other call still sees its
// contents.
TEST_F(Assign, LocalOfAnotherCallGetsANewBlock) {
    fb.local_base = 40;
    ctx.call_depth = 2;
    double caller[2] = {1, 2};
    stack[41] = matrix(1, 2, {});
    // The block made by matrix() is freed and replaced with an array on the test's own stack, so a
    // write into it shows up in caller. Such an array must never reach free().
    free(stack[41].data);
    stack[41].data = caller;
    stack[41].count = 2;
    // The level field says 1 while the call depth is 2, which marks the data as belonging to a
    // different call.
    stack[41].type = MAT | tw::FRAME_OWNED | (1u << tw::FRAME_LEVEL_SHIFT);
    const int64_t g = global("g", matrix(1, 2, {7, 8}));
    push_target(1, LMAT, 1);
    stack[2] = *global_value(g);
    ASSERT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 2), 0);
    EXPECT_NE(stack[41].data, caller);
    EXPECT_NE(stack[41].data, global_value(g)->data);
    EXPECT_EQ(caller[0], 1);
    EXPECT_EQ(values_of(&stack[41]), (std::vector<double>{7, 8}));
    // The new block carries the current level, 2, so a later store at this depth can tell it is
    // the call's own.
    EXPECT_EQ(stack[41].type & (tw::NOT_OWNED | tw::FRAME_LEVEL_MASK),
              tw::FRAME_OWNED | (2u << tw::FRAME_LEVEL_SHIFT));
    locals_owned.push_back(stack[41]);
    stack[41] = ValueDescriptor{};
}

TEST_F(Assign, TargetChecks) {
    stack[1] = scalar(1);
    // With a top of 1 there is a value but no slot below it for a target.
    EXPECT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 1), -105);
    stack[1] = matrix(1, 1, {1}); // pushed without OP_TARGET
    stack[2] = scalar(2);
    EXPECT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 2), -136);
}

TEST_F(Assign, MultipleAssignment) {
    const int64_t a = global_symbol_lookup(&ws, "a", 1);
    const int64_t b = global_symbol_lookup(&ws, "b", 1);
    // This is the word following the opcode and gives the number of targets. op_massign reads it
    // through pc and moves pc past it, so pc is set back to two before each further call.
    const CodeWord two[1] = {2};
    // { a, b } = 1, 2: a receives the deeper value.
    push_target(1, MAT, a);
    push_target(2, MAT, b);
    // The targets fill slots 1 and 2 and the values slots 3 and 4 in the same order, so slot 3
    // belongs to a and slot 4 to b.
    stack[3] = matrix(1, 1, {1});
    stack[4] = matrix(1, 1, {2});
    const CodeWord* pc = two;
    EXPECT_EQ(op_massign(&ctx, &ws, stack, holder, &fb, &pc, 4), 0);
    EXPECT_EQ(pc, two + 1);
    EXPECT_EQ(values_of(global_value(a)), (std::vector<double>{1}));
    EXPECT_EQ(values_of(global_value(b)), (std::vector<double>{2}));

    // Two values sharing one borrowed block: each target gets its own.
    const int64_t g = global("g", matrix(1, 2, {5, 6}));
    push_target(1, MAT, a);
    push_target(2, MAT, b);
    stack[3] = *global_value(g);
    stack[4] = *global_value(g);
    pc = two;
    EXPECT_EQ(op_massign(&ctx, &ws, stack, holder, &fb, &pc, 4), 0);
    // If both variables kept the same block, a later indexed store into a would also change b, and
    // releasing both would free the block twice.
    EXPECT_NE(global_value(a)->data, global_value(b)->data);
    EXPECT_EQ(values_of(global_value(a)), (std::vector<double>{5, 6}));

    // One value for two targets; three values for two targets.
    push_target(1, MAT, a);
    push_target(2, MAT, b);
    stack[3] = scalar(1);
    pc = two;
    // The value count follows from the top: top 3 less two targets leaves one value, and top 5
    // below leaves three. Too few and too many have separate error codes.
    EXPECT_EQ(op_massign(&ctx, &ws, stack, holder, &fb, &pc, 3), -527);
    push_target(1, MAT, a);
    push_target(2, MAT, b);
    stack[3] = scalar(1);
    stack[4] = scalar(2);
    stack[5] = scalar(3);
    pc = two;
    EXPECT_EQ(op_massign(&ctx, &ws, stack, holder, &fb, &pc, 5), -528);
}

TEST_F(Assign, StructuresWholeValue) {
    ASSERT_EQ(struct_defs_create(&ws), 0);
    StructMemberDef m[2] = {{MAT, -1, "a"}, {STRING, -1, "s"}};
    StructDefList* defs = struct_defs_working(&ws);
    // The second definition reuses the same member array but takes only its first entry, so the
    // two structures differ in both name and layout.
    ASSERT_EQ(struct_def_define_quiet(defs, "pt", 2, m), 0);
    ASSERT_EQ(struct_def_define_quiet(defs, "other", 1, m), 0);
    // Both pointers are taken after the last definition is added, so no later addition can disturb
    // the array they point into.
    const StructDefinition* pt = &defs->defs[0];
    const StructDefinition* other = &defs->defs[1];

    ValueDescriptor v{};
    ASSERT_EQ(initialize_strucdesc(&ws, &v, pt, pt->members), 0);
    const int64_t s = global("s", v);
    // A temporary structure of the same definition is taken over.
    ValueDescriptor t{};
    ASSERT_EQ(initialize_strucdesc(&ws, &t, pt, pt->members), 0);
    // Clearing the ownership bits turns t into an owned temporary, which op_assign may take over.
    // After the assignment the block belongs to s, and t must not be released as well.
    t.type &= ~tw::NOT_OWNED;
    void* block = t.data;
    push_target(1, GSTRUCT, s);
    stack[2] = t;
    ASSERT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 2), 0);
    EXPECT_EQ(global_value(s)->data, block);
    EXPECT_EQ(global_value(s)->type & tw::NOT_OWNED, tw::BORROWED);
    // Assigning the variable to itself changes nothing.
    push_target(1, GSTRUCT, s);
    // Source and target share one block here. Releasing the old value before looking at the new
    // one would destroy the data being assigned.
    stack[2] = *global_value(s);
    ASSERT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 2), 0);
    EXPECT_EQ(global_value(s)->data, block);
    // Another definition: 506 with both names.
    ValueDescriptor o{};
    ASSERT_EQ(initialize_strucdesc(&ws, &o, other, other->members), 0);
    o.type &= ~tw::NOT_OWNED;
    push_target(1, GSTRUCT, s);
    stack[2] = o;
    EXPECT_LT(op_assign(&ctx, &ws, stack, holder, &fb, 2), 0);
    EXPECT_NE(
        captured_errors().find("Cannot assign struct 'other' to variable declared as struct 'pt'"),
        std::string::npos);
    // A refused assignment must leave the variable with its earlier block.
    EXPECT_EQ(global_value(s)->data, block);
    // A matrix into a structure variable is a type mismatch.
    push_target(1, GSTRUCT, s);
    stack[2] = matrix(1, 1, {1});
    EXPECT_EQ(op_assign(&ctx, &ws, stack, holder, &fb, 2), -181);
}

TEST_F(Assign, RangeVectors) {
    // Two operands are the first and last value; three are first, step and last. Fractions are cut
    // from plain ranges, so 1.9 to 4.2 gives 1 2 3 4. A stepped range stops before passing its
    // end: 1, 0.3, 2 ends at 1.9 because 2.2 would be too far. A step of 0 or one pointing away
    // from the end is error 94.
    struct Case {
        std::vector<double> operands;
        int error;
        std::vector<double> result;
    } cases[] = {
        {{1, 5}, 0, {1, 2, 3, 4, 5}},
        {{5, 1}, 0, {5, 4, 3, 2, 1}},
        {{-2, 2}, 0, {-2, -1, 0, 1, 2}},
        {{3, 3}, 0, {3}},
        {{1.9, 4.2}, 0, {1, 2, 3, 4}},
        {{0, 0.25, 1}, 0, {0, 0.25, 0.5, 0.75, 1}},
        {{1, 0.3, 2}, 0, {1, 1.3, 1.6, 1.9}},
        {{1, 0, 5}, 94, {}},
        {{5, 1, 1}, 94, {}},
        {{1, -1, 5}, 94, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operands[0]);
        int top = 0;
        for (double x : c.operands) stack[++top] = scalar(x);
        const int r = c.operands.size() == 2 ? op_colonvec(&ws, stack, holder, &fb, top)
                                             : op_colonstepvec(&ws, stack, holder, &fb, top);
        if (c.error) {
            EXPECT_EQ(r, -c.error);
            continue;
        }
        // The result replaces the operands, so the top falls back to 1 whether two or three were
        // pushed.
        ASSERT_EQ(r, 1);
        EXPECT_EQ(stack[1].rows, static_cast<int64_t>(c.result.size()));
        EXPECT_EQ(stack[1].cols, 1);
        std::vector<double> got = values_of(&stack[1]);
        ASSERT_EQ(got.size(), c.result.size());
        // Steps such as 0.3 have no exact binary form, so the values are compared with a small
        // tolerance.
        for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.result[k], 1e-12);
        // The vector is released in each round, because the next one overwrites slot 1 with a new
        // operand.
        value_release(&ws, &stack[1]);
    }
    stack[1] = string("a");
    stack[2] = scalar(2);
    EXPECT_EQ(op_colonvec(&ws, stack, holder, &fb, 2), -41);
}

TEST_F(Assign, InlineConstantsArePushedFresh) {
    // let x = {1 2, 3 4}: header and data words after the opcode, aligned.
    alignas(8) uint64_t code[16] = {};
    // The header starts at the second 8-byte word: the two dimensions in c[0] and c[1], c[2] left
    // at 0, the type in c[3] and in c[4] the count that matches the four doubles. The data fills
    // c[5] to c[8], so execution must go on at c + 9.
    uint64_t* c = code + 1;
    c[0] = 2;
    c[1] = 2;
    c[3] = MAT;
    c[4] = 4;
    const double d[4] = {1, 2, 3, 4};
    memcpy(c + 5, d, sizeof d);
    // pc starts one code word into the array, as if the opcode had just been read. op_let has to
    // find the aligned header from there by itself.
    const CodeWord* start = reinterpret_cast<const CodeWord*>(code) + 1;
    const CodeWord* pc = start;
    ASSERT_EQ(op_let(&ws, stack, holder, &pc, 0), 1);
    EXPECT_EQ(pc, reinterpret_cast<const CodeWord*>(c + 9));
    pc = start;
    ASSERT_EQ(op_let(&ws, stack, holder, &pc, 1), 2);
    // Running the same instruction twice must give two separate blocks. A shared one would let a
    // store into the first result change the second.
    EXPECT_NE(stack[1].data, stack[2].data);
    EXPECT_EQ(values_of(&stack[2]), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(stack[2].rows, 2);
    // An owned result can be taken over by a following assignment without another copy.
    EXPECT_TRUE(value_owns_data(&stack[2]));
    // A full operand stack.
    pc = start;
    // The top is already the last slot, so there is no place for the constant and the push is
    // refused.
    EXPECT_EQ(op_let(&ws, stack, holder, &pc, STACK_SLOTS - 1), -31);
    // sparse matrix x = ... where x holds a string.
    const int64_t sx = global("sx", string("t"));
    push_target(3, SPARSEMAT, sx);
    pc = start;
    // The target in slot 3 already holds a string, so a sparse constant is refused with the same
    // type mismatch code as a matrix stored into a structure.
    EXPECT_EQ(op_sparsematlet(&ws, stack, holder, &pc, 3), -181);
}

// Covers a plain operator, a code without a text, a push marked as a target, which yields an empty
// text, and a multi-word form.
TEST_F(Assign, OpcodeTexts) {
    char text[128];
    EXPECT_STREQ(opcode_text(&ws, ASSIGN, text, sizeof text, nullptr), "=");
    EXPECT_STREQ(opcode_text(&ws, 5, text, sizeof text, nullptr), "unknown");
    EXPECT_STREQ(opcode_text(&ws, MAT + OP_TARGET, text, sizeof text, nullptr), "");
    EXPECT_STREQ(opcode_text(&ws, MASSIGN, text, sizeof text, nullptr), "{ a, b , ... } =");
    const CodeWord line[1] = {42};
    // The line number is not part of the opcode: it is read from the code word passed as the last
    // argument, here 42. The other calls need no such word and pass null.
    EXPECT_STREQ(opcode_text(&ws, T_LINE, text, sizeof text, line), "line number record(42)");
}

} // namespace
