// The logical operators: the element-wise truth families over every shape
// class, their type routes, the element-wise inequality with its missing-pair
// setting, strings and sparse routes, and the scalar stack handlers with
// their errors and ownership.
#include "compare_test_util.h"
#include "errors.h"
#include "sparse_value.h"

using namespace opt;
using namespace cmpt;

namespace {

// One family under test: its driver and the two-valued rule it must follow. The tests turn the
// operands into truths themselves with x != 0.0 and pass those to the rule, so the expected result
// does not depend on the driver's own reading of NaN or negative zero.
struct TruthOp {
    const char* name;
    Driver driver;
    bool (*table)(bool, bool);
};

// The order is part of the contract: the scalar test reads its expected results from columns 2 to
// 5 by index into this array, so and, or, xor, eqv must stay in step with those columns.
const TruthOp truth_ops[] = {
    {".and", op_dotand, [](bool a, bool b) { return a && b; }},
    {".or", op_dotor, [](bool a, bool b) { return a || b; }},
    {".xor", op_dotxor, [](bool a, bool b) { return a != b; }},
    {".eqv", op_doteqv, [](bool a, bool b) { return a == b; }},
};

// The shape classes with their boundaries and both mismatch numbers.
const ShapeCase shape_cases[] = {
    {1, 1, 1, 1, true, 0},   {1, 1, 3, 4, true, 0},    {1, 1, 1, 1, false, 0},
    {1, 1, 3, 4, false, 0},  {3, 4, 1, 1, false, 0},   {3, 4, 3, 4, false, 0},
    {1, 3, 1, 3, false, 0},  {3, 4, 1, 4, false, 0},   {3, 4, 3, 1, false, 0},
    {1, 4, 3, 4, false, 0},  {3, 1, 3, 4, false, 0},   {3, 1, 1, 4, false, 0},
    {1, 4, 3, 1, false, 0},  {1, 3, 1, 4, false, 520}, {3, 1, 4, 1, false, 520},
    {2, 3, 3, 1, false, 36}, {2, 3, 3, 2, false, 36},  {1, 2, 2, 3, false, 36},
};

// Elements at the edges of truth: both zeros false; NaN, missing values and
// the infinities true.
const double truth_values[] = {0.0, -0.0, 1.0, qnan, m1, inf, -inf, 0.0, 2.5, -0.0, nqnan};
// Eleven values. The right operand walks them in steps of three, which reaches each of them
// because 3 does not divide 11; a length divisible by 3 would leave the right with a third of the
// list.
constexpr size_t n_truth_values = sizeof truth_values / sizeof truth_values[0];

// The value at flat index k, wrapping at the end of the list. The two sides walk differently so
// that the pairs vary: k = 0 to 3 gives the left 0.0, -0.0, 1.0, NaN and the right -0.0, m1, 0.0,
// NaN, which are the four truth combinations in the first four elements.
double element(int64_t k, bool left) {
    return truth_values[size_t(left ? k : k * 3 + 1) % n_truth_values];
}

// Builds the words as a block of real parts followed, for a complex operand, by a block of
// imaginary parts of the same length, so a complex 3 x 4 operand has 24 words.
ValueDescriptor operand(int64_t rows, int64_t cols, bool complex, bool left) {
    std::vector<double> w;
    for (int64_t k = 0; k < rows * cols; ++k) w.push_back(element(k, left));
    // Imaginary parts that would flip every truth if they were read.
    if (complex)
        for (int64_t k = 0; k < rows * cols; ++k) w.push_back(element(k, left) == 0.0 ? 1.0 : 0.0);
    return matrix(rows, cols, w, complex);
}

// A dense 1 x 1 block relabelled as sparse. Its data is no sparseMatrix, so it suits only the
// routes that settle the outcome from the type word; a test whose driver goes on to the sparse
// form needs sparse_three.
ValueDescriptor sparse_operand(bool empty) {
    ValueDescriptor v = matrix(1, 1, {0});
    // The old type code is cleared before the new one is set, since or-ing alone would mix the two
    // codes; the flags outside the mask stay as matrix left them.
    v.type = (v.type & ~tw::TYPE_MASK) | SPARSEMAT | (empty ? tw::EMPTY : 0);
    return v;
}

// An owned 1 x 1 sparse matrix holding 3.
ValueDescriptor sparse_three() {
    sparseMatrix* A = sp_begin_real(1, 1);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns one.
    EXPECT_EQ(sp_insert_entry_real(A, 0, 0, 3.0), 0);
    EXPECT_EQ(sp_end_construction(A), 0);
    ValueDescriptor v{};
    v.type = SPARSEMAT;
    v.data = A;
    // The count is the size of the matrix header in 8-byte words, not the number of elements or of
    // stored entries.
    v.count = sizeof(sparseMatrix) / 8;
    v.rows = v.cols = 1;
    return v;
}

// Releases an operand slot of any kind the tests make.
void release_slot(ValueDescriptor* v) {
    // The EMPTY test separates the real sparse matrices from the relabelled dense blocks of
    // sparse_operand(true), which must go to the ordinary release. A left slot that has become a
    // dense result also goes there, as its type code is no longer SPARSEMAT.
    if (type_code(v) == SPARSEMAT && !(v->type & tw::EMPTY) && v->data != nullptr &&
        value_owns_data(v)) {
        sparse_value_free(v);
        // The descriptor still points at the freed matrix, so it gives up ownership here; a second
        // release of the same slot then frees nothing.
        v->type |= tw::NOT_OWNED;
        return;
    }
    release(v);
}

// Takes no arguments so that it can stand directly in the function-pointer columns of the case
// tables, as nd_operand does.
ValueDescriptor string_array() {
    ValueDescriptor v{};
    const char* t[] = {"a", "b"};
    value_set_string_array(&v, 1, 2, t);
    return v;
}

} // namespace

TEST_F(CompareTest, TruthFamiliesOverEveryShapeClass) {
    for (const TruthOp& op : truth_ops) {
        for (const ShapeCase& c : shape_cases) {
            for (int mode = 0; mode < 4; ++mode) {
                // Bit 0 of mode makes the left complex and bit 1 the right, so mode 2 is a real
                // left with a complex right.
                const bool lcx = (mode & 1) != 0, rcx = (mode & 2) != 0;
                // A scalar left is built without an imaginary part, so modes 1 and 3 would only
                // repeat modes 0 and 2.
                if (lcx && c.left_scalar) continue;
                SCOPED_TRACE(std::string(op.name) + " " + shape_text(c.lr, c.lc, c.rr, c.rc) +
                             (c.left_scalar ? " (scalar)" : "") + " complex " +
                             std::to_string(mode));
                // A scalar left holds element 0, which is 0.0, so the left is false throughout
                // these rows.
                ValueDescriptor l =
                    c.left_scalar ? scalar(element(0, true)) : operand(c.lr, c.lc, lcx, true);
                ValueDescriptor r = operand(c.rr, c.rc, rcx, false);
                // Copied before the call because a successful driver puts its result in l; after a
                // failure both operands must still hold these words.
                const std::vector<double> l_before = words(l), r_before = words(r);

                ASSERT_EQ(op.driver(&ws, &l, &r), c.status);
                // A failed call leaves both operands with the caller, so both are released here.
                // After a success only l is, since the driver has consumed the right operand.
                if (c.status) {
                    expect_words(l, l_before);
                    expect_words(r, r_before);
                    release(&l);
                    release(&r);
                    continue;
                }
                // The larger extent in each dimension is the result's shape, because in the rows
                // with status 0 the extents are equal or one of them is 1: 3 x 1 with 1 x 4 gives
                // 3 x 4.
                const int64_t rows = std::max(c.lr, c.rr), cols = std::max(c.lc, c.rc);
                EXPECT_EQ(type_code(&l), uint32_t(MAT));
                EXPECT_FALSE(value_is_complex(&l)) << "the result is real";
                EXPECT_TRUE(value_owns_data(&l));
                ASSERT_EQ(l.rows, rows);
                ASSERT_EQ(l.cols, cols);
                ASSERT_EQ(l.count, uint64_t(rows * cols));
                std::vector<double> want;
                for (int64_t i = 0; i < rows; ++i)
                    for (int64_t j = 0; j < cols; ++j) {
                        // Each result cell is traced back to the operand element that was
                        // broadcast into it, which keeps the expected values independent of the
                        // shape kernel the driver picks.
                        const double a = c.left_scalar
                                             ? element(0, true)
                                             : element(broadcast_flat(c.lr, c.lc, i, j), true);
                        const double b = element(broadcast_flat(c.rr, c.rc, i, j), false);
                        // NaN compares unequal to zero and so counts as true, while -0.0 compares
                        // equal and counts as false. The imaginary parts take no part in the
                        // expected value.
                        want.push_back(op.table(a != 0.0, b != 0.0) ? 1.0 : 0.0);
                    }
                expect_words(l, want);
                release(&l);
            }
        }
    }
}

TEST_F(CompareTest, TruthFamiliesOnScalarsGiveScalars) {
    // {left, right, and, or, xor, eqv}
    const double cases[][6] = {
        {0.0, -0.0, 0, 0, 0, 1}, {0.0, qnan, 0, 1, 1, 0}, {m1, 5, 1, 1, 0, 1},
        {-0.0, 1, 0, 1, 1, 0},   {inf, m2, 1, 1, 0, 1},   {qnan, qnan, 1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::string(truth_ops[k].name) + " " + std::to_string(c[0]) + " " +
                         std::to_string(c[1]));
            ValueDescriptor l = scalar(c[0]), r = scalar(c[1]);
            ASSERT_EQ(truth_ops[k].driver(&ws, &l, &r), 0);
            // The whole type word is compared, so a leftover flag fails too. The result sits
            // inside the descriptor, which is why this test releases nothing.
            EXPECT_EQ(l.type, tw::SCALAR_WORD);
            // Comparing bits tells 0.0 from -0.0, which == would accept as equal.
            EXPECT_EQ(bits_of(l.inl.d), bits_of(c[2 + k]));
        }
    }
}

TEST_F(CompareTest, TruthFamiliesTypeRoutes) {
    const struct {
        const char* name;
        ValueDescriptor (*left)();
        ValueDescriptor (*right)();
        int status;
    } cases[] = {
        {"string left", [] { return string_value("a"); }, [] { return scalar(1); }, 71},
        {"string right",
         [] {
             return matrix(1, 2, {1, 0});
         },
         [] { return string_value("a"); }, 71},
        {"string array", [] { return scalar(1); }, string_array, 71},
        {"sparse right", [] { return scalar(1); }, [] { return sparse_operand(false); }, 71},
        {"sparse left", [] { return sparse_operand(false); }, [] { return matrix(1, 1, {1}); }, 71},
        // No sparse form exists, so an uninitialised one is a type mismatch
        // like any other.
        {"empty sparse", [] { return sparse_operand(true); }, [] { return scalar(1); }, 71},
        {"target left",
         [] {
             ValueDescriptor v = matrix(1, 2, {1, 0});
             // The sparse right would give 71 by itself; the expected 105 shows that the target
             // flag on a matrix left is checked before the operand types.
             v.type |= tw::TARGET;
             return v;
         },
         [] { return sparse_operand(false); }, 105},
        {"N-dimensional left", nd_operand, [] { return sparse_operand(false); }, 71},
        {"N-dimensional right of another length",
         [] {
             // Three elements against an N-dimensional operand of another length give 520, the
             // number that two rows of unequal length give in the shape cases.
             return matrix(1, 3, {1, 0, 1});
         },
         nd_operand, 520},
    };
    for (const TruthOp& op : truth_ops) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(op.name) + " " + c.name);
            // Built afresh for each family, because the operands are released at the end of each
            // pass.
            ValueDescriptor l = c.left(), r = c.right();
            const std::vector<double> before = words(l);
            EXPECT_EQ(op.driver(&ws, &l, &r), c.status);
            expect_words(l, before);
            release(&l);
            release(&r);
        }
    }
    // A SCALAR left flagged as a target is combined as usual.
    ValueDescriptor l = scalar(1), r = matrix(1, 2, {0, 3});
    // The same flag that makes a matrix left fail with 105 is accepted on a scalar: 1 and {0, 3}
    // gives {0, 1}, and l becomes a matrix that has to be released.
    l.type |= tw::TARGET;
    ASSERT_EQ(op_dotand(&ws, &l, &r), 0);
    expect_words(l, {0, 1});
    release(&l);
}

TEST_F(CompareTest, TruthFamiliesDropDataframeMetadata) {
    for (const TruthOp& op : truth_ops) {
        SCOPED_TRACE(op.name);
        ValueDescriptor l = dataframe(2, 2, 1.0), r = dataframe(1, 2, 0.0);
        // The keys are read before the call, since afterwards l describes the plain result and r
        // has been consumed. Without them the lookups below could not show that both records left
        // the workspace.
        const uint32_t lkey = value_metainfo_key(&l), rkey = value_metainfo_key(&r);
        ASSERT_EQ(op.driver(&ws, &l, &r), 0);
        EXPECT_FALSE(value_is_dataframe(&l));
        EXPECT_EQ(metainfo_lookup(&ws, lkey), nullptr);
        EXPECT_EQ(metainfo_lookup(&ws, rkey), nullptr);
        release(&l);
    }
}

// The rows with NaNs show which pairs the setting touches: two missing values, as m1 and m2,
// follow the mode; one missing value against a number is unequal in both modes; snan0 equals
// itself in both, so it is not treated as missing, whereas snan4 against m1 is.
TEST_F(CompareTest, DotNeElementRule) {
    // {left, right, result with missing pairs unequal (mode 0), by default}
    const double cases[][4] = {
        {3, 3, 0, 0},      {3, 4, 1, 1},        {0.0, -0.0, 0, 0},    {inf, inf, 0, 0},
        {inf, -inf, 1, 1}, {m1, m2, 1, 0},      {m1, m1, 1, 0},       {m1, 5, 1, 1},
        {qnan, m1, 1, 0},  {nqnan, qnan, 1, 0}, {snan0, snan0, 0, 0}, {snan0, 1, 1, 1},
        {snan4, m1, 1, 0},
    };
    for (int mode : {0, 1}) {
        set_mode(mode);
        for (const auto& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ": " + std::to_string(c[0]) + " " +
                         std::to_string(c[1]));
            const double want = mode == 0 ? c[2] : c[3];
            ValueDescriptor l = scalar(c[0]), r = scalar(c[1]);
            ASSERT_EQ(op_dotne(&ws, &l, &r), 0);
            EXPECT_EQ(l.type, tw::SCALAR_WORD);
            EXPECT_EQ(bits_of(l.inl.d), bits_of(want));
            // The same pair inside matrices, through a shape kernel.
            l = matrix(1, 2, {c[0], 1});
            // The second pair is 1 against 1 and must give 0 in both modes, which shows that the
            // outcome of the first pair does not spill over to its neighbour. The scalars
            // overwritten here own no block.
            r = matrix(1, 2, {c[1], 1});
            ASSERT_EQ(op_dotne(&ws, &l, &r), 0);
            expect_words(l, {want, 0});
            release(&l);
        }
    }
}

// A real operand facing a complex one counts as having imaginary part zero: 1+0i equals the real
// 1, and the real 2 differs from 2+3i.
TEST_F(CompareTest, DotNeComplexElements) {
    // {left re, im, complex; right re, im, complex; result by default}
    const struct {
        Side l, r;
        double want;
    } cases[] = {
        {{1, 2, true}, {1, 0, false}, 1},     {{1, 0, true}, {1, 0, false}, 0},
        {{1, 2, true}, {1, 2, true}, 0},      {{1, 2, true}, {1, -2, true}, 1},
        {{m1, 1, true}, {m2, 5, true}, 0},    {{1, qnan, true}, {1, m1, true}, 0},
        {{1, -0.0, true}, {1, 0.0, true}, 0}, {{1, m1, true}, {1, 0, false}, 1},
        {{2, 0, false}, {2, 3, true}, 1},     {{m1, 0, false}, {m1, 3, true}, 0},
    };
    for (int mode : {0, 1}) {
        set_mode(mode);
        for (const auto& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ": " + std::to_string(c.l.re) + "+" +
                         std::to_string(c.l.im) + "i vs " + std::to_string(c.r.re) + "+" +
                         std::to_string(c.r.im) + "i");
            // A pair of missing real parts gives the setting whatever the
            // imaginary parts are.
            const bool both_missing = std::isnan(c.l.re) && std::isnan(c.r.re);
            // Only missing real parts bring in the setting. With m1 against m1+3i the result is 1
            // in mode 0 and 0 in mode 1, though the imaginary parts differ; with 1 and a missing
            // imaginary part on both sides it is 0 in both modes.
            const double want = both_missing ? (mode == 0 ? 1.0 : 0.0) : c.want;
            ValueDescriptor l = cell(c.l), r = cell(c.r);
            ASSERT_EQ(op_dotne(&ws, &l, &r), 0);
            EXPECT_FALSE(value_is_complex(&l));
            expect_words(l, {want});
            release(&l);
        }
    }
}

TEST_F(CompareTest, DotNeStringsSparseAndTypeRoutes) {
    // Eight characters fill the eight bytes of one element, so the two strings compare as single
    // values and give a 1 x 1 matrix. Nine characters no longer fit and give 71 in the cases
    // below.
    ValueDescriptor l = string_value("abcdefgh"), r = string_value("abcdefgh");
    ASSERT_EQ(op_dotne(&ws, &l, &r), 0);
    EXPECT_EQ(type_code(&l), uint32_t(MAT));
    expect_words(l, {0});
    release(&l);
    // Elements that hold characters compare with a string like numbers: "ab" equals the string and
    // gives 0, "ac" gives 1.
    l = matrix(1, 2, {chars("ab"), chars("ac")});
    r = string_value("ab");
    ASSERT_EQ(op_dotne(&ws, &l, &r), 0);
    expect_words(l, {0, 1});
    release(&l);

    // The order of the operands matters for strings: a sparse left with a string right is refused
    // with 71, while a string left with a sparse right succeeds. The rows with status 0 check the
    // status alone, not the values.
    const struct {
        const char* name;
        ValueDescriptor (*left)();
        ValueDescriptor (*right)();
        int status;
    } cases[] = {
        {"9 characters", [] { return string_value("abcdefghi"); }, [] { return scalar(1); }, 71},
        {"9 characters right", [] { return scalar(1); }, [] { return string_value("abcdefghi"); },
         71},
        {"string array",
         [] {
             return matrix(1, 2, {1, 2});
         },
         string_array, 71},
        {"target left",
         [] {
             ValueDescriptor v = matrix(1, 2, {1, 2});
             v.type |= tw::TARGET;
             return v;
         },
         [] { return scalar(1); }, 105},
        {"N-dimensional of another length",
         [] {
             return matrix(1, 3, {1, 2, 3});
         },
         nd_operand, 520},
        {"empty sparse left", [] { return sparse_operand(true); }, sparse_three, 152},
        {"empty sparse right", [] { return scalar(1); }, [] { return sparse_operand(true); }, 152},
        {"sparse with a string", sparse_three, [] { return string_value("a"); }, 71},
        {"sparse with sparse", sparse_three, sparse_three, 0},
        {"sparse with dense", sparse_three,
         [] {
             return matrix(1, 2, {1, 2});
         },
         0},
        {"string with sparse", [] { return string_value("a"); }, sparse_three, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        l = c.left();
        r = c.right();
        const int status = op_dotne(&ws, &l, &r);
        EXPECT_EQ(status, c.status);
        // The left slot is released in both outcomes: it holds the untouched operand after an
        // error and the result after a success, either of which may be sparse or dense.
        release_slot(&l);
        if (status != 0) release_slot(&r); // on success the right is consumed
    }

    // A SCALAR facing a sparse operand becomes its owned 1 x 1 matrix before
    // the sparse form is called.
    l = scalar(4);
    r = sparse_three();
    EXPECT_EQ(op_dotne(&ws, &l, &r), 0);
    EXPECT_EQ(l.type, uint32_t(MAT));
    expect_words(l, {1});
    release(&l);
}

TEST_F(CompareTest, DotNeResultBlocksAndFlags) {
    // One element against an owned matrix writes into the matrix's block.
    ValueDescriptor l = scalar(3), r = matrix(1, 3, {1, 3, 5});
    // Saved because r gives its block away in the call. Once l.data equals this pointer the block
    // belongs to l, and releasing r as well would free it twice.
    const void* rd = r.data;
    ASSERT_EQ(op_dotne(&ws, &l, &r), 0);
    EXPECT_EQ(l.type, uint32_t(MAT));
    EXPECT_EQ(l.data, rd);
    expect_words(l, {1, 0, 1});
    release(&l);

    // A left empty matrix keeps its flag; a right one does not pass it on.
    ASSERT_EQ(value_set_empty(&l), 0);
    // The empty matrix takes part as a single missing value, so against 5 it is unequal and gives
    // one element, 1, whichever side it is on; only the flag of the result depends on the side.
    r = scalar(5);
    ASSERT_EQ(op_dotne(&ws, &l, &r), 0);
    EXPECT_TRUE(l.type & tw::EMPTY);
    expect_words(l, {1});
    release(&l);
    l = scalar(5);
    ASSERT_EQ(value_set_empty(&r), 0);
    ASSERT_EQ(op_dotne(&ws, &l, &r), 0);
    EXPECT_FALSE(l.type & tw::EMPTY);
    expect_words(l, {1});
    release(&l);

    // A dataframe gives a plain matrix.
    l = dataframe(2, 2, 2.0);
    r = scalar(2);
    ASSERT_EQ(op_dotne(&ws, &l, &r), 0);
    EXPECT_FALSE(value_is_dataframe(&l));
    expect_words(l, {0, 0, 0, 0});
    release(&l);
}

namespace {

using Handler = int (*)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*, int);

// An operand stack whose frame floor is slot 0, the operands from slot 1 on.
class ScalarLogical : public CompareTest {
  protected:
    // The stack is rebuilt for each test with six zeroed slots, more than the three that run uses,
    // so that TearDown can release each slot whether or not a test filled it.
    void SetUp() override {
        CompareTest::SetUp();
        stack.assign(6, ValueDescriptor{});
    }
    void TearDown() override {
        // The slots are released while the base fixture is still set up. This relies on the
        // handlers clearing ownership of what they free, as a slot that still claimed a freed
        // block would be freed again here.
        for (ValueDescriptor& v : stack) release(&v);
        CompareTest::TearDown();
    }
    // Places the operands in slots 1 and 2 and passes 2 as the index of the top. The slots are
    // overwritten without a release, so whatever an earlier call left there must own nothing. The
    // return value is the handler's: the new top, or an error.
    int run(Handler h, ValueDescriptor a, ValueDescriptor b) {
        stack[1] = a;
        stack[2] = b;
        return h(&ws, &ctx, stack.data(), nullptr, 2);
    }
    std::vector<ValueDescriptor> stack;
    // Shared by all calls within one test, so its error counter keeps growing and has to be
    // compared with a value read just before the call.
    ExecContext ctx{};
};

const struct {
    const char* name;
    Handler handler;
    bool (*table)(bool, bool);
} scalar_ops[] = {
    {"AND", op_and, [](bool a, bool b) { return a && b; }},
    {"OR", op_or, [](bool a, bool b) { return a || b; }},
    {"XOR", op_xor, [](bool a, bool b) { return a != b; }},
    {"EQV", op_eqv, [](bool a, bool b) { return a == b; }},
};

} // namespace

TEST_F(ScalarLogical, TruthTablesOverSingleValues) {
    const double values[] = {0.0, -0.0, 1.0, qnan, m1, inf, -3.0};
    for (const auto& op : scalar_ops) {
        for (double a : values) {
            for (double b : values) {
                for (int form = 0; form < 3; ++form) {
                    SCOPED_TRACE(std::string(op.name) + " " + std::to_string(a) + " " +
                                 std::to_string(b) + " form " + std::to_string(form));
                    // Both scalars; an owned 1 x 1 matrix on the left; a
                    // complex 1 x 1 matrix on the right, judged by its real
                    // part.
                    ValueDescriptor l = form == 1 ? matrix(1, 1, {a}) : scalar(a);
                    // With a = 0 and b = 0 the right is 0+1i: OR must still give 0, and a handler
                    // that looked at the imaginary part would give 1.
                    ValueDescriptor r =
                        form == 2 ? matrix(1, 1, {b, a == 0.0 ? 1.0 : 0.0}, true) : scalar(b);
                    // Two operands go and one result comes, so the top moves from 2 to 1 and the
                    // result lies in slot 1.
                    ASSERT_EQ(run(op.handler, l, r), 1);
                    EXPECT_EQ(stack[1].type, tw::SCALAR_WORD);
                    EXPECT_EQ(stack[1].inl.d, op.table(a != 0.0, b != 0.0) ? 1.0 : 0.0);
                    // The right's owned block is freed; it is dead above the top.
                    EXPECT_FALSE(value_owns_data(&stack[2]));
                }
            }
        }
    }
}

TEST_F(ScalarLogical, EmptyBorrowedAndDataframeOperands) {
    // The empty matrix holds a missing value, which is true.
    ValueDescriptor e{};
    ASSERT_EQ(value_set_empty(&e), 0);
    // A missing value is a NaN, which is not zero, so AND with 1 gives 1.
    ASSERT_EQ(run(op_and, e, scalar(1)), 1);
    EXPECT_EQ(stack[1].inl.d, 1.0);

    // Borrowed data is read, never freed.
    double borrowed[1] = {0.0};
    ValueDescriptor b{};
    b.type = MAT | tw::BORROWED;
    b.data = borrowed;
    b.count = 1;
    b.rows = b.cols = 1;
    // False against false is equivalent, so the result is 1. The block is an array on this
    // function's own stack, and an attempt to free it would be an error.
    ASSERT_EQ(run(op_eqv, scalar(0), b), 1);
    EXPECT_EQ(stack[1].inl.d, 1.0);
    EXPECT_EQ(borrowed[0], 0.0);

    // A 1 x 1 dataframe loses its column records and gives its value.
    ValueDescriptor df = dataframe(1, 1, 2.0);
    // Read before run, because the handler replaces the descriptor in slot 1 with a scalar and the
    // key would be gone.
    const uint32_t key = value_metainfo_key(&df);
    ASSERT_EQ(run(op_xor, df, scalar(0)), 1);
    EXPECT_EQ(stack[1].type, tw::SCALAR_WORD);
    EXPECT_EQ(stack[1].inl.d, 1.0);
    EXPECT_EQ(metainfo_lookup(&ws, key), nullptr);
}

TEST_F(ScalarLogical, NonScalarOperandsAndMissingOperands) {
    expect_error_text(41, "Argument must be scalar");
    for (const auto& op : scalar_ops) {
        SCOPED_TRACE(op.name);
        // A row on either side, and a string: 41, posted by the handler with
        // the operator's name, the temporaries released.
        const uint32_t posted = ctx.error_counter;
        // Both elements of the row are true, yet no single truth is drawn from them: an operand
        // with more than one element is refused whatever it holds.
        EXPECT_EQ(run(op.handler, matrix(1, 2, {1, 1}), scalar(1)), ERROR_ALREADY_POSTED);
        EXPECT_EQ(ctx.error_counter, posted + 1);
        EXPECT_FALSE(value_owns_data(&stack[1]));
        EXPECT_EQ(run(op.handler, scalar(1), matrix(2, 1, {1, 1})), ERROR_ALREADY_POSTED);
        EXPECT_FALSE(value_owns_data(&stack[2]));
        EXPECT_EQ(run(op.handler, string_value("a"), scalar(1)), ERROR_ALREADY_POSTED);

        // One operand above the floor only.
        stack[1] = scalar(1);
        // With the top at 1 the second operand would have to come from slot 0, the frame floor.
        // The handler returns -105 instead of reaching below it.
        EXPECT_EQ(op.handler(&ws, &ctx, stack.data(), nullptr, 1), -105);
    }
}
