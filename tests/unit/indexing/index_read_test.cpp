// Index reads of scalars and matrices: the index opcodes build the record and
// "]" reads it, or ':' and ',' read directly when "]" follows.
#include <cmath>
#include <limits>

#include "indexing_fixture.h"

namespace {

// One subscript as the compiled code leaves it: a value, or a range that ':'
// folds into an index operand.
struct Sub {
    // VALUE holds the number or numbers of one operand, RANGE holds {a, b} and STEP holds {a, s,
    // b}, in the order in which they are pushed for the opcode.
    enum Kind { VALUE, RANGE, STEP } kind;
    std::vector<double> v; // VALUE: one number (a scalar) or a row of numbers
};
Sub val(double x) {
    return {Sub::VALUE, {x}};
}
// A list of one number is pushed as a scalar by read, so vec({2}) and val(2) make the same
// operand. Two or more numbers become a 1-row matrix.
Sub vec(std::vector<double> x) {
    return {Sub::VALUE, std::move(x)};
}
Sub range(double a, double b) {
    return {Sub::RANGE, {a, b}};
}
Sub step(double a, double s, double b) {
    return {Sub::STEP, {a, s, b}};
}

// Members are ordered so that {58} alone describes a failing case: the rest keep their defaults
// and are not looked at. For a SCALAR result, rows, cols and complex are not compared either.
struct Expect {
    int error = 0;     // 0: a result
    uint32_t code = 0; // SCALAR or MAT
    int64_t rows = 0, cols = 0;
    std::vector<double> values{};
    bool complex = false;
};

class IndexRead : public IndexingTest {
  protected:
    // The opcodes get a pointer to one of these words as the next instruction. Being members, the
    // words keep their addresses during a test, which lets read tell by comparing pointers whether
    // an opcode consumed "]".
    const CodeWord rbrk_word[1] = {RBRK};
    const CodeWord other_word[1] = {ASSIGN};

    // Pushes the subscripts of x[...] above the reference at slot 1 and runs
    // the opcodes; direct lets ':' and ',' see "]" next. Returns rbrk's result
    // (or the direct form's).
    int read(const std::vector<Sub>& subs, bool direct = false) {
        // Slot 1 is the reference, so the first subscript goes to slot 2. For x[1, 2, 3] the top
        // runs 2, 3, back to 2 after the first comma, 3, 2 again, and "]" leaves the result in
        // slot 1.
        int top = 1;
        for (size_t k = 0; k < subs.size(); ++k) {
            const Sub& s = subs[k];
            const bool last = k + 1 == subs.size();
            // Only the last subscript can be followed by "]", and only when direct is set. Earlier
            // ones see ASSIGN, so they have to leave an operand for the comma.
            const CodeWord* pc = direct && last ? rbrk_word : other_word;
            if (s.kind == Sub::VALUE) {
                stack[++top] = s.v.size() == 1 ? scalar(s.v[0])
                                               : matrix(1, static_cast<int64_t>(s.v.size()), s.v);
            } else {
                for (double x : s.v) stack[++top] = scalar(x);
                top = s.kind == Sub::RANGE ? op_colonop(&ws, stack, holder, &fb, &pc, top)
                                           : op_colonstepop(&ws, stack, holder, &fb, &pc, top);
                // A negative top is the opcode's error code. It must go straight back to the
                // caller, since it would otherwise be used as a slot number.
                if (top < 0) return top;
                // A moved pc means ':' has already done the read and consumed "]". The result is
                // in place, so op_rbrk must not run on it.
                if (pc != (direct && last ? rbrk_word : other_word)) return top;
            }
            // The comma runs after each subscript from the second on, folding it into the operand
            // below, so one index operand remains above the reference however many subscripts
            // there are.
            if (k > 0) {
                top = op_commaop(&ws, stack, holder, &fb, &pc, top);
                if (top < 0 || pc != (direct && last ? rbrk_word : other_word)) return top;
            }
        }
        return op_rbrk(&ws, stack, holder, &fb, top);
    }

    // Compares one outcome. For an error only the return code counts; otherwise the result must be
    // in slot 1 with the expected type, shape and values.
    void check(const Expect& e, int r) {
        if (e.error) {
            EXPECT_EQ(r, -e.error);
            return;
        }
        // In a helper a failed ASSERT leaves only the helper. The caller goes on, so the loops
        // still reset the fixture and try the next case.
        ASSERT_EQ(r, 1);
        const ValueDescriptor* v = &stack[1];
        EXPECT_EQ(type_code(v), e.code);
        if (e.code == SCALAR) {
            // The whole type word is compared, so a scalar result that kept a stray flag from the
            // reference would fail.
            EXPECT_EQ(v->type, tw::SCALAR_WORD);
        } else {
            EXPECT_EQ(v->rows, e.rows);
            EXPECT_EQ(v->cols, e.cols);
            EXPECT_EQ(value_is_complex(v), e.complex);
        }
        EXPECT_EQ(values_of(v), e.values);
    }
};

// The 3x4 matrix holds 1 to 12 by rows, so element (r, c) is (r - 1) * 4 + c and [2, 3] gives 7.
// Plain scalar subscripts are truncated: [2.9, 3.2] also gives 7, where rounding would give 11,
// and -0.5 becomes 0, the whole dimension. A 0 means that only when it stands alone; inside a list
// or range it is error 58. A third subscript is dropped, but the result is then a 1x1 MAT and no
// SCALAR.
TEST_F(IndexRead, EveryIndexFormOfAMatrix) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Sub> subs;
        Expect e;
    } cases[] = {
        {"element", {val(2), val(3)}, {0, SCALAR, 1, 1, {7}}},
        {"truncated element", {val(2.9), val(3.2)}, {0, SCALAR, 1, 1, {7}}},
        {"row", {val(2), val(0)}, {0, MAT, 1, 4, {5, 6, 7, 8}}},
        {"column", {val(0), val(3)}, {0, MAT, 3, 1, {3, 7, 11}}},
        {"-0.5 is all rows", {val(-0.5), val(1)}, {0, MAT, 3, 1, {1, 5, 9}}},
        {"whole", {val(0), val(0)}, {0, MAT, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}},
        {"rows listed, columns descending",
         {vec({2, 1}), range(4, 3)},
         {0, MAT, 2, 2, {8, 7, 4, 3}}},
        {"all rows listed, every column",
         {vec({1, 2, 3}), val(0)},
         {0, MAT, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}},
        {"identity columns", {val(3), vec({1, 2, 3, 4})}, {0, MAT, 1, 4, {9, 10, 11, 12}}},
        {"ascending row range", {range(2, 3), val(2)}, {0, MAT, 2, 1, {6, 10}}},
        {"stepped columns", {val(1), step(4, -2, 1)}, {0, MAT, 1, 2, {4, 2}}},
        {"repeated column", {val(1), vec({2, 2})}, {0, MAT, 1, 2, {2, 2}}},
        {"third block ignored", {val(1), val(2), val(7)}, {0, MAT, 1, 1, {2}}},
        {"row beyond", {val(4), val(1)}, {58}},
        {"column beyond", {val(1), val(5)}, {58}},
        {"negative row", {val(-1), val(1)}, {58}},
        {"missing subscript", {val(nan), val(1)}, {58}},
        {"zero inside a list", {vec({2, 0}), val(1)}, {58}},
        {"range from 0", {range(0, 3), val(1)}, {58}},
        {"range to 0", {range(2, 0), val(1)}, {58}},
        {"step end beyond", {val(1), step(1, 2, 6)}, {58}},
        {"step 0", {val(1), step(1, 0, 3)}, {94}},
        {"step away from end", {val(1), step(3, 1, 1)}, {94}},
        {"one subscript on a matrix", {val(3)}, {3}},
        {"index vector on a matrix", {vec({1, 2})}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t x = global("x", matrix(3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        push_reference(1, MAT, x);
        check(c.e, read(c.subs));
        // Each case gets a fresh workspace and stack, so operands left by a failing read cannot
        // reach the next one. Tearing down before setting up leaves one live fixture at the end,
        // which the framework's own TearDown then frees.
        TearDown();
        SetUp();
    }
}

// One subscript is enough for a vector, and the result keeps the vector's direction: {2, 3} gives
// 1x2 from a row and 2x1 from a column. A scalar behaves like a 1x1 matrix, so [0], [1] and [1, 1]
// give 5 and [2] is out of range, while the list 1 1 1 repeats it into a 1x3 row.
TEST_F(IndexRead, VectorsAndScalars) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int64_t rows, cols; // 0, 0: the scalar 5
        std::vector<Sub> subs;
        Expect e;
    } cases[] = {
        {"row element", 1, 4, {val(3)}, {0, SCALAR, 1, 1, {30}}},
        {"column element", 4, 1, {val(2.7)}, {0, SCALAR, 1, 1, {20}}},
        {"row pair", 1, 4, {vec({2, 3})}, {0, MAT, 1, 2, {20, 30}}},
        {"column pair", 4, 1, {vec({2, 3})}, {0, MAT, 2, 1, {20, 30}}},
        {"descending range", 1, 4, {range(3, 1)}, {0, MAT, 1, 3, {30, 20, 10}}},
        {"all of a row", 1, 4, {val(0)}, {0, MAT, 1, 4, {10, 20, 30, 40}}},
        {"beyond", 1, 4, {val(5)}, {58}},
        {"negative", 4, 1, {val(-1)}, {58}},
        {"infinite", 4, 1, {val(inf)}, {58}},
        {"list beyond", 1, 4, {vec({1, 5})}, {58}},
        {"1x1 twice", 1, 1, {vec({1, 1})}, {0, MAT, 1, 2, {10, 10}}},
        {"scalar [1]", 0, 0, {val(1)}, {0, SCALAR, 1, 1, {5}}},
        {"scalar [0]", 0, 0, {val(0)}, {0, SCALAR, 1, 1, {5}}},
        {"scalar [2]", 0, 0, {val(2)}, {58}},
        {"scalar [1,1]", 0, 0, {val(1), val(1)}, {0, SCALAR, 1, 1, {5}}},
        {"scalar [1,2]", 0, 0, {val(1), val(2)}, {58}},
        {"scalar [1 1 1]", 0, 0, {vec({1, 1, 1})}, {0, MAT, 1, 3, {5, 5, 5}}},
        {"scalar [1,1,1]", 0, 0, {val(1), val(1), val(1)}, {0, MAT, 1, 1, {5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> v;
        // Each value is ten times its position, so a wrong position shows in the result: 30 can
        // only be the third element. For the scalar case the product is 0 and v stays empty.
        for (int64_t k = 0; k < c.rows * c.cols; ++k) v.push_back(10.0 * (k + 1));
        const int64_t x = global("x", c.rows ? matrix(c.rows, c.cols, v) : scalar(5));
        // The reference says MAT even when the global holds a scalar, so the read has to go by the
        // type of the variable itself.
        push_reference(1, MAT, x);
        check(c.e, read(c.subs));
        TearDown();
        SetUp();
    }
}

// The single position 3:3 comes back as a SCALAR, not a 1x1 matrix, and a range on a 2x2 matrix
// gives error 3 as through the record.
TEST_F(IndexRead, DirectSlicesGiveTheSameAsTheRecord) {
    // x[a:b] and x[r, c] read straight from the variable when "]" follows.
    struct Case {
        const char* what;
        int64_t rows, cols;
        std::vector<Sub> subs;
        Expect e;
    } cases[] = {
        {"row range", 1, 5, {range(2, 4)}, {0, MAT, 1, 3, {2, 3, 4}}},
        {"column range", 5, 1, {range(2, 4)}, {0, MAT, 3, 1, {2, 3, 4}}},
        {"descending", 1, 5, {range(4, 2)}, {0, MAT, 1, 3, {4, 3, 2}}},
        {"one position", 1, 5, {range(3, 3)}, {0, SCALAR, 1, 1, {3}}},
        {"range of a matrix", 2, 2, {range(1, 2)}, {3}},
        {"range of 1x1", 1, 1, {range(1, 2)}, {58}},
        {"element", 3, 4, {val(2), val(3)}, {0, SCALAR, 1, 1, {7}}},
        {"row", 3, 4, {val(2), val(0)}, {0, MAT, 1, 4, {5, 6, 7, 8}}},
        {"column", 3, 4, {val(0), val(2)}, {0, MAT, 3, 1, {2, 6, 10}}},
        {"negative", 3, 4, {val(-1), val(2)}, {58}},
        {"beyond", 3, 4, {val(1), val(5)}, {58}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> v;
        for (int64_t k = 0; k < c.rows * c.cols; ++k) v.push_back(k + 1.0);
        const int64_t x = global("x", matrix(c.rows, c.cols, v));
        push_reference(1, MAT, x);
        // When an opcode leaves pc alone, read goes on to op_rbrk, so these cases compare results
        // and do not prove which path was taken.
        check(c.e, read(c.subs, true));
        TearDown();
        SetUp();
    }
}

TEST_F(IndexRead, WholeVariableReadsBorrowOrCopy) {
    const int64_t x = global("x", matrix(2, 2, {1, 2, 3, 4}));
    // x[0, 0] directly: the variable's own descriptor, no copy.
    push_reference(1, MAT, x);
    ASSERT_EQ(read({val(0), val(0)}, true), 1);
    // Sharing the data pointer shows that nothing was copied. The slot must therefore not count as
    // owner, or releasing it would free the data of x.
    EXPECT_EQ(stack[1].data, global_value(x)->data);
    EXPECT_FALSE(value_owns_data(&stack[1]));
    // Through the record: an owned copy.
    push_reference(1, MAT, x);
    // The slot can be overwritten without a release because the first result was only borrowed.
    // This second one owns its data, which TearDown frees.
    ASSERT_EQ(read({val(0), val(0)}), 1);
    EXPECT_NE(stack[1].data, global_value(x)->data);
    EXPECT_TRUE(value_owns_data(&stack[1]));
    EXPECT_EQ(values_of(&stack[1]), (std::vector<double>{1, 2, 3, 4}));
}

// A single complex element stays a 1x1 MAT with two numbers, its real and its imaginary part,
// where a real one would become a SCALAR.
TEST_F(IndexRead, ComplexResultsStayMatrices) {
    // A complex 2x2: real parts 1..4, imaginary parts 10..40.
    struct Case {
        const char* what;
        std::vector<Sub> subs;
        bool direct;
        Expect e;
    } cases[] = {
        {"element", {val(1), val(2)}, false, {0, MAT, 1, 1, {2, 20}, true}},
        {"element directly", {val(1), val(2)}, true, {0, MAT, 1, 1, {2, 20}, true}},
        {"column", {val(0), val(1)}, false, {0, MAT, 2, 1, {1, 3, 10, 30}, true}},
        {"whole", {val(0), val(0)}, false, {0, MAT, 2, 2, {1, 2, 3, 4, 10, 20, 30, 40}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Element [1, 2] is at position 1 of the real block and at 1 + 4 of the imaginary one,
        // giving 2 and 20. Column 1 gives 1, 3 and then 10, 30.
        const int64_t x = global("x", matrix(2, 2, {1, 2, 3, 4, 10, 20, 30, 40}, true));
        push_reference(1, MAT, x);
        check(c.e, read(c.subs, c.direct));
        TearDown();
        SetUp();
    }
    const int64_t v = global("v", matrix(1, 3, {1, 2, 3, 4, 5, 6}, true));
    push_reference(1, MAT, v);
    check({0, MAT, 1, 1, {2, 5}, true}, read({val(2)}));
    // push_reference overwrites the slot without freeing anything, so the previous result is
    // released first.
    value_release(&ws, &stack[1]);
    push_reference(1, MAT, v);
    check({0, MAT, 1, 1, {3, 6}, true}, read({range(3, 3)}, true));
}

TEST_F(IndexRead, RecordsOfTheIndexOpcodes) {
    const CodeWord other[1] = {ASSIGN};
    const CodeWord* pc = other;
    // x[3:3]: a single position.
    stack[1] = scalar(3);
    stack[2] = scalar(3);
    // A range whose ends are equal is stored as a list with one entry and not as a range, which is
    // why x[3:3] can be read as a single element.
    ASSERT_EQ(op_colonop(&ws, stack, holder, &fb, &pc, 2), 1);
    const int64_t single[8] = {8, 1, 6, ix::INDEX_LIST, 1, 1, 3, 3};
    EXPECT_EQ(memcmp(stack[1].data, single, sizeof single), 0);
    // x[5:2]: one descending range.
    stack[2] = scalar(5);
    stack[3] = scalar(2);
    ASSERT_EQ(op_colonop(&ws, stack, holder, &fb, &pc, 3), 2);
    // 5:2 is one item covering four positions with largest index 5. Its end is stored as 1, one
    // step past 2 in the direction of the step -1.
    const int64_t down[11] = {11, 1, 9, ix::INDEX_RANGES, 1, 4, 5, ix::INDEX_RANGE_MARK, 5, 1, -1};
    EXPECT_EQ(memcmp(stack[2].data, down, sizeof down), 0);
    // Both slots own records and are about to be filled again, so they are released here.
    value_release(&ws, &stack[1]);
    value_release(&ws, &stack[2]);
    // x[1, 2, 3]: one block per subscript.
    push_reference(1, MAT, 0);
    stack[2] = scalar(1);
    stack[3] = scalar(2);
    ASSERT_EQ(op_commaop(&ws, stack, holder, &fb, &pc, 3), 2);
    stack[3] = scalar(3);
    ASSERT_EQ(op_commaop(&ws, stack, holder, &fb, &pc, 3), 2);
    const int64_t* rec = static_cast<const int64_t*>(stack[2].data);
    // Each comma adds a block of its own: 2 leading words and three blocks of 6 make 20. The
    // largest index is kept per block, so the blocks show 1, 2 and 3.
    const int64_t three[20] = {20, 3, 6, ix::INDEX_LIST, 1, 1, 1, 1, 6, ix::INDEX_LIST, 1, 1,
                               2,  2, 6, ix::INDEX_LIST, 1, 1, 3, 3};
    EXPECT_EQ(memcmp(rec, three, sizeof three), 0);
}

TEST_F(IndexRead, ReadErrorsOfTheOperands) {
    // Too few operands, a subscript of another type, a variable never
    // assigned, a procedure symbol.
    stack[1] = scalar(1);
    // With the floor at 0, "]" needs a reference and an index operand above it; one operand gives
    // -105.
    EXPECT_EQ(op_rbrk(&ws, stack, holder, &fb, 1), -105);

    const int64_t x = global("x", matrix(1, 3, {1, 2, 3}));
    push_reference(1, MAT, x);
    stack[2] = string("ab");
    EXPECT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), -165);

    // The lookup enters the symbol but stores no value in it, which is what makes the variable
    // unassigned. The global helper would give it one.
    const int64_t u = global_symbol_lookup(&ws, "u", 1);
    push_reference(1, MAT, u);
    stack[2] = matrix(1, 2, {1, 2});
    EXPECT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), -152);

    const int64_t p = global("p", ValueDescriptor{});
    // The type is set directly because no builder makes a procedure. The descriptor has no data,
    // so TearDown finds nothing to free.
    global_value(p)->type = PROC | tw::NOT_OWNED;
    global_value(p)->rows = 1;
    push_reference(1, MAT, p);
    stack[2] = matrix(1, 2, {1, 2});
    EXPECT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), -458);
}

TEST_F(IndexRead, AssignmentTargetKeepsTheIndexOperand) {
    const int64_t x = global("x", matrix(1, 3, {1, 2, 3}));
    push_indexed_target(1, MAT, x);
    stack[2] = scalar(2);
    // With both the target and the reference bit set, "]" does not read. It returns 2 instead of
    // 1, keeps the target in slot 1 and turns the subscript in slot 2 into an IND operand for the
    // assignment.
    ASSERT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), 2);
    EXPECT_EQ(type_code(&stack[2]), IND);
    EXPECT_EQ(type_code(&stack[1]), MAT);
    EXPECT_EQ(values_of(global_value(x)), (std::vector<double>{1, 2, 3}));
}

TEST_F(IndexRead, LocalVariablesAndArguments) {
    // A local at local_base + 2, and a local of the procedure that called a
    // single-line function, which its reference names by its stack index.
    fb.local_base = 40;
    fb.arg_base = 40;
    stack[42] = matrix(1, 3, {7, 8, 9});
    stack[42].type |= tw::FRAME_OWNED;
    stack[51] = matrix(3, 1, {4, 5, 6});
    stack[51].type |= tw::BORROWED;
    // An LMAT reference counts from local_base, so 2 means slot 40 + 2 = 42.
    push_reference(1, LMAT, 2);
    stack[2] = matrix(1, 2, {3, 1});
    ASSERT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), 1);
    EXPECT_EQ(values_of(&stack[1]), (std::vector<double>{9, 7}));
    value_release(&ws, &stack[1]);
    // Here 51 is the stack slot itself. Adding the base of 40 would give 91, beyond the 64 slots.
    push_reference(1, FARG, 51);
    stack[2] = scalar(2);
    ASSERT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), 1);
    EXPECT_EQ(values_of(&stack[1]), (std::vector<double>{5}));
    // The two matrices were marked as not owned by their slots, as variables are during a read.
    // Clearing the marks lets value_release free them.
    for (int s : {42, 51}) {
        stack[s].type &= ~tw::NOT_OWNED;
        value_release(&ws, &stack[s]);
    }
}

} // namespace
