// The whole-matrix comparisons ==, /=, <, <=, > and >=: one SCALAR answer
// over every pair of the shape class, element rules at their edges, missing
// pairs under the three settings, complex operands, strings, type routes and
// the result's type word.
#include "compare_test_util.h"
#include <functional>

#include "sparse_value.h"

using namespace opt;
using namespace cmpt;

namespace {

struct WholeOp {
    const char* name;
    Driver driver;
    // Judges a single pair. The test combines the answers with "and", so "/=" over matrices holds
    // only when every pair differs and is not the negation of "==": with one equal and one
    // differing pair both give 0.
    bool (*pair)(double a, double ai, double b, double bi);
};

const WholeOp whole_ops[] = {
    {"==", op_eq, [](double a, double ai, double b, double bi) { return a == b && ai == bi; }},
    {"/=", op_ne, [](double a, double ai, double b, double bi) { return a != b || ai != bi; }},
    {"<", op_lt, [](double a, double, double b, double) { return a < b; }},
    {"<=", op_lte, [](double a, double, double b, double) { return a <= b; }},
    {">", op_gt, [](double a, double, double b, double) { return a > b; }},
    {">=", op_gte, [](double a, double, double b, double) { return a >= b; }},
};

// The shapes are kept small because the test runs many variants for each left element. Both
// mismatch statuses are covered: 520 for two vectors lying the same way, 36 when a full matrix is
// involved.
const ShapeCase shape_cases[] = {
    {1, 1, 1, 1, true, 0},    {1, 1, 2, 3, true, 0},    {1, 1, 1, 1, false, 0},
    {2, 3, 1, 1, false, 0},   {2, 3, 2, 3, false, 0},   {1, 3, 1, 3, false, 0},
    {2, 3, 1, 3, false, 0},   {2, 3, 2, 1, false, 0},   {1, 3, 2, 3, false, 0},
    {2, 1, 2, 3, false, 0},   {1, 3, 4, 1, false, 0},   {3, 1, 1, 4, false, 0},
    {1, 3, 1, 4, false, 520}, {3, 1, 4, 1, false, 520}, {2, 3, 1, 2, false, 36},
    {2, 3, 3, 2, false, 36},  {2, 3, 3, 1, false, 36},
};

// Operands whose every pair holds under a relation or fails at one pair:
// variant 0 holds everywhere for the ordering given by `dir`, variant k > 0
// breaks the pair at flat position k - 1 of the left.
double base_left(int64_t k) {
    // Left values start at 10 and rise while right values start at -10 and fall, so unless an
    // element is changed every left element exceeds every right one: ">", ">=" and "/=" hold, the
    // others fail.
    return double(10 + k);
}
double base_right(int64_t k) {
    return double(-10 - k);
}

} // namespace

TEST_F(CompareTest, WholeShapeClassesAgainstAllPairs) {
    for (const WholeOp& op : whole_ops) {
        for (const ShapeCase& c : shape_cases) {
            // The loop below uses v = 0 for the unchanged left and v = k + 1 for a change at flat
            // position k, so a kernel that skips an element, such as the last of a row, is caught.
            const int64_t nl = c.lr * c.lc;
            // Variants: unchanged, then one left element set to each value
            // that makes some relation hold or fail.
            for (int64_t v = 0; v <= nl; ++v) {
                // -100 lies below every right value, 100 keeps the left above them all, and -10
                // equals the right's first element.
                for (double poke : {-100.0, 100.0, -10.0}) {
                    // With v = 0 nothing is changed, so the three values would repeat one run. A
                    // 2x3 left thus gets 1 + 6 * 3 = 19 variants, each real and, where allowed,
                    // complex.
                    if (v == 0 && poke != -100.0) continue;
                    for (int cx = 0; cx < 2; ++cx) {
                        if (cx && c.left_scalar) continue;
                        SCOPED_TRACE(std::string(op.name) + " " +
                                     shape_text(c.lr, c.lc, c.rr, c.rc) + " poke " +
                                     std::to_string(v) + "=" + std::to_string(poke) +
                                     (cx ? " complex" : ""));
                        std::vector<double> lw, rw;
                        for (int64_t k = 0; k < nl; ++k)
                            lw.push_back(v && k == v - 1 ? poke : base_left(k));
                        for (int64_t k = 0; k < c.rr * c.rc; ++k) rw.push_back(base_right(k));
                        // A complex left has imaginary part 1 everywhere against a real right, so
                        // "==" must fail and "/=" must hold for every pair whatever the real parts
                        // are, while the orderings must answer as in the real run. Zeros stand in
                        // for a real left, so the reference can index this vector either way.
                        std::vector<double> li(size_t(nl), cx ? 1.0 : 0.0);
                        ValueDescriptor l;
                        if (c.left_scalar) {
                            l = scalar(lw[0]);
                        } else {
                            std::vector<double> all = lw;
                            // Imaginary parts follow the complete real block, the layout the
                            // matrix helper takes for complex words.
                            if (cx) all.insert(all.end(), li.begin(), li.end());
                            l = matrix(c.lr, c.lc, all, cx != 0);
                        }
                        ValueDescriptor r = matrix(c.rr, c.rc, rw);
                        const int status = op.driver(&ws, &l, &r);
                        ASSERT_EQ(status, c.status);
                        // After a refusal neither operand was consumed, so both are released
                        // before going on to the next variant.
                        if (status) {
                            release(&l);
                            release(&r);
                            continue;
                        }
                        // The reference visits every pair without stopping early. Take 2x3 against
                        // 1x3 with the first left element set to -10: the first pair is -10 with
                        // -10, so ">" and "/=" fail on it while ">=" still holds everywhere. With
                        // a complex left, "/=" holds again.
                        bool all_hold = true;
                        const int64_t rows = std::max(c.lr, c.rr), cols = std::max(c.lc, c.rc);
                        for (int64_t i = 0; i < rows; ++i)
                            for (int64_t j = 0; j < cols; ++j) {
                                const int64_t lk = broadcast_flat(c.lr, c.lc, i, j);
                                const int64_t rk = broadcast_flat(c.rr, c.rc, i, j);
                                all_hold = all_hold && op.pair(lw[size_t(lk)], li[size_t(lk)],
                                                               rw[size_t(rk)], 0.0);
                            }
                        EXPECT_EQ(type_code(&l), uint32_t(SCALAR));
                        // The answer lives in the descriptor itself, which is why a successful run
                        // releases nothing here.
                        EXPECT_FALSE(value_owns_data(&l));
                        EXPECT_EQ(l.inl.d, all_hold ? 1.0 : 0.0);
                    }
                }
            }
        }
    }
}

TEST_F(CompareTest, WholeElementRulesAndMissingPairs) {
    // Expected per missing-pair mode 0, 1, 2: first as two SCALARs, then as a
    // 1 x 2 matrix holding the pair twice against the same (the kernels).
    const struct {
        Driver driver;
        const char* name;
        double a, b;
        // For "/=" the columns can all matter: a missing pair is unequal only in mode 0. In mode 2
        // both "==" and "/=" give 0 for it, so neither may be computed by negating the other. A
        // missing value against a number is unequal in every mode.
        double expected[3];
    } cases[] = {
        {op_eq, "0 == -0", 0.0, -0.0, {1, 1, 1}},
        {op_eq, "inf == -inf", inf, -inf, {0, 0, 0}},
        {op_eq, "missing pair", m1, m2, {0, 1, 0}},
        {op_eq, "quiet NaN pair", qnan, nqnan, {0, 1, 0}},
        {op_eq, "0x7FF0 NaN with itself", snan0, snan0, {1, 1, 1}},
        {op_eq, "missing with number", m1, 0, {0, 0, 0}},
        {op_ne, "1 /= 1", 1, 1, {0, 0, 0}},
        {op_ne, "+0 /= -0", 0.0, -0.0, {0, 0, 0}},
        {op_ne, "missing pair", m1, m2, {1, 0, 0}},
        {op_ne, "signalling 0x7FF4 pair is missing", snan4, snan4, {1, 0, 0}},
        {op_ne, "0x7FF0 NaN with itself", snan0, snan0, {0, 0, 0}},
        {op_ne, "missing with number", m1, 1, {1, 1, 1}},
        {op_lt, "3 < 3", 3, 3, {0, 0, 0}},
        {op_lt, "-0 < 0", -0.0, 0.0, {0, 0, 0}},
        {op_lt, "missing pair", m1, m2, {0, 0, 0}},
        {op_lte, "3 <= 3", 3, 3, {1, 1, 1}},
        {op_lte, "missing pair", m1, m2, {0, 1, 0}},
        {op_lte, "missing with number", m1, 1, {0, 0, 0}},
        {op_lte, "number with missing", 1, m1, {0, 0, 0}},
        {op_gt, "3 > 3", 3, 3, {0, 0, 0}},
        {op_gt, "missing pair", m1, m2, {0, 0, 0}},
        {op_gte, "0 >= -0", 0.0, -0.0, {1, 1, 1}},
        {op_gte, "inf >= inf", inf, inf, {1, 1, 1}},
        {op_gte, "missing pair", m1, m2, {0, 1, 0}},
        {op_gte, "NaN with number", qnan, 1, {0, 0, 0}},
        {op_gte, "0x7FF0 pair fails", snan0, snan0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            set_mode(mode);
            ValueDescriptor l = scalar(c.a), r = scalar(c.b);
            ASSERT_EQ(c.driver(&ws, &l, &r), 0);
            EXPECT_EQ(l.inl.d, c.expected[mode]);
            // Repeating the pair leaves the whole answer unchanged, so the same expected value
            // serves, while the operands are no longer single elements and cannot take the inline
            // scalar route.
            l = matrix(1, 2, {c.a, c.a});
            r = matrix(1, 2, {c.b, c.b});
            ASSERT_EQ(c.driver(&ws, &l, &r), 0);
            // The full type word is checked: real, nonempty matrices must leave no flag behind on
            // the scalar.
            EXPECT_EQ(l.type, tw::SCALAR_WORD);
            EXPECT_EQ(l.inl.d, c.expected[mode]);
        }
    }
}

TEST_F(CompareTest, WholeComplexOperandsAndResultTypeWord) {
    const struct {
        Driver driver;
        const char* name;
        Side a, b;
        // A missing pair of real parts settles the answer by the mode alone: M+1i against M+2i is
        // unequal only in mode 0, although the imaginary parts differ. Missing imaginary parts
        // under equal real parts count as equal in every mode, so "==" gives 1 and "/=" gives 0.
        double expected[3];
    } cases[] = {
        {op_eq, "1+0i == 1", {1, 0, true}, {1, 0, false}, {1, 1, 1}},
        {op_eq, "1 == 1+2i", {1, 0, false}, {1, 2, true}, {0, 0, 0}},
        {op_eq, "1+0i == 1-0i", {1, 0.0, true}, {1, -0.0, true}, {1, 1, 1}},
        {op_eq, "missing imaginary parts", {1, m1, true}, {1, m2, true}, {1, 1, 1}},
        {op_eq, "missing real parts", {m1, 1, true}, {m2, 2, true}, {0, 1, 0}},
        {op_ne, "1+2i /= 1", {1, 2, true}, {1, 0, false}, {1, 1, 1}},
        {op_ne, "1+0i /= 1", {1, 0, true}, {1, 0, false}, {0, 0, 0}},
        {op_ne, "1+Mi /= 1+qi", {1, m1, true}, {1, qnan, true}, {0, 0, 0}},
        {op_ne, "M+1i /= M+2i", {m1, 1, true}, {m2, 2, true}, {1, 0, 0}},
        {op_gte, "1+5i >= 1-5i", {1, 5, true}, {1, -5, true}, {1, 1, 1}},
        {op_lt, "1+5i < 2-9i", {1, 5, true}, {2, -9, true}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            set_mode(mode);
            ValueDescriptor l = cell(c.a), r = cell(c.b);
            ASSERT_EQ(c.driver(&ws, &l, &r), 0);
            // Only the value is checked here, because the type word depends on the operator, as
            // the part below shows.
            EXPECT_EQ(l.inl.d, c.expected[mode]);
        }
    }
    // == leaves exactly an inline scalar; the others keep the left's complex
    // and empty flags on it.
    ValueDescriptor l = matrix(1, 1, {1, 0}, true), r = scalar(1);
    ASSERT_EQ(op_eq(&ws, &l, &r), 0);
    EXPECT_EQ(l.type, tw::SCALAR_WORD);
    // "==" is left out since it clears the flags. The answers themselves differ between these
    // operators and are not looked at, only the type word.
    for (Driver d : {op_ne, op_lt, op_lte, op_gt, op_gte}) {
        l = matrix(1, 1, {1, 0}, true);
        r = scalar(0);
        ASSERT_EQ(d(&ws, &l, &r), 0);
        // The complex flag remains although the result is a single inline number, so code that
        // reads such a result cannot take the flag as proof of an imaginary part.
        EXPECT_EQ(l.type, tw::SCALAR_WORD | tw::COMPLEX);
        // The left slot is refilled directly, as the earlier result was inline and had nothing to
        // free.
        ASSERT_EQ(value_set_empty(&l), 0);
        r = scalar(0);
        ASSERT_EQ(d(&ws, &l, &r), 0);
        EXPECT_EQ(l.type, tw::SCALAR_WORD | tw::EMPTY);
    }
    // The empty matrix against itself follows the setting; against 0 it differs.
    set_mode(1);
    ASSERT_EQ(value_set_empty(&l), 0);
    ASSERT_EQ(value_set_empty(&r), 0);
    ASSERT_EQ(op_eq(&ws, &l, &r), 0);
    EXPECT_EQ(l.inl.d, 1.0);
    ASSERT_EQ(value_set_empty(&l), 0);
    r = scalar(0);
    // The empty matrix counts as one missing element, and missing against a number is unequal
    // under every setting, so this answer does not depend on the mode.
    ASSERT_EQ(op_ne(&ws, &l, &r), 0);
    EXPECT_EQ(l.inl.d, 1.0);
}

TEST_F(CompareTest, WholeStringsAndTypeRoutes) {
    const struct {
        Driver driver;
        const char* left;
        const char* right;
        // One answer for the whole string. Strings of different length, "abc" and "ab", are simply
        // unequal and not refused as nonconformable.
        double expected;
    } strings[] = {
        {op_eq, "abc", "abc", 1}, {op_eq, "abc", "abd", 0}, {op_eq, "abcdefgh", "abcdefgh", 1},
        {op_ne, "abc", "abd", 1}, {op_ne, "abc", "ab", 1},  {op_ne, "abc", "abc", 0},
    };
    for (const auto& c : strings) {
        SCOPED_TRACE(std::string(c.left) + " with " + c.right);
        ValueDescriptor l = string_value(c.left), r = string_value(c.right);
        ASSERT_EQ(c.driver(&ws, &l, &r), 0);
        EXPECT_EQ(l.inl.d, c.expected);
        EXPECT_EQ(type_code(&l), uint32_t(SCALAR));
    }
    // The empty string is eight zero bytes.
    for (Driver d : {op_eq, op_ne}) {
        ValueDescriptor l = string_value(""), r = scalar(0);
        ASSERT_EQ(d(&ws, &l, &r), 0);
        EXPECT_EQ(l.inl.d, d == op_eq ? 1.0 : 0.0);
    }

    // Makes either an empty sparse operand, refused with 152, or a valid 2x2 one into which no
    // element is entered.
    auto sparse = [](bool empty) {
        ValueDescriptor v{};
        if (empty) {
            EXPECT_EQ(value_set_empty(&v), 0);
        } else {
            sparseMatrix* a = sparse_begin_real(2, 2);
            // Construction has to be ended before the matrix is used as an operand; the call's
            // status is checked, since a failure here would make the cases below meaningless.
            EXPECT_EQ(sp_end_construction(a), 0);
            // The descriptor points at the sparse object itself rather than at a block of doubles,
            // which is why the cleanup below needs a different call for it.
            v.data = a;
            v.rows = v.cols = 2;
            v.count = 1;
        }
        // Replaces the type word, keeping nothing but the empty flag if it was set. In the other
        // branch the word was zero, so the result is the bare sparse type.
        v.type = (v.type & tw::EMPTY) | SPARSEMAT;
        return v;
    };
    const struct {
        const char* name;
        Driver driver;
        // std::function is needed because some of these lambdas capture the local sparse maker,
        // and a capturing lambda does not convert to a function pointer.
        std::function<ValueDescriptor()> left, right;
        // The status shows which check wins: a sparse operand with an N-dimensional one is refused
        // by type with 71, whereas a matrix with an N-dimensional one gets as far as the shapes
        // and gives 520.
        int status;
        uint32_t left_type_after; // 0: not looked at
    } cases[] = {
        {"9 characters", op_eq, [] { return string_value("abcdefghi"); }, [] { return scalar(1); },
         71, 0},
        {"9 characters right", op_ne, [] { return scalar(1); },
         [] { return string_value("abcdefghi"); }, 71, 0},
        {"string in an ordering", op_lte, [] { return string_value("a"); },
         [] { return scalar(1); }, 71, 0},
        {"string right in an ordering", op_gt, [] { return scalar(1); },
         [] { return string_value("a"); }, 71, 0},
        {"target left", op_lt,
         [] {
             ValueDescriptor v = matrix(1, 1, {1});
             // As the right is a string, 105 instead of 71 shows that the target flag is checked
             // before the right's type.
             v.type |= tw::TARGET;
             return v;
         },
         [] { return string_value("a"); }, 105, 0},
        {"N-dimensional left with a string", op_gte, nd_operand, [] { return string_value("a"); },
         71, ARRAY},
        {"N-dimensional right of another length", op_eq,
         [] {
             return matrix(1, 3, {1, 1, 1});
         },
         nd_operand, 520, MAT},
        {"empty sparse left", op_gt, [&] { return sparse(true); }, [] { return scalar(1); }, 152,
         0},
        {"empty sparse right", op_ne, [] { return scalar(1); }, [&] { return sparse(true); }, 152,
         0},
        {"sparse with N-dimensional", op_gte, [&] { return sparse(false); }, nd_operand, 71, 0},
        {"sparse with a string", op_eq, [&] { return sparse(false); },
         [] { return string_value("a"); }, 71, 0},
        {"scalar with sparse", op_lt, [] { return scalar(1); }, [&] { return sparse(false); }, 0,
         SCALAR},
        {"sparse with sparse", op_lte, [&] { return sparse(false); }, [&] { return sparse(false); },
         0, SCALAR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ValueDescriptor l = c.left(), r = c.right();
        const int status = c.driver(&ws, &l, &r);
        EXPECT_EQ(status, c.status);
        if (c.left_type_after) {
            // Only the type code is compared, not the flags. For refused cases it shows that the
            // left kept its type, for accepted ones that it became a scalar.
            EXPECT_EQ(type_code(&l), c.left_type_after);
        }
        // On success the right operand is consumed.
        for (ValueDescriptor* v : {&l, &r}) {
            // Releasing the right after a success would free it twice. The left is cleaned up in
            // both outcomes: it holds either the untouched operand or the inline result.
            if (v == &r && status == 0) continue;
            // The type is read after the call, so a sparse left that was turned into a scalar goes
            // through the ordinary release, and only operands that are still sparse take the
            // sparse one.
            if (type_code(v) == SPARSEMAT)
                sparse_value_free(v);
            else
                release(v);
        }
    }
}
