// strlen and strindx over dataframes: cells are measured and searched through
// their column records (labels and dates), number columns by their packed
// characters, special values by their printed texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "df_metadata.h"
#include "exec_context.h"
#include "opcodes.h"
#include "strings/strings_handlers.h"

namespace {

// Packs up to eight characters into the bytes of a double, the rest zero. A text of exactly eight,
// such as "abcdefgh", fills it with no terminating NUL, and longer ones are cut.
double chars(const char* text) {
    char b[8] = {};
    memcpy(b, text, strnlen(text, 8));
    double x;
    memcpy(&x, b, 8);
    return x;
}

// Holds a workspace with its metadata tables, one call frame and eight value slots. The tests
// place operands from slot 1 up and pass the handler the index of the last one; a successful
// handler returns 1, the slot where its result lies.
class DataframeTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(metadata_tables_create(&ws), 0);
        strcpy(ws.missing_value_text, "NA");
        ctx = std::make_unique<ExecContext>();
        ctx->frames[0] = CallFrame{};
        ctx->frame = &ctx->frames[0];
        stack.assign(8, ValueDescriptor{});
    }
    // The slots go before the tables, since a dataframe in a slot refers by key to records kept in
    // the workspace.
    void TearDown() override {
        for (ValueDescriptor& v : stack) value_release_typed(&ws, &v);
        metadata_tables_free(&ws);
    }
    // Two rows: a category column (labels "low", "high") and a number column
    // (or a second category column, labels "x", "bow").
    ValueDescriptor frame(std::vector<double> cells, bool number_second = true) {
        // The record lists column ids in order; each column's type and labels are then reached
        // through column_lookup on its id.
        metainfoRecord* m = metainfo_create(&ws, 2);
        for (int i = 0; i < 2; ++i) metadata_default_column_name(&ws, m, uint64_t(i));
        columnMetadata* cat = column_lookup(&ws, m->ids[0]);
        cat->type = COLUMN_CATEGORY;
        label_table_create(cat, 4);
        // Labels are keyed by the number stored in the cell, so a cell of 1 in this column reads
        // "high". The table receives a heap copy of each text.
        tbbIntStrHashInsert(column_labels(cat), 0, strdup("low"));
        tbbIntStrHashInsert(column_labels(cat), 1, strdup("high"));
        column_lookup(&ws, m->ids[1])->type = number_second ? COLUMN_NUMBER : COLUMN_CATEGORY;
        if (!number_second) {
            columnMetadata* second = column_lookup(&ws, m->ids[1]);
            label_table_create(second, 4);
            tbbIntStrHashInsert(column_labels(second), 0, strdup("x"));
            tbbIntStrHashInsert(column_labels(second), 1, strdup("bow"));
        }
        ValueDescriptor v{};
        auto* d = static_cast<double*>(malloc(cells.size() * 8));
        memcpy(d, cells.data(), cells.size() * 8);
        // The cells are laid out row by row, so four values are needed: the first two are row one.
        // The block is malloc'd and not freed here, as the descriptor carries it on.
        value_set_dataframe(&v, d, 2, 2, m->key);
        return v;
    }
    // Copies the elements out in storage order, so a result can be compared whole with an expected
    // list.
    std::vector<double> numbers(const ValueDescriptor& v) {
        const double* d = static_cast<const double*>(v.data);
        return std::vector<double>(d, d + v.rows * v.cols);
    }

    WorkspaceInfo ws{};
    std::unique_ptr<ExecContext> ctx;
    std::vector<ValueDescriptor> stack;
};

TEST_F(DataframeTexts, LengthsThroughTheColumns) {
    // Built from its bits, because the missing value is told by its exact pattern.
    const double missing = [] {
        const uint64_t b = MISSING_DEFAULT_BITS;
        double x;
        memcpy(&x, &b, 8);
        return x;
    }();
    // Packed characters that read as a normal number count as characters.
    stack[1] = frame({1, chars("abcdefgh"), missing, INFINITY});
    ASSERT_EQ(intrinsic_strlen(&ws, ctx.get(), stack.data(), nullptr, 1), 1);
    EXPECT_EQ(type_code(&stack[1]), uint32_t(MAT));
    EXPECT_FALSE(value_is_dataframe(&stack[1]));
    // Row one is "high" (4) and the eight packed characters (8). Row two is the missing value,
    // printed as the workspace's "NA" (2), and infinity, whose text has four characters.
    EXPECT_EQ(numbers(stack[1]), (std::vector<double>{4, 8, 2, 4}));
}

TEST_F(DataframeTexts, SearchedThroughTheirLabels) {
    // This handler finds a marker in slot 1 below its operands: the frame in slot 2 and the text
    // sought in slot 3. The result replaces the marker.
    value_set_marker(&stack[1], STRINDX);
    stack[2] = frame({1, 0, 0, 1}, false);
    ASSERT_EQ(value_set_string_copy(&stack[3], "ow"), 0);
    ASSERT_EQ(intrinsic_strindx(&ws, ctx.get(), stack.data(), nullptr, 3), 1);
    // The slots above the result are dead: their blocks moved or were freed.
    stack[2].type |= tw::NOT_OWNED;
    stack[3].type |= tw::NOT_OWNED;
    // The cells read "high", "x", "low", "bow". Positions count from 1, so "ow" is at 2 in both
    // "low" and "bow", and 0 means not found.
    EXPECT_EQ(numbers(stack[1]), (std::vector<double>{0, 0, 2, 2}));
}

} // namespace

namespace {

TEST_F(DataframeTexts, LabelsBecomeCharacterElements) {
    // No marker here: the operand sits in slot 1 and the result takes its place.
    stack[1] = frame({1, 0, 0, 1}, false);
    ASSERT_EQ(intrinsic_satocv(&ws, ctx.get(), stack.data(), nullptr, 1), 1);
    EXPECT_EQ(type_code(&stack[1]), uint32_t(MAT));
    ASSERT_EQ(stack[1].rows * stack[1].cols, 4);
    const double* d = static_cast<const double*>(stack[1].data);
    // Comparing doubles compares the packed bytes, so the unused bytes after a short label must be
    // zero, as chars() leaves them.
    EXPECT_EQ(d[0], chars("high"));
    EXPECT_EQ(d[1], chars("x"));
    EXPECT_EQ(d[2], chars("low"));
    EXPECT_EQ(d[3], chars("bow"));
    // A number column is refused.
    stack[2] = frame({1, 2, 3, 4});
    // The last argument now names slot 2, so the earlier result in slot 1 is not the operand.
    EXPECT_EQ(intrinsic_satocv(&ws, ctx.get(), stack.data(), nullptr, 2), -733);
}

} // namespace

namespace {

TEST_F(DataframeTexts, TextColumnsReadAsNumberColumns) {
    ValueDescriptor v{};
    {
        metainfoRecord* m = metainfo_create(&ws, 2);
        const char* names[] = {"a", "b"};
        for (int i = 0; i < 2; ++i) {
            // The columns get their own names so that the end of the test can see them kept
            // through the conversion.
            columnMetadata* c = metadata_named_column(&ws, m, uint64_t(i), names[i]);
            c->type = COLUMN_CATEGORY;
            label_table_create(c, 4);
            // Key 0 holds a text that reads as a number, different in each column; key 1 holds
            // "x", which does not.
            tbbIntStrHashInsert(column_labels(c), 0, strdup(i ? "2.5" : "-1e3"));
            tbbIntStrHashInsert(column_labels(c), 1, strdup("x"));
        }
        auto* d = static_cast<double*>(malloc(4 * 8));
        const double cells[] = {0, 0, 1, 0};
        memcpy(d, cells, sizeof cells);
        value_set_dataframe(&v, d, 2, 2, m->key);
    }
    // The local descriptor is never released, which leaves the slot as the one that TearDown
    // releases.
    stack[1] = v;
    ASSERT_EQ(intrinsic_strtof(&ws, ctx.get(), stack.data(), nullptr, 1, STRTOF), 1);
    ASSERT_TRUE(value_is_dataframe(&stack[1]));
    EXPECT_FALSE(value_is_complex(&stack[1]));
    // Row one reads "-1e3" and "2.5". In row two the first cell has key 1, and its "x" becomes 0
    // instead of failing the call.
    EXPECT_EQ(numbers(stack[1]), (std::vector<double>{-1000, 2.5, 0, 2.5}));
    for (int i = 0; i < 2; ++i) {
        // The record is looked up by the result's own key, so the check holds whether or not the
        // conversion made a new one.
        const columnMetadata* c =
            column_lookup(&ws, metainfo_lookup(&ws, value_metainfo_key(&stack[1]))->ids[i]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->type, uint32_t(COLUMN_NUMBER));
        EXPECT_STREQ(c->name, i ? "b" : "a");
    }
    // A number column is refused.
    stack[2] = frame({1, 2, 3, 4});
    EXPECT_EQ(intrinsic_strtof(&ws, ctx.get(), stack.data(), nullptr, 2, STRTOFCPLX), -71);
}

} // namespace

namespace {

TEST_F(DataframeTexts, NtosPrintsLabelsAndNumbers) {
    value_set_marker(&stack[1], NTOS);
    stack[2] = frame({1, 0.5, 0, 1e-7});
    ASSERT_EQ(intrinsic_ntos(&ws, ctx.get(), stack.data(), nullptr, 2), 1);
    // TearDown walks all eight slots; the flag keeps it from releasing the operand's block a
    // second time.
    stack[2].type |= tw::NOT_OWNED;
    ASSERT_EQ(type_code(&stack[1]), uint32_t(STRARRAY));
    // Keys 1 and 0 print as their labels, the other column as numbers in short form: 1e-7 gets a
    // two-digit exponent.
    const char* want[] = {"high", "0.5", "low", "1e-07"};
    for (int k = 0; k < 4; ++k) EXPECT_STREQ(value_string_ptr_at(&stack[1], k), want[k]) << k;
}

} // namespace
