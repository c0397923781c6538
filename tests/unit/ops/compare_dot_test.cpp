// The dot comparisons .==, .<, .<=, .> and .>=: shape classes, element rules
// at their edges, missing pairs under the three settings, complex operands,
// strings, type routes, result blocks and dataframe operands.
#include "compare_test_util.h"

using namespace opt;
using namespace cmpt;

namespace {

// A reference on ordinary numbers: the relation on real parts, and for .==
// the imaginary parts as well (a real operand's imaginary part being 0).
struct DotOp {
    const char* name;
    Driver driver;
    // Real and imaginary parts come in as separate arguments, so one signature serves real and
    // complex operands; the caller passes 0 for the imaginary part of a real operand.
    double (*ref)(double a, double ai, double b, double bi);
};

// Only .== reads the imaginary arguments; the orderings leave them unnamed, so 1+5i and 1-5i count
// as equal in size for .>= and .<=.
const DotOp dot_ops[] = {
    {".==", op_doteq,
     [](double a, double ai, double b, double bi) { return a == b && ai == bi ? 1.0 : 0.0; }},
    {".<", op_dotlt, [](double a, double, double b, double) { return a < b ? 1.0 : 0.0; }},
    {".<=", op_dotlte, [](double a, double, double b, double) { return a <= b ? 1.0 : 0.0; }},
    {".>", op_dotgt, [](double a, double, double b, double) { return a > b ? 1.0 : 0.0; }},
    {".>=", op_dotgte, [](double a, double, double b, double) { return a >= b ? 1.0 : 0.0; }},
};

// The seven shape classes with their boundaries, and both mismatch numbers.
const ShapeCase shape_cases[] = {
    {1, 1, 1, 1, true, 0},    {1, 1, 3, 4, true, 0},   {1, 1, 1, 1, false, 0},
    {1, 1, 3, 4, false, 0},   {3, 4, 1, 1, false, 0},  {1, 3, 1, 1, false, 0},
    {3, 4, 3, 4, false, 0},   {1, 3, 1, 3, false, 0},  {3, 4, 1, 4, false, 0},
    {3, 4, 3, 1, false, 0},   {1, 4, 3, 4, false, 0},  {3, 1, 3, 4, false, 0},
    {3, 1, 1, 4, false, 0},   {1, 4, 3, 1, false, 0},  {1, 3, 1, 4, false, 520},
    {3, 1, 4, 1, false, 520}, {3, 4, 1, 5, false, 36}, {3, 4, 4, 1, false, 36},
    {3, 4, 4, 3, false, 36},  {2, 3, 3, 2, false, 36},
};

// Small integers, so that every relation both holds and fails somewhere.
double left_value(int64_t k) {
    // Cycles 0, 1, 2 by flat position. Against the right side's 0, 2, 0, 2 the positions 0, 1 and
    // 2 give an equal, a smaller and a greater pair, so a swapped relation shows up early.
    return double(k % 3);
}
double right_value(int64_t k) {
    // Alternates 0 and 2: k = 0 gives 1 % 4 - 1 = 0, and k = 1 gives 3 % 4 - 1 = 2.
    return double((k * 2 + 1) % 4) - 1.0;
}
double imag_value(int64_t k) {
    // Even positions get 1 and odd ones 0. When only one side is complex, .== therefore fails at
    // that side's even positions even where the real parts agree, and can still hold at the odd
    // ones.
    return k % 2 ? 0.0 : 1.0;
}

// Builds the words in storage order: the whole real block first, then the whole imaginary block.
// The test below recomputes the same values from a flat position, so the value functions must stay
// pure functions of k.
ValueDescriptor operand(int64_t rows, int64_t cols, bool complex, bool left) {
    const int64_t n = rows * cols;
    std::vector<double> w;
    for (int64_t k = 0; k < n; ++k) w.push_back(left ? left_value(k) : right_value(k));
    if (complex)
        for (int64_t k = 0; k < n; ++k) w.push_back(imag_value(k));
    return matrix(rows, cols, w, complex);
}

} // namespace

TEST_F(CompareTest, DotShapeClassesGiveRealResultsOfTheBroadcastShape) {
    expect_error_text(36, "Matrix dimensions are incompatible");
    expect_error_text(520, "Arguments have incompatible dimensions");
    for (const DotOp& op : dot_ops) {
        for (const ShapeCase& c : shape_cases) {
            // Bit 0 of mode makes the left operand complex and bit 1 the right, so 0 to 3 cover
            // real with real up to complex with complex.
            for (int mode = 0; mode < 4; ++mode) {
                const bool lcx = (mode & 1) != 0, rcx = (mode & 2) != 0;
                // An inline scalar is built from one double and has no imaginary part here, so a
                // complex left would only mismatch the reference.
                if (lcx && c.left_scalar) continue;
                SCOPED_TRACE(std::string(op.name) + " " + shape_text(c.lr, c.lc, c.rr, c.rc) +
                             (c.left_scalar ? " (scalar)" : "") + " complex " +
                             std::to_string(mode));
                ValueDescriptor l =
                    c.left_scalar ? scalar(left_value(0)) : operand(c.lr, c.lc, lcx, true);
                ValueDescriptor r = operand(c.rr, c.rc, rcx, false);
                // Copies of the words are taken before the call, because a successful driver
                // overwrites the left slot and consumes the right one.
                const std::vector<double> l_before = words(l), r_before = words(r);

                const int status = op.driver(&ws, &l, &r);
                ASSERT_EQ(status, c.status);
                // A refused pair must leave both operands with their words intact and still owned
                // by the caller, which is why both are released here but only the left after a
                // success.
                if (status) {
                    expect_words(l, l_before);
                    expect_words(r, r_before);
                    release(&l);
                    release(&r);
                    continue;
                }
                // For the accepted shapes a differing order is 1 on one side, so the larger order
                // is the result's: 3x1 with 1x4 gives 3x4.
                const int64_t rows = std::max(c.lr, c.rr), cols = std::max(c.lc, c.rc);
                EXPECT_EQ(type_code(&l), uint32_t(MAT));
                // The result must be real even when both operands were complex, since it holds
                // only 0 and 1.
                EXPECT_FALSE(value_is_complex(&l));
                EXPECT_TRUE(value_owns_data(&l));
                EXPECT_EQ(l.rows, rows);
                EXPECT_EQ(l.cols, cols);
                std::vector<double> expected;
                for (int64_t i = 0; i < rows; ++i)
                    for (int64_t j = 0; j < cols; ++j) {
                        // Maps a result cell back to the element each operand supplies. For 3x1
                        // with 1x4, cell (2, 3) uses left position 2 and right position 3: both
                        // values are 2, so .== expects 1 for real operands, but 0 once the left is
                        // complex, because imag_value(2) is 1.
                        const int64_t lk = broadcast_flat(c.lr, c.lc, i, j);
                        const int64_t rk = broadcast_flat(c.rr, c.rc, i, j);
                        expected.push_back(op.ref(left_value(lk), lcx ? imag_value(lk) : 0.0,
                                                  right_value(rk), rcx ? imag_value(rk) : 0.0));
                    }
                expect_words(l, expected);
                release(&l);
            }
        }
    }
}

TEST_F(CompareTest, DotElementRulesAndMissingPairs) {
    // Each pair runs as two SCALARs (the inline path) and as two 1 x 1
    // matrices (the kernels); expected results per missing-pair mode 0, 1, 2.
    const struct {
        Driver driver;
        const char* name;
        double a, b;
        // Indexed by the mode given to set_mode. Modes 0 and 2 share missing_equal_result = 0 and
        // differ only in missing_unequal_value, so the first and third columns agree throughout
        // this table. Rows with equal entries in all columns pin pairs that the setting must not
        // touch, such as a missing value against a number.
        double expected[3];
    } cases[] = {
        {op_doteq, "0 .== -0", 0.0, -0.0, {1, 1, 1}},
        {op_doteq, "inf .== inf", inf, inf, {1, 1, 1}},
        {op_doteq, "inf .== -inf", inf, -inf, {0, 0, 0}},
        {op_doteq, "codes differ", m1, m2, {0, 1, 0}},
        {op_doteq, "arithmetic NaN with missing", qnan, m1, {0, 1, 0}},
        {op_doteq, "missing with number", m1, 5, {0, 0, 0}},
        {op_doteq, "0x7FF0 NaN with itself", snan0, snan0, {1, 1, 1}},
        {op_doteq, "0x7FF0 NaN with another", snan0, from_bits(0x7FF0000000000002ull), {0, 0, 0}},
        {op_dotlte, "2 .<= 2", 2, 2, {1, 1, 1}},
        {op_dotlte, "-0 .<= 0", -0.0, 0.0, {1, 1, 1}},
        {op_dotlte, "inf .<= inf", inf, inf, {1, 1, 1}},
        {op_dotlte, "missing pair", m1, m2, {0, 1, 0}},
        {op_dotlte, "negative NaN with missing", nqnan, m1, {0, 1, 0}},
        {op_dotlte, "missing with number", m1, 5, {0, 0, 0}},
        {op_dotlte, "number with missing", 5, m1, {0, 0, 0}},
        {op_dotlte, "signalling pair is not missing", snan4, snan4, {0, 0, 0}},
        {op_dotlt, "2 .< 2", 2, 2, {0, 0, 0}},
        {op_dotlt, "-0 .< 0", -0.0, 0.0, {0, 0, 0}},
        {op_dotlt, "-inf .< inf", -inf, inf, {1, 1, 1}},
        {op_dotlt, "missing pair", m1, m2, {0, 0, 0}},
        {op_dotgte, "2 .>= 2", 2, 2, {1, 1, 1}},
        {op_dotgte, "-0 .>= 0", -0.0, 0.0, {1, 1, 1}},
        {op_dotgte, "missing pair", m1, m2, {0, 1, 0}},
        {op_dotgte, "signalling pair is missing", snan4, snan4, {0, 1, 0}},
        {op_dotgte, "0x7FF0 pair", snan0, snan0, {0, 0, 0}},
        {op_dotgte, "missing with number", m1, -inf, {0, 0, 0}},
        {op_dotgt, "3 .> 2", 3, 2, {1, 1, 1}},
        {op_dotgt, "inf .> inf", inf, inf, {0, 0, 0}},
        {op_dotgt, "missing pair", m1, m2, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            // The mode is set on the shared workspace before both runs, so the inline path and the
            // kernel path are held to the same setting and the same expected value.
            set_mode(mode);
            ValueDescriptor l = scalar(c.a), r = scalar(c.b);
            ASSERT_EQ(c.driver(&ws, &l, &r), 0);
            // The whole type word is compared, not just the type code, so a stray flag left on the
            // scalar fails the test.
            EXPECT_EQ(l.type, tw::SCALAR_WORD);
            // Comparing bits tells 0.0 from -0.0, which a comparison of doubles would accept as
            // equal.
            EXPECT_EQ(bits_of(l.inl.d), bits_of(c.expected[mode]));

            // The slot can be reused without a release because the previous result was an inline
            // scalar with no block. Unlike that one, the matrix result below has to be released.
            l = matrix(1, 1, {c.a});
            r = matrix(1, 1, {c.b});
            ASSERT_EQ(c.driver(&ws, &l, &r), 0);
            expect_words(l, {c.expected[mode]});
            release(&l);
        }
    }
}

TEST_F(CompareTest, DotComplexOperands) {
    // 1 x 1 operands as {real, imaginary}; a real one has no imaginary part.
    const struct {
        Driver driver;
        const char* name;
        Side a, b;
        // Real parts decide first. With both real parts missing the answer follows the mode,
        // whatever the imaginary parts are (3 against 4 still gives 1 in mode 1). With equal real
        // parts, a pair of missing imaginary parts matches in every mode, while a missing one
        // against a real operand's 0 does not.
        double expected[3];
    } cases[] = {
        {op_doteq, "1+2i .== 1", {1, 2, true}, {1, 0, false}, {0, 0, 0}},
        {op_doteq, "1 .== 1+0i", {1, 0, false}, {1, 0, true}, {1, 1, 1}},
        {op_doteq, "1+NaN i .== 1", {1, qnan, true}, {1, 0, false}, {0, 0, 0}},
        {op_doteq, "1+NaN i .== 1+NaN i", {1, m1, true}, {1, m2, true}, {1, 1, 1}},
        {op_doteq, "missing real parts", {m1, 3, true}, {m2, 4, true}, {0, 1, 0}},
        {op_doteq, "1+0i .== 1-0i", {1, 0.0, true}, {1, -0.0, true}, {1, 1, 1}},
        {op_doteq, "1+2i .== 1+3i", {1, 2, true}, {1, 3, true}, {0, 0, 0}},
        {op_dotgte, "1+5i .>= 1-5i", {1, 5, true}, {1, -5, true}, {1, 1, 1}},
        {op_dotlt, "1+5i .< 2", {1, 5, true}, {2, 0, false}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            set_mode(mode);
            ValueDescriptor l = cell(c.a), r = cell(c.b);
            ASSERT_EQ(c.driver(&ws, &l, &r), 0);
            // Checked for the orderings too: ignoring the imaginary parts must not leave the
            // complex flag on the result.
            EXPECT_FALSE(value_is_complex(&l));
            expect_words(l, {c.expected[mode]});
            release(&l);
        }
    }
    // A complex 2 x 2 against a complex 2 x 2: a real result in a block of its own.
    ValueDescriptor l = matrix(2, 2, {1, 2, 3, 4, 0, 1, 0, 1}, true);
    // Position 1 differs only in the imaginary part (1 against 0) and position 3 only in the real
    // part (4 against 5), so each alone must turn its result to 0, giving 1, 0, 1, 0.
    ValueDescriptor r = matrix(2, 2, {1, 2, 3, 5, 0, 0, 0, 1}, true);
    // Both addresses are saved before the call, since the left slot is overwritten and the right
    // is consumed. The operands hold 8 words each and the result 4, so neither block is expected
    // to be reused.
    const void* ld = l.data;
    const void* rd = r.data;
    ASSERT_EQ(op_doteq(&ws, &l, &r), 0);
    EXPECT_NE(l.data, ld);
    EXPECT_NE(l.data, rd);
    EXPECT_EQ(l.count, 4u);
    expect_words(l, {1, 0, 1, 0});
    release(&l);
}

TEST_F(CompareTest, DotStringsAndTypeRoutes) {
    // A short string takes part as a single element: the result is one matrix word, not one per
    // character.
    ValueDescriptor l = string_value("abc"), r = string_value("abc");
    ASSERT_EQ(op_doteq(&ws, &l, &r), 0);
    EXPECT_EQ(type_code(&l), uint32_t(MAT));
    expect_words(l, {1.0});
    release(&l);
    // Eight characters is the longest length compared here; the 9-character cases below are
    // refused with 71. The two strings differ only in the last character, so a comparison that
    // dropped it would wrongly give 1.
    l = string_value("abcdefgh");
    r = string_value("abcdefgi");
    ASSERT_EQ(op_doteq(&ws, &l, &r), 0);
    expect_words(l, {0.0});
    release(&l);

    const struct {
        const char* name;
        Driver driver;
        // Plain function pointers are enough because these lambdas capture nothing. Each case
        // builds fresh operands, as a driver may change or consume the ones it is given.
        ValueDescriptor (*left)();
        ValueDescriptor (*right)();
        int status;
    } cases[] = {
        {"9 characters on the left", op_doteq, [] { return string_value("abcdefghi"); },
         [] { return scalar(1); }, 71},
        {"9 characters on the right", op_doteq,
         [] {
             return matrix(1, 2, {1, 2});
         },
         [] { return string_value("abcdefghi"); }, 71},
        {"string in an ordering", op_dotlt, [] { return string_value("a"); },
         [] { return scalar(1); }, 71},
        {"string right in an ordering", op_dotgte, [] { return scalar(1); },
         [] { return string_value("a"); }, 71},
        {"string array", op_dotlte,
         [] {
             ValueDescriptor v{};
             const char* t[] = {"a", "b"};
             value_set_string_array(&v, 1, 2, t);
             return v;
         },
         [] { return scalar(1); }, 71},
        {"assignment target", op_dotgt,
         [] {
             ValueDescriptor v = matrix(1, 1, {1});
             // The right operand is a string, which alone would give 71 in an ordering. Expecting
             // 105 fixes the order of the checks: the target flag on a matrix left is looked at
             // before the right's type.
             v.type |= tw::TARGET;
             return v;
         },
         [] { return string_value("a"); }, 105},
        {"N-dimensional left with a string", op_dotlte, nd_operand,
         [] { return string_value("a"); }, 71},
        {"N-dimensional right of another length", op_doteq,
         [] {
             return matrix(1, 3, {1, 1, 1});
         },
         nd_operand, 520},
        {"uninitialised sparse", op_dotgt, [] { return scalar(1); },
         [] {
             ValueDescriptor v = matrix(1, 1, {0});
             // Swaps only the type code and adds the empty flag; the remaining flags of the matrix
             // stay as they were.
             v.type = (v.type & ~tw::TYPE_MASK) | SPARSEMAT | tw::EMPTY;
             return v;
         },
         152},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        l = c.left();
        r = c.right();
        EXPECT_EQ(c.driver(&ws, &l, &r), c.status);
        // Every case in the table expects a refusal, so both operands still belong to the test and
        // are released.
        release(&l);
        release(&r);
    }
    // A SCALAR left flagged as a target is compared as usual.
    l = scalar(1);
    // The target flag is refused on the matrix in the table above, but must not stop an inline
    // scalar: 1 is compared with 1 and 2, and both satisfy .<=.
    l.type |= tw::TARGET;
    r = matrix(1, 2, {1, 2});
    ASSERT_EQ(op_dotlte(&ws, &l, &r), 0);
    expect_words(l, {1, 1});
    release(&l);
}

TEST_F(CompareTest, DotResultBlocksAndOwnership) {
    // Equal shapes write into the left's block; one element against a matrix
    // into the matrix's.
    ValueDescriptor l = matrix(2, 2, {1, 2, 3, 4}), r = matrix(2, 2, {4, 3, 2, 1});
    // The address is kept so that reuse can be told from a fresh block holding the same words.
    const void* ld = l.data;
    ASSERT_EQ(op_dotlt(&ws, &l, &r), 0);
    EXPECT_EQ(l.data, ld);
    expect_words(l, {1, 1, 0, 0});
    release(&l);

    l = matrix(1, 1, {2});
    r = matrix(1, 1, {3});
    // Two 1x1 matrices also have equal shapes, yet the one-element rule wins and the result lands
    // in the right's block. The test fails if the order of those two shape checks is changed.
    const void* rd = r.data;
    ASSERT_EQ(op_dotgte(&ws, &l, &r), 0);
    EXPECT_EQ(l.data, rd);
    expect_words(l, {0});
    release(&l);

    // A borrowed left is never written: the result is a new owned block.
    double borrowed[3] = {1, 2, 3};
    // The descriptor is filled by hand over a stack array and flagged as borrowed, so nothing may
    // free or overwrite its data.
    l = ValueDescriptor{};
    l.type = MAT | tw::BORROWED;
    l.data = borrowed;
    l.count = 3;
    l.rows = 1;
    l.cols = 3;
    r = scalar(2);
    ASSERT_EQ(op_dotgt(&ws, &l, &r), 0);
    EXPECT_NE(l.data, static_cast<void*>(borrowed));
    EXPECT_TRUE(value_owns_data(&l));
    expect_words(l, {0, 0, 1});
    // The first result is 0, so a result written through the borrowed pointer would turn this 1
    // into 0.
    EXPECT_EQ(borrowed[0], 1);
    release(&l);

    // The empty matrix is one missing element, and a left one keeps its flag.
    ASSERT_EQ(value_set_empty(&l), 0);
    ASSERT_EQ(value_set_empty(&r), 0);
    // Both sides are one missing element and the fixture starts in mode 1, where a missing pair
    // satisfies .>=, hence the single 1.
    ASSERT_EQ(op_dotgte(&ws, &l, &r), 0);
    EXPECT_TRUE(l.type & tw::EMPTY);
    expect_words(l, {1});
    release(&l);
    ASSERT_EQ(value_set_empty(&l), 0);
    r = matrix(1, 2, {1, 2});
    ASSERT_EQ(op_dotlte(&ws, &l, &r), 0);
    // Here the empty left's missing element is spread over two numbers; missing against a number
    // fails in any mode.
    expect_words(l, {0, 0});
    release(&l);
}

TEST_F(CompareTest, DotDataframeOperandsGivePlainMatrices) {
    for (Driver d : {op_doteq, op_dotgt}) {
        ValueDescriptor l = dataframe(2, 2, 1.0), r = scalar(1);
        // The key has to be read before the call, as the result replaces the descriptor that
        // carries it. Afterwards the lookup must find nothing, or the column records would outlive
        // their dataframe.
        const uint32_t key = value_metainfo_key(&l);
        ASSERT_EQ(d(&ws, &l, &r), 0);
        EXPECT_FALSE(value_is_dataframe(&l));
        EXPECT_EQ(metainfo_lookup(&ws, key), nullptr);
        release(&l);

        // A right dataframe loses its column records as well.
        l = matrix(2, 2, {1, 1, 1, 1});
        // One row against two, so the right is broadcast and its block is too small for the
        // result; its records must go in this shape class too.
        r = dataframe(1, 2, 1.0);
        const uint32_t rkey = value_metainfo_key(&r);
        ASSERT_EQ(d(&ws, &l, &r), 0);
        EXPECT_FALSE(value_is_dataframe(&l));
        EXPECT_EQ(metainfo_lookup(&ws, rkey), nullptr);
        release(&l);
    }
}
