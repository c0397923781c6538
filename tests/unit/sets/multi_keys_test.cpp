// sortindmc and uniqindmc over generated tables: the row order must be the
// one the column orders and the row number give (numeric, character and
// case-blind columns, NaN classes, signed zeros), whichever sort reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "exec_context.h"
#include "sets/set_intrinsics.h"
#include "sets/sort_keys.h"

namespace {

double from_bits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// Packs up to eight bytes into a double's storage, zero-padded and without a terminator when all
// eight are used: "ab" becomes 61 62 followed by six zero bytes.
double text(const char* s) {
    char b[8] = {};
    std::memcpy(b, s, std::min<size_t>(std::strlen(s), 8));
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

// Looks at the top 16 bits with the sign masked off. 0x7FF8 and 0xFFF8 are in the class; infinity,
// 0x7FF0, is not, and neither is a NaN such as 0x7FF0000000000001, although std::isnan would
// accept it.
bool nan_class(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return ((b >> 48) & 0x7FFF) > 0x7FF0;
}

// The case-blind order as the column orders define it: the NaN class first,
// then the upper-cased bytes.
int compare_blind(const double* a, const double* b) {
    const bool na = nan_class(*a), nb = nan_class(*b);
    if (na || nb) return na == nb ? 0 : na ? -1 : 1;
    // Unsigned bytes matter here: toupper is undefined for negative values other than EOF, and a
    // plain char holding 0xE9 may be negative.
    unsigned char x[8], y[8];
    std::memcpy(x, a, 8);
    std::memcpy(y, b, 8);
    for (int i = 0; i < 8; ++i) {
        x[i] = static_cast<unsigned char>(std::toupper(x[i]));
        y[i] = static_cast<unsigned char>(std::toupper(y[i]));
    }
    return std::memcmp(x, y, 8);
}

// Flags 0 and 3 are singled out; any other value falls through to the numeric order.
int compare_cell(double flag, const double* a, const double* b) {
    if (flag == 0.0) return compare_char_key(a, b);
    if (flag == 3.0) return compare_blind(a, b);
    return compare_numeric_key(a, b);
}

// The expected rows (1-based): all rows ordered by their keys, then by row
// number; uniq keeps the first row of each key.
std::vector<double> expected_rows(const std::vector<double>& data, int64_t n, int64_t k,
                                  const std::vector<double>& flags, bool uniq) {
    std::vector<int64_t> rows(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) rows[size_t(i)] = i;
    // The table is row-major, so column j of row r is at r * k + j. The first column that differs
    // decides and later ones only break ties.
    auto cmp = [&](int64_t r, int64_t s) {
        for (int64_t j = 0; j < k; ++j)
            if (int c = compare_cell(flags[size_t(j)], &data[size_t(r * k + j)],
                                     &data[size_t(s * k + j)]))
                return c;
        return 0;
    };
    // Rows start in ascending order and the sort is stable, so equal keys stay in row order. Keys
    // 5, 3, 5 give rows 2, 1, 3, or 2, 1 with uniq, since equal keys are neighbours by then.
    std::stable_sort(rows.begin(), rows.end(), [&](int64_t r, int64_t s) { return cmp(r, s) < 0; });
    std::vector<double> out;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!uniq || i == 0 || cmp(rows[i - 1], rows[i]) != 0) out.push_back(double(rows[i] + 1));
    return out;
}

class MultiKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx = std::make_unique<ExecContext>();
        ctx->frames[0] = CallFrame{};
        ctx->frame = &ctx->frames[0];
        stack.assign(4, ValueDescriptor{});
    }
    void TearDown() override {
        for (ValueDescriptor& v : stack) value_release_typed(&ws, &v);
    }
    // Calls the intrinsic with the table in slot 1 and the flags in slot 2, then reads the row
    // numbers back from slot 1. The arguments are fresh malloc copies, so the caller's vectors can
    // serve the next run and the expected result.
    std::vector<double> run(bool uniq, const std::vector<double>& data, int64_t n, int64_t k,
                            const std::vector<double>& flags) {
        auto* d = static_cast<double*>(std::malloc(data.size() * sizeof(double)));
        std::memcpy(d, data.data(), data.size() * sizeof(double));
        value_set_matrix(&stack[1], d, n, k);
        auto* f = static_cast<double*>(std::malloc(flags.size() * sizeof(double)));
        std::memcpy(f, flags.data(), flags.size() * sizeof(double));
        value_set_matrix(&stack[2], f, int64_t(flags.size()), 1);
        const int top = uniq ? intrinsic_uniqindmc(&ws, ctx.get(), stack.data(), nullptr, 2)
                             : intrinsic_sortindmc(&ws, ctx.get(), stack.data(), nullptr, 2);
        EXPECT_EQ(top, 1);
        std::vector<double> out;
        // A single row number can arrive as an inline scalar, as when uniq finds one distinct key,
        // so data is read only in the matrix case.
        if (type_code(&stack[1]) == SCALAR) {
            out.push_back(stack[1].inl.d);
        } else {
            const auto* r = static_cast<const double*>(stack[1].data);
            out.assign(r, r + stack[1].rows);
        }
        value_release_typed(&ws, &stack[1]);
        // Blanking the released slot keeps TearDown from releasing the same value again.
        stack[1] = ValueDescriptor{};
        return out;
    }
    WorkspaceInfo ws{};
    std::unique_ptr<ExecContext> ctx;
    std::vector<ValueDescriptor> stack;
};

TEST_F(MultiKeys, RowOrdersOfGeneratedTables) {
    // The order of entries matters: the first three are the NaN class, and character columns draw
    // from those alone.
    const double pool[] = {from_bits(0xFFF8000000000000ull),
                           from_bits(0x7FFFFFFF0000FFFFull),
                           from_bits(0x7FF4000000000001ull),
                           -0.0,
                           0.0,
                           1.5,
                           -1.5,
                           1e300,
                           -HUGE_VAL,
                           HUGE_VAL};
    const char* words[] = {"", "a", "A", "ab", "aB", "abc", "b", "B", "zz", "\xE9t\xE9"};
    // Column flags: 1 numeric, 0 character, 3 character without case.
    const std::vector<std::vector<double>> flag_sets = {
        {1},
        {0},
        {3},
        {1, 1},
        {0, 1},
        {3, 0, 1},
        {1, 1, 1},
        {1, 3, 0, 1, 1, 0, 3},
        // Eight columns: beyond the word records, the comparator's sort.
        {1, 0, 3, 1, 0, 3, 1, 1}};
    // One generator with a fixed seed runs through all cases, so adding or reordering a case
    // changes the data of those after it.
    std::mt19937_64 gen(178);
    for (const auto& flags : flag_sets)
        for (int64_t n : {2, 3, 17, 1000, 20000})
            for (int spread : {2, 5, 1000}) {
                const int64_t k = int64_t(flags.size());
                std::vector<double> data(static_cast<size_t>(n * k));
                for (int64_t i = 0; i < n; ++i)
                    for (int64_t j = 0; j < k; ++j) {
                        // One draw serves three choices: the low three bits pick a special value
                        // one time in eight, and higher bits pick which one, or the ordinary
                        // value. Spread 2 allows only the numbers 0 and 1, or the first four
                        // words, which forces long ties; spread 1000 makes numeric ties rarer and
                        // uses all ten words.
                        const uint64_t r = gen();
                        double& x = data[size_t(i * k + j)];
                        if (flags[size_t(j)] == 1)
                            x = (r % 8 == 0) ? pool[(r >> 8) % 10]
                                             : double(int64_t(r >> 16) % spread);
                        else
                            x = (r % 8 == 0) ? pool[(r >> 8) % 3]
                                             : text(words[(r >> 8) % std::min(10, spread + 2)]);
                    }
                for (bool uniq : {false, true}) {
                    const std::vector<double> want = expected_rows(data, n, k, flags, uniq);
                    ASSERT_EQ(run(uniq, data, n, k, flags), want)
                        << "columns " << k << " rows " << n << " spread " << spread << " uniq "
                        << uniq;
                }
            }
}

TEST_F(MultiKeys, ANanTakenForANumberStillSortsEveryRow) {
    // A NaN whose upper bits read 0x7FF0 equals every number in the numeric
    // order, which no key word can say: the comparator's sort takes the
    // table, and every row comes back once.
    const double odd = from_bits(0x7FF0000000000001ull);
    // Five rows of two columns, with the odd value as the first key of row 2. It equals both 3 and
    // 1, which differ from each other, so equality is not transitive and expected_rows has no
    // valid order to offer.
    const std::vector<double> data = {3, 1, odd, 2, 1, 5, 2, 2, 0, 7};
    std::vector<double> rows = run(false, data, 5, 2, {1, 1});
    // Sorting the result drops its order and leaves a check that rows 1 to 5 each occur exactly
    // once.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<double>{1, 2, 3, 4, 5}));
}

} // namespace
