// The broadcasting check and the stack handlers: unary minus, "!", ".not",
// "not" and power.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "errors.h"
#include "negligible_imag.h"
#include "ops/operators.h"
#include "ops_fixture.h"

using namespace opt;

// Rather than compare the steps with fixed numbers, the test walks both operands with them and
// checks the position reached at each result element. For 3x1 with 1x4 that calls for a left
// column step of 0 with a row adjust of 1, and a right column step of 1 with a row adjust of -4.
TEST(ConformElementwise, StepsWalkBothOperandsAsTheResult) {
    const struct {
        int64_t r1, c1, r2, c2;
        uint32_t status;
    } cases[] = {
        {3, 1, 1, 4, 0},  {1, 4, 3, 1, 0},  {3, 4, 1, 4, 0},  {3, 4, 3, 1, 0},
        {5, 1, 5, 1, 0},  {5, 1, 1, 1, 0},  {1, 1, 2, 3, 0},  {2, 3, 2, 3, 0},
        {1, 3, 1, 4, 36}, {3, 1, 4, 1, 36}, {2, 3, 3, 2, 36}, {3, 4, 2, 4, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.r1) + "x" + std::to_string(c.c1) + " with " +
                     std::to_string(c.r2) + "x" + std::to_string(c.c2));
        const int64_t rows = std::max(c.r1, c.r2), cols = std::max(c.c1, c.c2);
        // The four steps start at -7, a value that would show up in the walk if a step were left
        // unset, and that must still be there after a mismatch. The loop sizes enter as the
        // stretched shape; the call may rewrite them when it flattens the loop.
        BroadcastSteps s{-7, -7, -7, -7, rows, cols};
        ExecContext ctx{};
        const uint32_t status = conform_elementwise(
            nullptr, &ctx, c.r1, c.c1, c.r2, c.c2, &s.left_row_adjust, &s.left_col_step,
            &s.right_row_adjust, &s.right_col_step, &s.loop_rows, &s.loop_cols);
        ASSERT_EQ(status, c.status);
        if (status) {
            EXPECT_EQ(s.left_row_adjust, -7) << "nothing is written on a mismatch";
            // The context is new for each case, so a count of 1 means that this one call posted
            // exactly one error.
            EXPECT_EQ(ctx.error_counter, 1u) << "the mismatch is posted";
            continue;
        }
        // Only the product is compared, because a flattened loop swaps the two sizes: 5x1 may be
        // walked as 1 row of 5.
        ASSERT_EQ(s.loop_rows * s.loop_cols, rows * cols);
        // The walk must meet each result element with its broadcast operands.
        int64_t lp = 0, rp = 0, k = 0;
        for (int64_t i = 0; i < s.loop_rows; ++i) {
            for (int64_t j = 0; j < s.loop_cols; ++j, ++k) {
                // The result row and column come from the running count k and not from i and j,
                // which do not match them once the loop is flattened. For 5x1 walked as 1x5, k = 3
                // gives row 3, column 0.
                const int64_t ri = k / cols, rj = k % cols;
                // A dimension of size 1 is pinned to index 0, which is what stretching it means.
                // For a 1x4 operand, result element (2, 3) reads 0 * 4 + 3 = 3.
                EXPECT_EQ(lp, (c.r1 == 1 ? 0 : ri) * c.c1 + (c.c1 == 1 ? 0 : rj));
                EXPECT_EQ(rp, (c.r2 == 1 ? 0 : ri) * c.c2 + (c.c2 == 1 ? 0 : rj));
                lp += s.left_col_step;
                rp += s.right_col_step;
            }
            // The adjust is added after the column steps of a whole row, so it has to undo them
            // for an operand that repeats its row: four steps of 1, then -4.
            lp += s.left_row_adjust;
            rp += s.right_row_adjust;
        }
    }
    // Two columns are flattened into one loop row.
    BroadcastSteps s{0, 0, 0, 0, 5, 1};
    // A pair that conforms needs no context, so null is passed here; the loop must come back as
    // 1x5 although it went in as 5x1.
    ASSERT_EQ(conform_elementwise(nullptr, nullptr, 5, 1, 5, 1, &s.left_row_adjust,
                                  &s.left_col_step, &s.right_row_adjust, &s.right_col_step,
                                  &s.loop_rows, &s.loop_cols),
              0u);
    EXPECT_EQ(s.loop_rows, 1);
    EXPECT_EQ(s.loop_cols, 5);
}

namespace {

// An operand stack whose frame floor is slot 0; the operands from slot 1 on.
class StackHandlers : public ::testing::Test {
  protected:
    // Slot 0 is not an operand: its count holds the index of the frame floor, and a handler may
    // only take slots above that index. With 0 the operands start at slot 1.
    void SetUp() override {
        stack.assign(8, ValueDescriptor{});
        stack[0].count = 0;
    }
    // Slots that a test has already released do no harm here, since release() clears the data
    // pointer and marks the slot as not owned.
    void TearDown() override {
        for (size_t i = 1; i < stack.size(); ++i) release(&stack[i]);
    }
    // The slot takes over the block of v, and whatever the slot held before is overwritten without
    // being freed. A test that sets top back to 0 must therefore first release an owned block in
    // the slots it will reuse.
    int push(ValueDescriptor v) {
        stack[size_t(++top)] = v;
        return top;
    }
    ValueDescriptor& at(int i) { return stack[size_t(i)]; }

    std::vector<ValueDescriptor> stack;
    int top = 0;
    ExecContext ctx{};
};

using Handler = int (*)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*, int);

} // namespace

// An inline scalar and a matrix differ on zeros: the scalar 0.0 becomes -0.0, while zeros inside a
// matrix keep the sign they had. The comparisons are made on bits because 0.0 == -0.0 holds and a
// NaN equals nothing.
TEST_F(StackHandlers, UnaryMinusFlipsSignsOfNonzeroElements) {
    const double m5 = missing(5);
    int t = push(scalar(0.0));
    ASSERT_EQ(op_negate(nullptr, &ctx, stack.data(), nullptr, t), t);
    EXPECT_EQ(bits_of(at(t).inl.d), bits_of(-0.0));
    at(t) = scalar(m5);
    ASSERT_EQ(op_negate(nullptr, &ctx, stack.data(), nullptr, t), t);
    // A missing value stays missing with the same code; only its sign bit, the top one of the 64,
    // is set.
    EXPECT_EQ(bits_of(at(t).inl.d), bits_of(m5) | 0x8000000000000000ull);

    // A matrix's zeros keep their sign; a complex one negates both parts; the
    // borrowed data stays as it was.
    double borrowed[4] = {0.0, -0.0, 2, -3};
    ValueDescriptor v{};
    v.type = MAT | tw::COMPLEX | tw::BORROWED;
    v.data = borrowed;
    // The count is in words: 1 x 2 elements times two parts. The real parts are 0.0 and -0.0, the
    // imaginary parts 2 and -3.
    v.count = 4;
    v.rows = 1;
    v.cols = 2;
    at(t) = v;
    ASSERT_EQ(op_negate(nullptr, &ctx, stack.data(), nullptr, t), t);
    expect_words(at(t), {0.0, -0.0, -2, 3});
    // The result must be in a block of its own, since the operand's block belongs to someone else
    // and may not be written.
    EXPECT_TRUE(value_owns_data(&at(t)));
    EXPECT_EQ(borrowed[2], 2);

    // An array's dimension words are not elements.
    release(&at(t));
    at(t) = matrix(1, 1, {2, 1, 5, -6});
    // For an ARRAY, rows holds the number of dimensions, and that many leading words of the block
    // are the dimensions. Here 2, 1 is the shape and 5, -6 are the elements; negating all four
    // words would ruin the shape.
    at(t).type = ARRAY;
    at(t).rows = 2;
    ASSERT_EQ(op_negate(nullptr, &ctx, stack.data(), nullptr, t), t);
    expect_words(at(t), {2, 1, -5, 6});
}

// A handler reports failure as a negated error code, or as ERROR_ALREADY_POSTED when the error has
// been posted by then. Success is the slot index of the result, so the sign tells the two apart.
TEST_F(StackHandlers, UnaryOperatorErrors) {
    const struct {
        Handler handler;
        // The operand is a function so that its block is allocated only when its case runs, and
        // then belongs to the stack slot.
        ValueDescriptor (*operand)();
        int result;
    } cases[] = {
        {op_negate, [] { return string_value("a"); }, -165},
        {op_fact,
         [] {
             ValueDescriptor v = matrix(1, 1, {2, 1, 2, 3});
             v.type = ARRAY;
             v.rows = 2;
             return v;
         },
         -165},
        {op_fact,
         [] {
             return matrix(1, 2, {3, 4, 0, 0.5}, true);
         },
         -43},
        {op_fact,
         [] {
             // One negative element refuses the whole matrix. The scalar -0.3 of the next case is
             // refused too, although it would round to 0, so the sign counts before rounding.
             return matrix(1, 2, {3, -1});
         },
         ERROR_ALREADY_POSTED},
        {op_fact, [] { return scalar(-0.3); }, ERROR_ALREADY_POSTED},
        {op_dotnot, [] { return string_value("a"); }, -71},
        {op_not,
         [] {
             // Both elements are zero, yet the pair is refused: "not" takes one-element values,
             // and ".not" is the form that works element by element.
             return matrix(1, 2, {0, 0});
         },
         ERROR_ALREADY_POSTED},
        {op_negate,
         [] {
             ValueDescriptor v = matrix(1, 1, {1});
             v.type |= tw::TARGET;
             return v;
         },
         -105},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        int t = push(cases[i].operand());
        EXPECT_EQ(cases[i].handler(nullptr, &ctx, stack.data(), nullptr, t), cases[i].result);
        release(&at(t)); // unwinding leaves an assignment target's block to its owner
        top = 0;
    }
    // With nothing above the floor.
    stack[0].count = 2;
    push(scalar(1));
    push(scalar(1));
    EXPECT_EQ(op_not(nullptr, &ctx, stack.data(), nullptr, 2), -105);
    EXPECT_EQ(op_dotpower(nullptr, &ctx, stack.data(), nullptr, 2), -105);
}

// 4.4 rounds to 4 and gives 24, 4.5 rounds to 5 and gives 120. 171! is about 1.24e309, above the
// largest double, so it must be infinity.
TEST_F(StackHandlers, FactorialRoundsHalfUpAndOverflowsAtOneSeventyOne) {
    // The product is exact: 20! has 18 factors of two, and what remains fits in the 53 bits of a
    // double. EXPECT_EQ can thus ask for equality.
    double f20 = 1;
    for (int k = 2; k <= 20; ++k) f20 *= k;
    const struct {
        double x, expected;
    } cases[] = {{4.4, 24},       {4.5, 120},          {0, 1},
                 {-0.0, 1},       {20, f20},           {19, 121645100408832000.0},
                 {171, HUGE_VAL}, {HUGE_VAL, HUGE_VAL}};
    for (const auto& c : cases) {
        int t = push(scalar(c.x));
        ASSERT_EQ(op_fact(nullptr, &ctx, stack.data(), nullptr, t), t);
        EXPECT_EQ(at(t).inl.d, c.expected) << c.x;
        top = 0;
    }
    // A matrix with imaginary parts within the run's tolerance becomes real;
    // one above it stays complex and is refused.
    ctx.imag_tolerance = IMAG_TOLERANCE_DEFAULT;
    int t = push(matrix(1, 2, {3, 5, 2.23e-16, 0}, true));
    ASSERT_EQ(op_fact(nullptr, &ctx, stack.data(), nullptr, t), t);
    EXPECT_FALSE(value_is_complex(&at(t)));
    // The expected length matters as much as the values: the count must drop from 4 words to 2
    // along with the complex flag.
    expect_words(at(t), {6, 120});
    // The block is freed before top goes back to 0, as the next push reuses this slot. The refused
    // matrix pushed after it is left to TearDown.
    free(at(t).data);
    top = 0;
    t = push(matrix(1, 2, {3, 5, 1e-15, 0}, true));
    EXPECT_EQ(op_fact(nullptr, &ctx, stack.data(), nullptr, t), -ERR_COMPLEX);
}

TEST_F(StackHandlers, LogicalNegations) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {0.0, -0.0, nan, missing(3), 5.0}) {
        int t = push(scalar(x));
        ASSERT_EQ(op_dotnot(nullptr, &ctx, stack.data(), nullptr, t), t);
        // Only a zero of either sign gives 1. NaN and missing values compare unequal to 0.0, so
        // they count as true and give 0 instead of staying missing.
        EXPECT_EQ(at(t).inl.d, x == 0.0 ? 1.0 : 0.0);
        top = 0;
    }
    // Only the real parts count and the result is real; a borrowed block
    // is left alone and the empty flag stays.
    double borrowed[4] = {0, 2, 1, 0};
    ValueDescriptor v{};
    v.type = MAT | tw::COMPLEX | tw::EMPTY | tw::BORROWED;
    v.data = borrowed;
    v.count = 4;
    v.rows = 1;
    v.cols = 2;
    int t = push(v);
    ASSERT_EQ(op_dotnot(nullptr, &ctx, stack.data(), nullptr, t), t);
    // The type is compared whole, to show that both the complex and the borrowed flag are gone
    // while the empty flag remains.
    EXPECT_EQ(at(t).type, uint32_t(MAT | tw::EMPTY));
    // The first element is 0 + 1i; its real part is zero, so its negation is 1 in spite of the
    // imaginary part.
    expect_words(at(t), {1, 0});
    EXPECT_EQ(borrowed[0], 0);

    // An owned complex array keeps its dimensions and loses its imaginary block.
    release(&at(t));
    // Six words: the dimensions 1, 2, the real parts 0, 7 and the imaginary parts 1, 1. Four are
    // left afterwards, with 0, 7 turned into 1, 0.
    at(t) = matrix(1, 1, {1, 2, 0, 7, 1, 1});
    at(t).type = ARRAY | tw::COMPLEX;
    at(t).rows = 2;
    ASSERT_EQ(op_dotnot(nullptr, &ctx, stack.data(), nullptr, t), t);
    expect_words(at(t), {1, 2, 1, 0});

    // "not" of one-element values gives an inline SCALAR.
    release(&at(t));
    at(t) = matrix(1, 1, {0});
    ASSERT_EQ(op_not(nullptr, &ctx, stack.data(), nullptr, t), t);
    EXPECT_EQ(at(t).type, tw::SCALAR_WORD);
    EXPECT_EQ(at(t).inl.d, 1.0);
    ASSERT_EQ(value_set_empty(&at(t)), 0);
    ASSERT_EQ(op_not(nullptr, &ctx, stack.data(), nullptr, t), t);
    // An empty value counts as true, so its negation is 0.
    EXPECT_EQ(at(t).inl.d, 0.0);
}

TEST_F(StackHandlers, PowerRealAndComplexPaths) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        ValueDescriptor (*base)();
        ValueDescriptor (*ex)();
        int64_t rows, cols;
        bool complex;
        std::vector<double> expected; // empty: checked below
    } cases[] = {
        {[] { return scalar(2); }, [] { return scalar(3); }, 1, 1, false, {8}},
        {[] { return matrix(1, 1, {3}); }, [] { return scalar(2); }, 1, 1, false, {9}},
        {[] { return scalar(-8); }, [] { return scalar(1.0 / 3); }, 1, 1, false, {}},
        {[] { return scalar(0); }, [] { return scalar(0); }, 1, 1, false, {1}},
        {[] { return scalar(missing(4)); }, [] { return scalar(0); }, 1, 1, false, {1}},
        {[] { return scalar(1); }, [] { return scalar(missing(4)); }, 1, 1, false, {1}},
        {[] {
             // A column against a row gives every pair: element (i, j) is base i raised to j, so
             // the second row is 2 to the powers 0 to 3, or 1, 2, 4, 8.
             return matrix(3, 1, {1, 2, 3});
         },
         [] {
             return matrix(1, 4, {0, 1, 2, 3});
         },
         3,
         4,
         false,
         {1, 1, 1, 1, 1, 2, 4, 8, 1, 3, 9, 27}},
        {[] {
             // The complex path has its own rule for zero: 0 + 0i to the power 0 gives 0, where
             // the real path gives 1.
             return matrix(1, 1, {0, 0}, true);
         },
         [] { return scalar(0); },
         1,
         1,
         true,
         {0, 0}},
        {[] {
             // A missing real part in the base passes through with its imaginary part 2 untouched;
             // in the next case a missing exponent replaces the result and sets the imaginary part
             // to 0.
             return matrix(1, 1, {missing(4), 2}, true);
         },
         [] { return scalar(2); },
         1,
         1,
         true,
         {missing(4), 2}},
        {[] {
             return matrix(1, 1, {2, 1}, true);
         },
         [] { return scalar(missing(6)); },
         1,
         1,
         true,
         {missing(6), 0}},
        {[] {
             // The result stays complex even though its imaginary part is exactly 0; no narrowing
             // to a real value takes place.
             return matrix(1, 1, {4, 0}, true);
         },
         [] { return scalar(0.5); },
         1,
         1,
         true,
         {2, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // The operator and its kernel must agree on each case. A call replaces the base with the
        // result, so both operands are built afresh for each handler.
        for (Handler h : {op_dotpower, dotpower_kernel}) {
            top = 0;
            push(cases[i].base());
            int t = push(cases[i].ex());
            ASSERT_EQ(h(nullptr, &ctx, stack.data(), nullptr, t), t - 1);
            const ValueDescriptor& r = at(t - 1);
            // A real 1x1 result is always an inline SCALAR, even from a 1x1 matrix base, and its
            // rows and cols are not checked. A complex one stays a matrix of two words.
            const bool one_real = !cases[i].complex && cases[i].rows * cases[i].cols == 1;
            EXPECT_EQ(r.type, one_real ? tw::SCALAR_WORD
                                       : uint32_t(MAT | (cases[i].complex ? tw::COMPLEX : 0)));
            if (!one_real) {
                EXPECT_EQ(r.rows, cases[i].rows);
                EXPECT_EQ(r.cols, cases[i].cols);
            }
            if (cases[i].expected.empty())
                EXPECT_TRUE(std::isnan(r.inl.d)) << "a negative base, a fraction: NaN";
            else
                expect_words(r, cases[i].expected);
            release(&at(t - 1));
        }
    }
    (void)nan;
    // The principal value of (-8 + 0i) ^ (1/3) is 1 + i sqrt(3).
    top = 0;
    // The zero imaginary part selects the complex path; the plain scalar -8 gave NaN above. The
    // modulus is 8^(1/3) = 2 and the angle pi/3, hence 2 cos(pi/3) = 1 and 2 sin(pi/3) = sqrt(3).
    push(matrix(1, 1, {-8, 0}, true));
    int t = push(scalar(1.0 / 3));
    ASSERT_EQ(op_dotpower(nullptr, &ctx, stack.data(), nullptr, t), t - 1);
    EXPECT_NEAR(words(at(1))[0], 1.0, 1e-15);
    EXPECT_NEAR(words(at(1))[1], std::sqrt(3.0), 1e-15);
}

TEST_F(StackHandlers, PowerArraysAndErrors) {
    // A real array raised to one value keeps its dimensions.
    push(matrix(1, 1, {2, 1, 2, 3, -2}));
    at(1).type = ARRAY;
    at(1).rows = 2;
    // A 1x1 matrix serves as the single exponent just as an inline scalar would.
    int t = push(matrix(1, 1, {2}));
    ASSERT_EQ(op_dotpower(nullptr, &ctx, stack.data(), nullptr, t), 1);
    expect_words(at(1), {2, 1, 4, 9, 4});
    release(&at(1));

    const struct {
        ValueDescriptor (*base)();
        ValueDescriptor (*ex)();
        int result;
    } cases[] = {
        {[] {
             ValueDescriptor v = matrix(1, 1, {1, 2, 1, 2});
             v.type = ARRAY;
             v.rows = 1;
             return v;
         },
         [] {
             return matrix(1, 2, {1, 2});
         },
         -605},
        {[] {
             ValueDescriptor v = matrix(1, 1, {1, 2, 1});
             v.type = ARRAY | tw::COMPLEX;
             v.rows = 1;
             return v;
         },
         [] { return scalar(2); }, -165},
        {[] {
             // The shapes hold six elements each but agree in neither dimension, and no dimension
             // is 1, so nothing can be stretched.
             return matrix(2, 3, {1, 2, 3, 4, 5, 6});
         },
         [] {
             return matrix(3, 2, {1, 2, 3, 4, 5, 6});
         },
         ERROR_ALREADY_POSTED},
        {[] {
             ValueDescriptor v = matrix(1, 1, {1});
             v.type |= tw::TARGET;
             return v;
         },
         [] { return scalar(2); }, -105},
        {[] { return scalar(2); },
         [] {
             // The array is refused as the exponent even with a scalar base, so the order of the
             // operands matters.
             ValueDescriptor v = matrix(1, 1, {1, 2, 1});
             v.type = ARRAY;
             v.rows = 1;
             return v;
         },
         -165},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        top = 0;
        push(cases[i].base());
        t = push(cases[i].ex());
        EXPECT_EQ(op_dotpower(nullptr, &ctx, stack.data(), nullptr, t), cases[i].result);
        // Both slots are released before the next case, because no result has taken the place of
        // the operands and push would overwrite them.
        release(&at(1));
        release(&at(2));
    }

    // A string takes part as its first eight bytes.
    top = 0;
    push(string_value("A"));
    t = push(scalar(1));
    ASSERT_EQ(op_dotpower(nullptr, &ctx, stack.data(), nullptr, t), 1);
    EXPECT_EQ(at(1).type, tw::SCALAR_WORD);
    // On a little-endian machine the byte of 'A' followed by seven zero bytes reads as the integer
    // 65, which as a double is a tiny subnormal number. The power 1 must return it bit for bit, so
    // flushing subnormals to zero would fail here.
    EXPECT_EQ(bits_of(at(1).inl.d), uint64_t('A'));
}
