// The dense element-wise drivers (+, -, .*, ./): shape classes, element
// rules, type dispatch, missing values, result blocks and dataframe metadata.
#include <cmath>
#include <limits>
#include <string>

#include "df_metadata.h"
#include "ops/operators.h"
#include "ops_fixture.h"
#include "sparse_value.h"

using namespace opt;

namespace {

using Driver = int (*)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);

// The element rule of a family as the operators define it, on split complex
// parts (imaginary parts 0 and absent for a real operand).
struct Family {
    const char* name;
    Driver driver;
    // The flags ac and bc decide whether an imaginary part counts. The reference loop passes
    // nonzero ai and bi for real operands too, so a rule must not let them reach a result that is
    // used.
    void (*rule)(double a, double ai, bool ac, double b, double bi, bool bc, double* re,
                 double* im);
};

// With one complex operand the imaginary part is copied, not added to 0, because -0.0 + 0.0 would
// give +0.0. With two real operands *im is meaningless and the caller ignores it.
void plus_rule(double a, double ai, bool ac, double b, double bi, bool bc, double* re, double* im) {
    *re = a + b;
    *im = ac && bc ? ai + bi : ac ? ai : bi;
}
// A real minuend negates the subtrahend's imaginary part, so 0 becomes -0.0, where 0 - 0 would
// give +0.0.
void minus_rule(double a, double ai, bool ac, double b, double bi, bool bc, double* re,
                double* im) {
    *re = a - b;
    *im = ac && bc ? ai - bi : ac ? ai : -bi;
}
// A real factor multiplies each part separately. The full formula would add a product with 0, and
// for 2 * (inf + 0i) that extra 0 * inf would turn the imaginary part into NaN.
void mult_rule(double a, double ai, bool ac, double b, double bi, bool bc, double* re, double* im) {
    if (ac && bc) {
        *re = a * b - ai * bi;
        *im = a * bi + ai * b;
    } else if (ac) {
        *re = a * b;
        *im = ai * b;
    } else {
        *re = a * b;
        *im = a * bi;
    }
}
// Computes (a + b_ i) / (c + d i). A complex dividend over a real divisor goes through c * c, so a
// zero divisor gives 0 / 0, not infinity; two reals use the plain quotient. For (2 + 4i) / 2 the
// parts are 4 / 4 = 1 and 8 / 4 = 2.
void div_rule(double a, double b_, bool ac, double c, double d, bool cc, double* re, double* im) {
    // The caller hands over a nonzero b_ even for a real dividend, so it is cleared here before
    // the formulas use it.
    const double b = ac ? b_ : 0.0;
    if (!cc) {
        *re = ac ? (a * c) / (c * c) : a / c;
        *im = (b * c) / (c * c);
    } else if (!ac) {
        *re = (a * c) / (c * c + d * d);
        *im = -(a * d) / (c * c + d * d);
    } else {
        *re = (a * c + b * d) / (c * c + d * d);
        *im = (b * c - a * d) / (c * c + d * d);
    }
}

// Pairs each driver with its reference rule. Most tests below loop over this table, so a new entry
// is also run through their shape, type, ownership and metadata checks.
const Family families[] = {
    {"plus", op_plus, plus_rule},
    {"minus", op_minus, minus_rule},
    {"dotmult", op_dotmult, mult_rule},
    {"dotdiv", op_dotdiv, div_rule},
};

// The seven shape classes, their boundaries and the two mismatch numbers.
const ShapeCase shape_cases[] = {
    {1, 1, 1, 1, true, 0},    {1, 1, 3, 4, true, 0},    {1, 1, 1, 4, true, 0},
    {1, 1, 1, 1, false, 0},   {1, 1, 3, 4, false, 0},   {3, 4, 1, 1, false, 0},
    {1, 3, 1, 1, false, 0},   {3, 4, 3, 4, false, 0},   {1, 3, 1, 3, false, 0},
    {3, 1, 3, 1, false, 0},   {3, 4, 1, 4, false, 0},   {3, 4, 3, 1, false, 0},
    {2, 2, 1, 2, false, 0},   {2, 2, 2, 1, false, 0},   {1, 4, 3, 4, false, 0},
    {3, 1, 3, 4, false, 0},   {3, 1, 1, 4, false, 0},   {1, 4, 3, 1, false, 0},
    {1, 3, 1, 4, false, 520}, {3, 1, 4, 1, false, 520}, {3, 4, 1, 5, false, 36},
    {3, 4, 4, 1, false, 36},  {3, 4, 4, 3, false, 36},  {2, 3, 3, 2, false, 36},
    {1, 3, 3, 4, false, 36},  {4, 1, 3, 4, false, 36},
};

// Values depend on the flat index alone, which lets the reference recompute an operand's element
// without keeping a copy: 2, 5, 8 on the left against 1, 3, 5 on the right.
double left_value(int64_t k) {
    return 2.0 + 3.0 * k;
}
double left_imag(int64_t k) {
    return 1.0 - k;
}
double right_value(int64_t k) {
    // Odd numbers from 1 up, so no divisor is zero in the shape test, whether or not it has an
    // imaginary part.
    return 1.0 + 2.0 * k;
}
double right_imag(int64_t k) {
    // Runs -2, -1.5, -1, -0.5, 0, so both zero and nonzero imaginary parts occur. Halves are exact
    // in binary and add no rounding of their own.
    return 0.5 * k - 2.0;
}

// Fills a matrix row by row, the real half first. For example, operand(1, 2, true, true) stores 2,
// 5 and then the imaginary parts 1, 0.
ValueDescriptor operand(int64_t rows, int64_t cols, bool complex, bool left) {
    const int64_t n = rows * cols;
    std::vector<double> w;
    for (int64_t k = 0; k < n; ++k) w.push_back(left ? left_value(k) : right_value(k));
    if (complex)
        for (int64_t k = 0; k < n; ++k) w.push_back(left ? left_imag(k) : right_imag(k));
    return matrix(rows, cols, w, complex);
}

} // namespace

TEST(ElementwiseDrivers, ShapeClassesAndComplexPartsAgainstBroadcastReference) {
    for (const Family& f : families) {
        for (const ShapeCase& c : shape_cases) {
            // Bit 0 of mode makes the left complex and bit 1 the right, which covers the four
            // combinations.
            for (int mode = 0; mode < 4; ++mode) {
                const bool lcx = (mode & 1) && !c.left_scalar;
                const bool rcx = (mode & 2) != 0;
                // An inline scalar has no imaginary part, so modes 1 and 3 would just repeat modes
                // 0 and 2.
                if ((mode & 1) && c.left_scalar) continue;
                SCOPED_TRACE(std::string(f.name) + " " + std::to_string(c.lr) + "x" +
                             std::to_string(c.lc) + (c.left_scalar ? "(scalar)" : "") + " with " +
                             std::to_string(c.rr) + "x" + std::to_string(c.rc) + " mode " +
                             std::to_string(mode));
                ValueDescriptor l =
                    c.left_scalar ? scalar(left_value(0)) : operand(c.lr, c.lc, lcx, true);
                ValueDescriptor r = operand(c.rr, c.rc, rcx, false);
                // Snapshots are taken before the call because a successful driver overwrites the
                // left and consumes the right.
                const std::vector<double> l_before = words(l), r_before = words(r);
                const void* r_data = r.data;

                // The null workspace is enough because neither operand carries dataframe metadata.
                // The driver leaves its result in l and returns 0 or a positive error number.
                const int status = f.driver(nullptr, &l, &r);
                ASSERT_EQ(status, c.status);
                if (status != 0) {
                    // A shape mismatch must be found before anything is written or freed: both
                    // operands keep their words, the right keeps its block, and the caller still
                    // has to release both.
                    expect_words(l, l_before);
                    EXPECT_EQ(r.data, r_data);
                    expect_words(r, r_before);
                    release(&l);
                    release(&r);
                    continue;
                }
                // For compatible shapes each dimension is equal on both sides or 1 on one of them,
                // so the larger one is the result's. A 3 x 1 with a 1 x 4 gives 3 x 4.
                const int64_t rows = std::max(c.lr, c.rr), cols = std::max(c.lc, c.rc);
                const bool complex = lcx || rcx;
                EXPECT_EQ(type_code(&l), uint32_t(MAT));
                EXPECT_EQ(l.rows, rows);
                EXPECT_EQ(l.cols, cols);
                EXPECT_EQ(value_is_complex(&l), complex);
                EXPECT_TRUE(value_owns_data(&l));
                std::vector<double> expected(size_t(rows * cols * (complex ? 2 : 1)));
                for (int64_t i = 0; i < rows; ++i)
                    for (int64_t j = 0; j < cols; ++j) {
                        // A dimension of size 1 repeats its element. With a 3 x 1 left and a 1 x 4
                        // right, position (2, 3) combines left element 2 with right element 3.
                        const int64_t lk = broadcast_flat(c.lr, c.lc, i, j);
                        const int64_t rk = broadcast_flat(c.rr, c.rc, i, j);
                        double re, im;
                        f.rule(left_value(lk), left_imag(lk), lcx, right_value(rk), right_imag(rk),
                               rcx, &re, &im);
                        expected[size_t(i * cols + j)] = re;
                        // The imaginary half starts after rows * cols real words. In a 2 x 2
                        // result, element (1, 0) has its real part at word 2 and its imaginary
                        // part at word 6.
                        if (complex) expected[size_t(rows * cols + i * cols + j)] = im;
                    }
                expect_words(l, expected);
                // Just the left is released, since the right was consumed by the successful call.
                release(&l);
            }
        }
    }
}

TEST(ElementwiseDrivers, TwoScalarsStayAnInlineScalar) {
    const struct {
        Driver driver;
        double l, r, result;
    } cases[] = {{op_plus, 1, 2, 3},
                 {op_minus, 5, 3, 2},
                 {op_dotmult, 3, 4, 12},
                 {op_dotdiv, 6, 4, 1.5},
                 {op_dotdiv, -1, 0, -HUGE_VAL}};
    for (const auto& c : cases) {
        ValueDescriptor l = scalar(c.l), r = scalar(c.r);
        l.type |= tw::TARGET; // an inline left is never refused as a target
        ASSERT_EQ(c.driver(nullptr, &l, &r), 0);
        // Comparing the whole type word shows that the result is still inline and that the target
        // flag survived.
        EXPECT_EQ(l.type, tw::SCALAR_WORD | tw::TARGET);
        // Division by a real zero is no error: -1 / 0 gives minus infinity by the usual
        // floating-point rules.
        EXPECT_EQ(l.inl.d, c.result);
    }
}

TEST(ElementwiseDrivers, ComplexElementRulesAtTheirEdges) {
    const double inf = HUGE_VAL, nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Driver driver;
        ValueDescriptor (*left)();
        ValueDescriptor (*right)();
        std::vector<double> expected;
    } cases[] = {
        // (1 + 2i) + 3 and 3 + (1 + 2i)
        {op_plus,
         [] {
             return matrix(1, 1, {1, 2}, true);
         },
         [] { return scalar(3); },
         {4, 2}},
        {op_plus,
         [] { return scalar(3); },
         [] {
             return matrix(1, 1, {1, 2}, true);
         },
         {4, 2}},
        // a -0 imaginary part meets a real number and stays -0
        {op_plus,
         [] {
             // The operand is 1 - 0i and 2 + 5i. Treating the real right as having a +0 imaginary
             // part would lose the sign of the first zero.
             return matrix(1, 2, {1, 2, -0.0, 5}, true);
         },
         [] {
             return matrix(1, 2, {1, 1});
         },
         {2, 3, -0.0, 5}},
        // a real 2 x 2 plus the complex one-element 1 + 1i
        {op_plus,
         [] {
             return matrix(2, 2, {1, 2, 3, 4});
         },
         [] {
             // The single right element is spread over all four positions, and so is its imaginary
             // part, which fills the whole second half of the result.
             return matrix(1, 1, {1, 1}, true);
         },
         {2, 3, 4, 5, 1, 1, 1, 1}},
        // 3 - (1 + 0i) is 2 - 0i: the subtrahend's imaginary part is negated
        {op_minus,
         [] { return scalar(3); },
         [] {
             return matrix(1, 1, {1, 0}, true);
         },
         {2, -0.0}},
        {op_dotmult,
         [] {
             return matrix(1, 1, {1, 2}, true);
         },
         [] {
             // Real part 1 * 3 - 2 * 4 = -5, imaginary part 1 * 4 + 2 * 3 = 10.
             return matrix(1, 1, {3, 4}, true);
         },
         {-5, 10}},
        {op_dotmult,
         [] { return scalar(2); },
         [] {
             // The real left multiplies each part on its own, 2 * inf and 2 * 0, so the imaginary
             // part stays 0.
             return matrix(1, 1, {HUGE_VAL, 0}, true);
         },
         {inf, 0}},
        {op_dotmult,
         [] {
             return matrix(1, 1, {HUGE_VAL, 0}, true);
         },
         [] {
             // Here both operands are complex, so the full formula applies even though the
             // imaginary parts are zero. Its inf * 0 term makes the imaginary part NaN, unlike in
             // the case before.
             return matrix(1, 1, {2, 0}, true);
         },
         {inf, -nan}},
        {op_dotdiv,
         [] {
             return matrix(1, 1, {6, 8}, true);
         },
         [] {
             // The divisor's squared size is 9 + 16 = 25, so the parts are (18 + 32) / 25 = 2 and
             // (24 - 24) / 25 = 0.
             return matrix(1, 1, {3, 4}, true);
         },
         {2, 0}},
        {op_dotdiv,
         [] { return scalar(1); },
         [] {
             // Real part (1 * 0) / 1 = 0, imaginary part -(1 * 1) / 1 = -1.
             return matrix(1, 1, {0, 1}, true);
         },
         {0, -1}},
        {op_dotdiv,
         [] {
             return matrix(1, 1, {2, 4}, true);
         },
         [] { return scalar(2); },
         {1, 2}},
        // a real zero divisor of a complex dividend: 0 / 0 in both parts
        {op_dotdiv,
         [] {
             return matrix(1, 1, {1, 2}, true);
         },
         [] { return scalar(0); },
         {-nan, -nan}},
        {op_dotdiv,
         [] { return scalar(1); },
         [] {
             return matrix(1, 1, {0, 0}, true);
         },
         {-nan, -nan}},
        // divisors whose parts square to infinity, and dividends whose
        // products with them vanish: the quotient itself (the unscaled forms
        // gave 0, NaN or 0 here), its signs of zero as the forms give them
        {op_dotdiv,
         [] {
             // Squaring 2^700 gives 2^1400, beyond the range of a double, which ends below 2^1024.
             // The quotient 2^-700 itself is an ordinary number.
             return matrix(1, 1, {1, 1}, true);
         },
         [] { return scalar(0x1p700); },
         {0x1p-700, 0x1p-700}},
        {op_dotdiv,
         [] { return scalar(0x1p700); },
         [] {
             // The imaginary part is the negated product of the dividend and a +0, hence -0.0.
             return matrix(1, 1, {0x1p700, 0}, true);
         },
         {1, -0.0}},
        {op_dotdiv,
         [] {
             return matrix(1, 1, {0x1p-600, -0x1p-600}, true);
         },
         [] {
             // The products are near 2^-1160 and the squares near 2^-1120, all below the smallest
             // double, 2^-1074. Since (1 - i) / (1 + i) is -i, the quotient is -i times 2^-600 /
             // 2^-560, or 2^-40.
             return matrix(1, 1, {0x1p-560, 0x1p-560}, true);
         },
         {0, -0x1p-40}},
        // a complex result stays complex when its imaginary parts are zero
        {op_dotdiv,
         [] {
             return matrix(1, 2, {4, 6, 0, 0}, true);
         },
         [] { return scalar(2); },
         {2, 3, 0, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        ValueDescriptor l = cases[i].left(), r = cases[i].right();
        ASSERT_EQ(cases[i].driver(nullptr, &l, &r), 0);
        // Each case has at least one complex operand, so the result must be complex even where its
        // imaginary parts are all zero.
        EXPECT_TRUE(value_is_complex(&l));
        expect_words(l, cases[i].expected);
        release(&l);
    }
}

TEST(ElementwiseDrivers, MissingValuesKeepTheirCodes) {
    // Two different codes make it visible which operand's missing value reached the result.
    // Comparisons go through the bits so that the exact code is checked.
    const double m7 = missing(7), m9 = missing(9);
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        // A number with a missing value, on either side, inline and in the kernels.
        ValueDescriptor l = scalar(m7), r = scalar(2);
        ASSERT_EQ(f.driver(nullptr, &l, &r), 0);
        EXPECT_EQ(bits_of(l.inl.d), bits_of(m7));

        l = scalar(2);
        // An inline left with a matrix right takes the route through the kernels, unlike the two
        // inline scalars before it.
        r = matrix(1, 3, {1, m7, 4});
        ASSERT_EQ(f.driver(nullptr, &l, &r), 0);
        EXPECT_EQ(bits_of(words(l)[1]), bits_of(m7));
        release(&l);

        l = matrix(2, 2, {m9, 1, 2, 3});
        r = matrix(1, 2, {m7, 5});
        ASSERT_EQ(f.driver(nullptr, &l, &r), 0);
        const std::vector<double> w = words(l);
        // The right row is repeated, so element 0 combines m9 with m7. Either code is accepted
        // here because the families need not agree on which one wins; subtraction is pinned down
        // separately below.
        EXPECT_TRUE(bits_of(w[0]) == bits_of(m9) || bits_of(w[0]) == bits_of(m7));
        // Element 2 is the number 2 in the left's second row, which meets the repeated m7.
        EXPECT_EQ(bits_of(w[2]), bits_of(m7));
        EXPECT_TRUE(std::isnan(w[1]) == false);
        release(&l);
    }
    // The minuend's code wins when both are missing.
    ValueDescriptor l = matrix(1, 2, {m9, 1}), r = matrix(1, 2, {m7, 1});
    ASSERT_EQ(op_minus(nullptr, &l, &r), 0);
    EXPECT_EQ(bits_of(words(l)[0]), bits_of(m9));
    release(&l);
    // A missing value in a complex quotient reaches both parts.
    l = matrix(1, 1, {m7, 1}, true);
    r = matrix(1, 1, {2, 1}, true);
    ASSERT_EQ(op_dotdiv(nullptr, &l, &r), 0);
    EXPECT_EQ(bits_of(words(l)[0]), bits_of(m7));
    // The missing real part of the dividend appears in both a * c + b * d and b * c - a * d, so
    // neither part can come out as a number.
    EXPECT_EQ(bits_of(words(l)[1]), bits_of(m7));
    release(&l);
}

TEST(ElementwiseDrivers, EmptyMatrixIsAOneElementMissingOperand) {
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        ValueDescriptor e{};
        ASSERT_EQ(value_set_empty(&e), 0);
        ValueDescriptor m = matrix(2, 3, {1, 2, 3, 4, 5, 6});
        ASSERT_EQ(f.driver(nullptr, &e, &m), 0);
        // Six missing elements are an ordinary matrix: the empty flag stands
        // for the one element of the empty matrix.
        EXPECT_FALSE(e.type & tw::EMPTY) << "a result of six elements is not the empty matrix";
        // The empty operand acts as a 1 x 1 holding the default missing value, which broadcasting
        // spreads over the 2 x 3 result.
        expect_words(e, std::vector<double>(6, from_bits(MISSING_DEFAULT_BITS)));
        release(&e);

        // A result of one element: an empty left keeps its flag.
        ASSERT_EQ(value_set_empty(&e), 0);
        m = matrix(1, 1, {4});
        ASSERT_EQ(f.driver(nullptr, &e, &m), 0);
        EXPECT_TRUE(e.type & tw::EMPTY) << "an empty left keeps its flag on one element";
        release(&e);

        ASSERT_EQ(value_set_empty(&e), 0);
        m = matrix(2, 3, {1, 2, 3, 4, 5, 6});
        ASSERT_EQ(f.driver(nullptr, &m, &e), 0);
        EXPECT_FALSE(m.type & tw::EMPTY) << "an empty right's flag does not reach the result";
        expect_words(m, std::vector<double>(6, from_bits(MISSING_DEFAULT_BITS)));
        release(&m);
    }
}

namespace {

// The values index the rows and columns of the expectation tables in TypePairsRouteOrRefuse, so a
// new or moved kind needs the same change there.
enum Kind { K_SCALAR, K_MAT, K_STRING, K_ARRAY, K_SPARSE, K_SPARSE_EMPTY, K_STRARRAY };

// A slot of the kind; the ARRAY is an owned one-dimensional array of two
// elements, the SPARSEMAT an owned 1 x 2 sparse matrix holding 3 at (1, 2);
// the empty SPARSEMAT and the STRARRAY borrow a dummy word (their pairs are
// refused before it is touched).
ValueDescriptor of_kind(Kind k) {
    // Static because the returned descriptors point to it after the function ends. The kinds that
    // use it carry NOT_OWNED, so the block is not freed.
    static double dummy[4];
    ValueDescriptor v{};
    switch (k) {
    case K_SCALAR:
        return scalar(2);
    case K_MAT:
        return matrix(1, 2, {1, 2});
    case K_STRING:
        return string_value("ab");
    case K_ARRAY:
        v = matrix(1, 3, {2, 1, 2});
        // Swaps the type code and keeps the other bits, so the ownership that matrix set up is
        // preserved.
        v.type = (v.type & ~tw::TYPE_MASK) | ARRAY;
        return v;
    case K_SPARSE: {
        sparseMatrix* A = sp_begin_real(1, 2);
        // EXPECT is used, not ASSERT, because a fatal assertion cannot return from a function with
        // a result value.
        EXPECT_EQ(sp_insert_entry_real(A, 0, 1, 3.0), 0); // zero-based
        EXPECT_EQ(sp_end_construction(A), 0);
        v.type = SPARSEMAT;
        v.data = A;
        // The count is the size of the sparseMatrix structure itself in eight-byte words, not the
        // number of stored entries.
        v.count = sizeof(sparseMatrix) / 8;
        v.rows = 1;
        v.cols = 2;
        return v;
    }
    case K_SPARSE_EMPTY:
        v.type = SPARSEMAT | tw::EMPTY | tw::NOT_OWNED;
        break;
    case K_STRARRAY:
        v.type = STRARRAY | tw::NOT_OWNED;
        break;
    }
    v.data = dummy;
    v.rows = v.cols = 1;
    return v;
}

} // namespace

// Runs each of the 49 pairs of kinds through each driver and compares the status. 0 means that the
// pair was computed; 71 and 152 are refusals, with 152 tied to the empty sparse matrix.
TEST(ElementwiseDrivers, TypePairsRouteOrRefuse) {
    // Rows: left kind; columns: right kind in Kind order.
    const int plus_table[7][7] = {
        {0, 0, 0, 0, 0, 152, 71},     {0, 0, 0, 0, 0, 152, 71},
        {0, 0, 0, 0, 0, 152, 71},     {0, 0, 71, 0, 71, 71, 71},
        {0, 0, 71, 71, 0, 152, 71},   {152, 152, 152, 152, 152, 152, 152},
        {71, 71, 71, 71, 71, 71, 71},
    };
    const int other_table[7][7] = {
        {0, 0, 71, 0, 0, 152, 71},    {0, 0, 71, 0, 0, 152, 71},
        {71, 71, 71, 71, 71, 71, 71}, {0, 0, 71, 0, 71, 71, 71},
        {0, 0, 71, 71, 0, 152, 71},   {152, 152, 152, 152, 152, 152, 152},
        {71, 71, 71, 71, 71, 71, 71},
    };
    // A sparse value owns more than one plain block and needs its own release function. The test
    // looks at the current type, because after a success the left slot holds the result and may
    // have changed kind.
    const auto release_any = [](ValueDescriptor* v) {
        if (type_code(v) == SPARSEMAT && !(v->type & tw::EMPTY)) {
            if (value_owns_data(v)) sparse_value_free(v);
            // The flag stops a later release from freeing the same matrix again.
            v->type |= tw::NOT_OWNED;
        } else {
            release(v);
        }
    };
    for (const Family& f : families) {
        // Addition accepts strings that the other three refuse, and it is not symmetric: a string
        // plus an array works, while an array plus a string gives 71.
        const auto& table = f.driver == op_plus ? plus_table : other_table;
        for (int a = 0; a < 7; ++a)
            for (int b = 0; b < 7; ++b) {
                SCOPED_TRACE(std::string(f.name) + " kinds " + std::to_string(a) + "," +
                             std::to_string(b));
                // Built anew for each pair, since a successful driver changes the left and
                // consumes the right.
                ValueDescriptor l = of_kind(Kind(a)), r = of_kind(Kind(b));
                const int status = f.driver(nullptr, &l, &r);
                EXPECT_EQ(status, table[a][b]);
                release_any(&l);
                if (status != 0) release_any(&r); // on success the right is consumed
            }
        // A non-inline left that is an assignment target comes first.
        ValueDescriptor l = matrix(1, 1, {1}), r = scalar(1);
        // The pair of types would be accepted, so 105 comes from the flag alone. The left block is
        // still the test's to release afterwards.
        l.type |= tw::TARGET;
        EXPECT_EQ(f.driver(nullptr, &l, &r), 105);
        release(&l);
    }
}

TEST(ElementwiseDrivers, StringsTakePartInAdditionAsTheirFirstEightBytes) {
    ValueDescriptor l = string_value("ab"), r = scalar(0);
    ASSERT_EQ(op_plus(nullptr, &l, &r), 0);
    EXPECT_EQ(type_code(&l), uint32_t(MAT));
    // Adding 0 leaves the value unchanged, so the expected word is the string's own bytes, padded
    // with zeros to eight.
    const char bytes[8] = {'a', 'b', 0, 0, 0, 0, 0, 0};
    double x;
    memcpy(&x, bytes, 8);
    expect_words(l, {x});
    release(&l);

    l = matrix(1, 2, {1, 2});
    r = string_value("abcdefghij"); // only the first eight bytes count
    ASSERT_EQ(op_plus(nullptr, &l, &r), 0);
    memcpy(&x, "abcdefgh", 8);
    // The string counts as a single element and is added to each element of the row.
    expect_words(l, {1 + x, 2 + x});
    release(&l);
}

TEST(ElementwiseDrivers, ResultBlocksAndOwnership) {
    // ./ and .* write an owned operand block of the result's size.
    ValueDescriptor l = matrix(100, 100, std::vector<double>(10000, 3.0)), r = scalar(2);
    // The address is kept so that the check after the call can tell a reused block from a newly
    // allocated one.
    void* block = l.data;
    ASSERT_EQ(op_dotdiv(nullptr, &l, &r), 0);
    EXPECT_EQ(l.data, block);
    // Looking at the last of the 10000 elements shows that the in-place division ran to the end: 3
    // / 2 = 1.5.
    EXPECT_EQ(words(l)[9999], 1.5);
    release(&l);

    l = scalar(2);
    r = matrix(1, 3, {1, 2, 3});
    // The inline left has no block to write to, so the result has to move into the right's block
    // and become its owner.
    block = r.data;
    ASSERT_EQ(op_dotmult(nullptr, &l, &r), 0);
    EXPECT_EQ(l.data, block);
    // The full type word is compared, so no ownership or other flag may be left on the result.
    EXPECT_EQ(l.type, uint32_t(MAT));
    expect_words(l, {2, 4, 6});
    release(&l);

    // A real left against a complex right of its shape: only the right's block fits.
    l = matrix(1, 2, {1, 2});
    r = matrix(1, 2, {3, 4, 1, 1}, true);
    block = r.data;
    ASSERT_EQ(op_dotmult(nullptr, &l, &r), 0);
    EXPECT_EQ(l.data, block);
    // The right is 3 + 1i and 4 + 1i, so the products are 3 + 1i and 8 + 2i. That takes four
    // words, and the left block has two.
    expect_words(l, {3, 8, 1, 2});
    release(&l);

    // A borrowed block is neither written nor freed, for every family.
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        double borrowed[3] = {4, 8, 12};
        // Starting from a cleared descriptor keeps flags and fields of the previous result out of
        // the borrowed operand.
        l = ValueDescriptor{};
        l.type = MAT | tw::BORROWED;
        l.data = borrowed;
        l.count = 3;
        l.rows = 1;
        l.cols = 3;
        r = scalar(4);
        ASSERT_EQ(f.driver(nullptr, &l, &r), 0);
        EXPECT_NE(l.data, static_cast<void*>(borrowed));
        EXPECT_TRUE(value_owns_data(&l));
        // The first and last elements still hold 4 and 12, so the driver wrote its result
        // elsewhere.
        EXPECT_EQ(borrowed[0], 4);
        EXPECT_EQ(borrowed[2], 12);
        release(&l);
    }
}

// Supplies a workspace with metadata tables. Unlike an operand stack, it does not track values, so
// each test drops and releases its own.
class ElementwiseDataframes : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(metadata_tables_create(&ws), 0); }
    void TearDown() override { metadata_tables_free(&ws); }

    ValueDescriptor dataframe(int64_t rows, int64_t cols) {
        metainfoRecord* m = metainfo_create(&ws, uint64_t(cols));
        for (int64_t i = 0; i < cols; ++i) metadata_default_column_name(&ws, m, uint64_t(i));
        ValueDescriptor v = matrix(rows, cols, std::vector<double>(size_t(rows * cols), 1.0));
        v.type |= tw::DATAFRAME;
        v.inl.d = m->key;
        return v;
    }
    // The key is the one read before the call, so this holds just when the value is still a
    // dataframe and the record it started with is still in the tables.
    bool has_record(const ValueDescriptor& v, uint32_t key) {
        return value_is_dataframe(&v) && metainfo_lookup(&ws, key) != nullptr;
    }
    // The metadata goes first, while the descriptor still carries the key of its record.
    void drop(ValueDescriptor* v) {
        value_drop_metadata(&ws, v);
        release(v);
    }

    WorkspaceInfo ws{};
};

TEST_F(ElementwiseDataframes, LeftKeepsColumnsWhileTheyDoNotGrow) {
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        // A 5 x 3 with a 1 x 3 stays at three columns, so the names still fit and the record is
        // kept. The scalar step below runs on that result.
        ValueDescriptor l = dataframe(5, 3), r = matrix(1, 3, {1, 2, 4});
        uint32_t key = value_metainfo_key(&l);
        ASSERT_EQ(f.driver(&ws, &l, &r), 0);
        EXPECT_TRUE(has_record(l, key));
        r = scalar(2);
        ASSERT_EQ(f.driver(&ws, &l, &r), 0);
        EXPECT_TRUE(has_record(l, key));
        drop(&l);

        l = dataframe(5, 1);
        key = value_metainfo_key(&l);
        // One column grows to three here, and a single name cannot describe them, so the result
        // becomes a plain matrix.
        r = matrix(1, 3, {1, 2, 4});
        ASSERT_EQ(f.driver(&ws, &l, &r), 0);
        EXPECT_FALSE(value_is_dataframe(&l));
        // The record itself must be gone from the tables, not just the flag from the value.
        EXPECT_EQ(metainfo_lookup(&ws, key), nullptr);
        release(&l);

        // A right dataframe never passes its columns on.
        l = matrix(5, 3, std::vector<double>(15, 2.0));
        r = dataframe(5, 3);
        // Read before the call, because the right operand is consumed by it and its descriptor can
        // no longer be relied on.
        key = value_metainfo_key(&r);
        ASSERT_EQ(f.driver(&ws, &l, &r), 0);
        EXPECT_FALSE(value_is_dataframe(&l));
        EXPECT_EQ(metainfo_lookup(&ws, key), nullptr);
        release(&l);
    }
}

TEST_F(ElementwiseDataframes, RightColumnsAreDroppedEvenWhenTheShapesFail) {
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        ValueDescriptor l = matrix(2, 2, {1, 2, 3, 4}), r = dataframe(3, 3);
        const uint32_t key = value_metainfo_key(&r);
        ASSERT_EQ(f.driver(&ws, &l, &r), 36);
        // The failed call has already taken the metadata off the right operand, but its block
        // remains and is released below. A caller cannot expect to get the dataframe back
        // unchanged after error 36.
        EXPECT_FALSE(value_is_dataframe(&r));
        EXPECT_EQ(metainfo_lookup(&ws, key), nullptr);
        release(&l);
        release(&r);
    }
    // Division drops them before it looks at the types at all.
    ValueDescriptor l = string_value("x"), r = dataframe(1, 2);
    const uint32_t key = value_metainfo_key(&r);
    // The string on the left makes division refuse the pair with 71, yet the right's record is
    // already gone by then.
    ASSERT_EQ(op_dotdiv(&ws, &l, &r), 71);
    EXPECT_EQ(metainfo_lookup(&ws, key), nullptr);
    release(&l);
    release(&r);
}
