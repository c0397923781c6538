// sumc, sumr, meanc, prodc and prodr: result shapes and slots, the fixed order
// of additions and multiplications (checked bit for bit against a plain loop),
// the complex products' full formula and the array slices' layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "df_metadata.h"
#include "matrix/reductions.h"
#include "../linalg/linalg_fixture.h"

using namespace la;
using opt::expect_words;
using opt::words;

namespace {

using Handler = int (*)(WorkspaceInfo*, ValueDescriptor*, tbbAddressHash*, const uint32_t*, int);

// Pushes the operand and runs the handler without a workspace, so a dataframe must not come
// through here. On success the result replaces the operand in slot 1. A negative return empties
// the stack, and s[1] is not to be read after it.
int call(Stack& s, Handler h, const ValueDescriptor& arg) {
    s.push(arg);
    const int r = h(nullptr, s.data(), nullptr, &s.frame_base, s.top);
    if (r < 0) s.top = 0;
    return r;
}

// An owned ARRAY: the orders, then the element words.
ValueDescriptor array(const std::vector<double>& orders, const std::vector<double>& elements,
                      bool complex = false) {
    // Orders and elements share one buffer of doubles, orders first. Complex elements come as all
    // real parts, then all imaginary parts: orders {2} with {1, 3, 2, 4} hold 1 + 2i and 3 + 4i.
    std::vector<double> all = orders;
    all.insert(all.end(), elements.begin(), elements.end());
    ValueDescriptor v = matrix(1, static_cast<int64_t>(all.size()), all, complex);
    // This assignment replaces the whole type word that matrix() set, so the complex flag has to
    // be put in again.
    v.type = ARRAY | (complex ? tw::COMPLEX : 0);
    // For an ARRAY, rows counts the dimensions, not the elements: orders {2, 3} give 2.
    v.rows = static_cast<int64_t>(orders.size());
    return v;
}

constexpr double INF = std::numeric_limits<double>::infinity();

} // namespace

// The expected signs and roundings follow from the start value of each chain. In the first case
// 1e16 + 1 rounds back to 1e16, so adding -1e16 leaves 0.0 and not 1.
TEST(Reductions, MatrixShapes) {
    // A sum starts from +0.0, and 0.0 + -0.0 is +0.0; a product starts from 1.0, and 1.0 * -0.0
    // stays -0.0. This operand therefore tells the two start values apart.
    const double nz = -0.0;
    const struct {
        const char* name;
        Handler h;
        ValueDescriptor arg;
        uint32_t code;
        // Read for matrix results only; the scalar cases fill them with 0.
        int64_t rows, cols;
        // A complex result lists its real block before its imaginary block: {4, -3} is the single
        // element 4 - 3i.
        std::vector<double> want;
    } cases[] = {
        {"sumc of a real column is a scalar",
         intrinsic_sumc,
         matrix(3, 1, {1e16, 1, -1e16}),
         SCALAR,
         0,
         0,
         {0.0}},
        {"sumr of a real row is a scalar",
         intrinsic_sumr,
         matrix(1, 2, {nz, nz}),
         SCALAR,
         0,
         0,
         {0.0}},
        {"sumc of a complex column stays a matrix",
         intrinsic_sumc,
         matrix(2, 1, {1, 3, 2, -5}, true),
         MAT,
         1,
         1,
         {4, -3}},
        {"sumc of a row is its column, -0 as +0",
         intrinsic_sumc,
         matrix(1, 3, {nz, 2, 3}),
         MAT,
         3,
         1,
         {0.0, 2, 3}},
        {"sumr of a 2 x 3", intrinsic_sumr, matrix(2, 3, {1, 2, 3, 4, 5, 6}), MAT, 2, 1, {6, 15}},
        {"meanc of 1 x 1 is (0 + x) / 1", intrinsic_meanc, matrix(1, 1, {nz}), MAT, 1, 1, {0.0}},
        {"meanc of a column is 1 x 1",
         intrinsic_meanc,
         matrix(3, 1, {1, 2, 4}),
         MAT,
         1,
         1,
         {7.0 / 3.0}},
        {"prodc of 1 x 1 keeps -0", intrinsic_prodc, matrix(1, 1, {nz}), MAT, 1, 1, {nz}},
        {"prodc of a column is 1 x 1", intrinsic_prodc, matrix(3, 1, {2, 3, 4}), MAT, 1, 1, {24}},
        {"prodr of a row is 1 x 1", intrinsic_prodr, matrix(1, 3, {2, 3, 4}), MAT, 1, 1, {24}},
        {"prodr of a 2 x 3",
         intrinsic_prodr,
         matrix(2, 3, {1, 2, 3, 4, 5, 6}),
         MAT,
         2,
         1,
         {6, 120}},
        {"prodr of no columns", intrinsic_prodr, matrix(2, 0, {}), MAT, 2, 1, {1, 1}},
        {"prodc of (1 + 2i; 3 + 4i)",
         intrinsic_prodc,
         matrix(2, 1, {1, 3, 2, 4}, true),
         MAT,
         1,
         1,
         {-5, 10}},
        {"prodr, complex", intrinsic_prodr, matrix(1, 2, {1, 3, 2, 4}, true), MAT, 1, 1, {-5, 10}},
        // 1 + 0i times inf i by the full formula: 0 * 1 - inf * 0 is NaN.
        {"prodc, infinite imaginary part",
         intrinsic_prodc,
         matrix(1, 1, {0, INF}, true),
         MAT,
         1,
         1,
         {std::nan(""), INF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        ASSERT_EQ(call(s, c.h, c.arg), 1);
        ASSERT_EQ(type_code(&s[1]), c.code);
        // A scalar keeps its value in the descriptor itself, so there is no buffer to own and no
        // shape to compare.
        if (c.code == SCALAR) {
            EXPECT_EQ(s[1].type & tw::NOT_OWNED, tw::NOT_OWNED);
        } else {
            EXPECT_TRUE(value_owns_data(&s[1]));
            EXPECT_EQ(s[1].rows, c.rows);
            EXPECT_EQ(s[1].cols, c.cols);
        }
        // A NaN equals nothing, itself included, so this case is checked word by word. The
        // imaginary part, 1 * inf + 0 * 0, must still be exactly infinity.
        if (std::isnan(c.want[0])) {
            EXPECT_TRUE(std::isnan(words(s[1])[0]));
            EXPECT_EQ(words(s[1])[1], c.want[1]);
        } else {
            expect_words(s[1], c.want);
        }
    }
}

// Compares type words whole, not just their codes, so a flag gained or lost on the way through
// also fails the test.
TEST(Reductions, OperandsLeftAsTheyAre) {
    const double missing = opt::from_bits(MISSING_DEFAULT_BITS);
    // A scalar for every handler; a 1 x 1 and the empty matrix for the sums.
    for (Handler h :
         {intrinsic_sumc, intrinsic_sumr, intrinsic_meanc, intrinsic_prodc, intrinsic_prodr}) {
        Stack s;
        ASSERT_EQ(call(s, h, scalar(-0.0)), 1);
        EXPECT_EQ(s[1].type, tw::SCALAR_WORD);
        // Compared as bits because -0.0 == 0.0 is true; a handler that added the scalar to 0.0
        // would otherwise pass unnoticed.
        EXPECT_EQ(opt::bits_of(s[1].inl.d), opt::bits_of(-0.0));
    }
    for (Handler h : {intrinsic_sumc, intrinsic_sumr}) {
        Stack s;
        ValueDescriptor one = matrix(1, 1, {-0.0});
        // The buffer's address is noted before the call; finding it again in slot 1 shows that the
        // sums passed the matrix on without making a new one.
        const void* data = one.data;
        ASSERT_EQ(call(s, h, one), 1);
        EXPECT_EQ(s[1].data, data);
        EXPECT_EQ(s[1].type, static_cast<uint32_t>(MAT));
    }
    // The other handlers keep the empty flag on their 1 x 1 result.
    for (Handler h : {intrinsic_meanc, intrinsic_prodc, intrinsic_prodr}) {
        Stack s;
        // The empty matrix is a 1 x 1 holding the missing value, with the EMPTY flag beside it.
        // Arithmetic on the missing value gives a NaN again, which the last check relies on.
        ValueDescriptor e = matrix(1, 1, {missing});
        e.type |= tw::EMPTY;
        ASSERT_EQ(call(s, h, e), 1);
        EXPECT_EQ(s[1].type, static_cast<uint32_t>(MAT | tw::EMPTY));
        EXPECT_TRUE(std::isnan(words(s[1])[0]));
    }
}

// The operand is 2 x 3, a shape that none of the five handlers can pass through, so each has to
// produce a result in a buffer of its own.
TEST(Reductions, BorrowedOperandIsNotWritten) {
    std::vector<double> held = {1, 2, 3, 4, 5, 6};
    for (Handler h :
         {intrinsic_sumc, intrinsic_sumr, intrinsic_meanc, intrinsic_prodc, intrinsic_prodr}) {
        Stack s;
        ValueDescriptor v{};
        // The descriptor points straight into the vector's storage. The BORROWED flag set next
        // marks that memory as belonging to someone else, so it must be neither written nor freed.
        value_set_matrix(&v, held.data(), 2, 3);
        v.type |= tw::BORROWED;
        ASSERT_EQ(call(s, h, v), 1);
        EXPECT_NE(s[1].data, held.data());
        EXPECT_TRUE(value_owns_data(&s[1]));
        EXPECT_EQ(held, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    }
}

// Each column (row) is one chain of rounded operations from +0.0 (1.0) in
// storage order, whatever the width of the matrix.
TEST(Reductions, OrderOfOperationsIsFixed) {
    const int64_t r = 1000, c = 7;
    std::vector<double> x = random_values(r * c, 18);
    // Every third element is made far larger than its neighbours, so that adding in another order,
    // or in separate partial sums, would round differently and show up in the bits.
    for (size_t i = 0; i < x.size(); i += 3) x[i] *= 1e12;
    std::vector<double> factors(x.size());
    // Factors near 1 keep a product of 1000 of them from overflowing or vanishing, while each
    // multiplication still rounds.
    for (size_t i = 0; i < x.size(); ++i) factors[i] = 1.0 + x[i] * 1e-15;
    std::vector<double> col_sum(c, 0.0), col_prod(c, 1.0), row_sum(r, 0.0), mean(c);
    // One pass row by row serves both directions: each column's chain meets its elements from the
    // top down, each row's from left to right.
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) {
            col_sum[j] += x[i * c + j];
            col_prod[j] *= factors[i * c + j];
            row_sum[i] += x[i * c + j];
        }
    // The mean is one division of the finished sum. Multiplying by 1.0 / r, or dividing each term
    // first, could differ in the last bit.
    for (int64_t j = 0; j < c; ++j) mean[j] = col_sum[j] / double(r);
    const struct {
        Handler h;
        const std::vector<double>& in;
        const std::vector<double>& want;
    } cases[] = {{intrinsic_sumc, x, col_sum},
                 {intrinsic_meanc, x, mean},
                 {intrinsic_sumr, x, row_sum},
                 {intrinsic_prodc, factors, col_prod}};
    for (const auto& k : cases) {
        Stack s;
        ASSERT_EQ(call(s, k.h, matrix(r, c, k.in)), 1);
        expect_words(s[1], k.want);
    }
}

// Reductions act on the last two orders, r x c: the column-wise ones leave c x 1, the row-wise
// ones r x 1, and leading orders stay. In the last case the slices average to 2 + 3i and 6 + 7i,
// stored as 2, 6, 3, 7. A single dimension counts as one row, so sumc and meanc only reshape it.
TEST(Reductions, ArraySlices) {
    const struct {
        const char* name;
        Handler h;
        ValueDescriptor arg;
        // The expected number of dimensions, which the result holds in rows.
        int64_t dims;
        std::vector<double> want; // orders, then elements
    } cases[] = {
        {"sumc of one dimension is n x 1",
         intrinsic_sumc,
         array({4}, {1, 2, 3, 4}),
         2,
         {4, 1, 1, 2, 3, 4}},
        {"meanc of one dimension is undivided",
         intrinsic_meanc,
         array({3}, {1, 2, 4}),
         2,
         {3, 1, 1, 2, 4}},
        {"sumr of one dimension", intrinsic_sumr, array({4}, {1, 2, 3, 4}), 1, {1, 10}},
        {"prodr of one dimension", intrinsic_prodr, array({3}, {2, 3, 4}), 1, {1, 24}},
        {"prodr of one complex dimension",
         intrinsic_prodr,
         array({2}, {1, 3, 2, 4}, true),
         1,
         {1, -5, 10}},
        {"one element is left alone", intrinsic_prodc, array({1}, {5}), 1, {1, 5}},
        {"sumc of 2 x 3", intrinsic_sumc, array({2, 3}, {1, 2, 3, 4, 5, 6}), 2, {3, 1, 5, 7, 9}},
        {"meanc of 2 x 3",
         intrinsic_meanc,
         array({2, 3}, {1, 2, 3, 4, 5, 7}),
         2,
         {3, 1, 2.5, 3.5, 5}},
        {"prodc of 2 x 3",
         intrinsic_prodc,
         array({2, 3}, {1, 2, 3, 4, 5, 6}),
         2,
         {3, 1, 4, 10, 18}},
        {"sumr of 2 x 3", intrinsic_sumr, array({2, 3}, {1, 2, 3, 4, 5, 6}), 2, {2, 1, 6, 15}},
        // Two 1 x 2 slices (1 + 10i, 2 + 20i) and (3 + 30i, 4 + 40i): the real
        // results of both slices come before the imaginary ones.
        {"sumr of complex 2 x 1 x 2",
         intrinsic_sumr,
         array({2, 1, 2}, {1, 2, 3, 4, 10, 20, 30, 40}, true),
         3,
         {2, 1, 1, 3, 7, 30, 70}},
        {"sumc of complex 2 x 1 x 2",
         intrinsic_sumc,
         array({2, 1, 2}, {1, 2, 3, 4, 10, 20, 30, 40}, true),
         3,
         {2, 2, 1, 1, 2, 3, 4, 10, 20, 30, 40}},
        {"prodc of complex 2 x 2 x 1",
         intrinsic_prodc,
         array({2, 2, 1}, {1, 3, 1, 1, 2, 4, 0, 0}, true),
         3,
         {2, 1, 1, -5, 1, 10, 0}},
        {"meanc of complex 2 x 2 x 1",
         intrinsic_meanc,
         array({2, 2, 1}, {1, 3, 5, 7, 2, 4, 6, 8}, true),
         3,
         {2, 1, 1, 2, 6, 3, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        ASSERT_EQ(call(s, c.h, c.arg), 1);
        EXPECT_EQ(type_code(&s[1]), static_cast<uint32_t>(ARRAY));
        EXPECT_TRUE(value_owns_data(&s[1]));
        EXPECT_EQ(s[1].rows, c.dims);
        // The orders lie in front of the elements in the same buffer, so this one comparison
        // covers shape and values.
        expect_words(s[1], c.want);
    }
}

// Each refusal gets a fresh stack, so nothing left by one error can affect the next.
TEST(Reductions, BadOperands) {
    for (Handler h :
         {intrinsic_sumc, intrinsic_sumr, intrinsic_meanc, intrinsic_prodc, intrinsic_prodr}) {
        {
            Stack s;
            EXPECT_EQ(call(s, h, opt::string_value("abc")), -165);
        }
        {
            Stack s;
            // A plain scalar passes through all five handlers, so the TARGET flag alone causes
            // this refusal.
            ValueDescriptor t = scalar(1);
            t.type |= tw::TARGET;
            EXPECT_EQ(call(s, h, t), -105);
        }
        {
            Stack s;
            // Called directly because call() would push an operand; here the count itself is 0.
            EXPECT_EQ(h(nullptr, s.data(), nullptr, &s.frame_base, 0), -105);
        }
    }
}

// A 1 x 1 dataframe passes sumc and sumr unchanged; every other result has
// other columns than its operand and drops the dataframe and its metadata.
class ReductionsOfDataframes : public ::testing::Test {
  protected:
    // The tables must exist before dataframe() can create a record in them.
    void SetUp() override { ASSERT_EQ(metadata_tables_create(&ws), 0); }
    void TearDown() override { metadata_tables_free(&ws); }

    // Builds an owned matrix of 2.0s and a metadata record with a default name for each column.
    // The value refers to the record only by its key, kept in the inline word beside the data
    // pointer.
    ValueDescriptor dataframe(int64_t rows, int64_t cols) {
        metainfoRecord* m = metainfo_create(&ws, static_cast<uint64_t>(cols));
        for (int64_t i = 0; i < cols; ++i) metadata_default_column_name(&ws, m, i);
        std::vector<double> cells(static_cast<size_t>(rows * cols), 2.0);
        ValueDescriptor v = matrix(rows, cols, cells);
        v.type |= tw::DATAFRAME;
        v.inl.d = m->key;
        return v;
    }

    // Counts the records still held in the workspace, which shows whether a dropped dataframe took
    // its metadata with it.
    long live_metainfos() { return tbbUIntPtrHashSize(ws.metadata->metainfo); }

    WorkspaceInfo ws{};
};

TEST_F(ReductionsOfDataframes, OnlyAOneByOneSumKeepsTheDataframe) {
    for (Handler h : {intrinsic_sumc, intrinsic_sumr}) {
        Stack s;
        s.push(dataframe(1, 1));
        // The handler gets the real workspace here, since it needs the metadata tables to find the
        // operand's record.
        ASSERT_EQ(h(&ws, s.data(), nullptr, &s.frame_base, 1), 1);
        EXPECT_EQ(s[1].type, static_cast<uint32_t>(MAT | tw::DATAFRAME));
        // The record has to go along with the value: the cases below expect a count of 0 and would
        // fail on one left over from here.
        value_release(&ws, &s[1]);
    }
    const struct {
        Handler h;
        int64_t rows, cols;
        uint32_t code;
    } cases[] = {
        {intrinsic_sumc, 2, 1, SCALAR}, {intrinsic_sumr, 1, 2, SCALAR},
        {intrinsic_sumc, 2, 2, MAT},    {intrinsic_sumr, 2, 2, MAT},
        {intrinsic_meanc, 1, 1, MAT},   {intrinsic_prodc, 1, 1, MAT},
        {intrinsic_prodr, 2, 2, MAT},
    };
    for (const auto& c : cases) {
        Stack s;
        s.push(dataframe(c.rows, c.cols));
        ASSERT_EQ(c.h(&ws, s.data(), nullptr, &s.frame_base, 1), 1);
        EXPECT_EQ(type_code(&s[1]), c.code);
        EXPECT_EQ(s[1].type & tw::DATAFRAME, 0u);
        // Checked while the result is still on the stack, so the handler itself must have removed
        // the record.
        EXPECT_EQ(live_metainfos(), 0);
    }
}
