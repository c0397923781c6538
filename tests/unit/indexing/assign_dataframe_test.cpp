// Indexed assignment into dataframes: whole columns take the source's column
// kinds under the target's names, partial rows need columns of one kind on
// both sides, and texts go into label columns as their keys.
#include <string>

#include "indexing_fixture.h"

namespace {

class AssignDataframe : public IndexingTest {
  protected:
    const CodeWord other_word[1] = {ASSIGN};

    // A rows x cols dataframe whose column k is named names[k] and has type
    // types[k] (a category column gets its own label table).
    ValueDescriptor dataframe(int64_t rows, const std::string& names,
                              const std::vector<uint32_t>& types) {
        const int64_t cols = static_cast<int64_t>(names.size());
        metainfoRecord* m = metainfo_create(&ws, static_cast<uint64_t>(cols));
        for (int64_t k = 0; k < cols; ++k) {
            columnMetadata* c =
                metadata_named_column(&ws, m, static_cast<uint64_t>(k), names.substr(k, 1).c_str());
            c->type = types[k];
            if (types[k] == COLUMN_CATEGORY) label_table_create_default(c);
        }
        std::vector<double> values(static_cast<size_t>(rows * cols));
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i + 1);
        ValueDescriptor v{};
        value_set_dataframe(&v, doubles(values), rows, cols, m->key);
        return v;
    }
    // A global holding the dataframe, with the reference a variable holds.
    int64_t global_df(const char* name, ValueDescriptor v) {
        metainfo_retain(&ws, value_metainfo_key(&v));
        return global(name, v);
    }

    // x[r, c] = value for the global at off; returns ASSIGN's result.
    int assign(int64_t off, ValueDescriptor r, ValueDescriptor c, ValueDescriptor value) {
        push_indexed_target(1, MAT, off);
        stack[2] = r;
        stack[3] = c;
        const CodeWord* pc = other_word;
        int top = op_commaop(&ws, stack, holder, &fb, &pc, 3);
        if (top < 0) return top;
        top = op_rbrk(&ws, stack, holder, &fb, top);
        if (top < 0) return top;
        stack[++top] = value;
        return op_assign(&ctx, &ws, stack, holder, &fb, top);
    }

    // "name:type" of each column of the value's metainfo.
    std::string columns(const ValueDescriptor* v) {
        const metainfoRecord* m = metainfo_lookup(&ws, value_metainfo_key(v));
        if (!m) return "<none>";
        std::string s;
        for (uint64_t i = 0; i < m->columns; ++i) {
            const columnMetadata* c = column_lookup(&ws, m->ids[i]);
            if (!s.empty()) s += " ";
            s += c && c->name ? c->name : "?";
            s += ":" + std::to_string(c ? c->type : 99);
        }
        return s;
    }
};

TEST_F(AssignDataframe, WholeColumnsTakeTheSourceKindsUnderTheTargetNames) {
    const int64_t x =
        global_df("x", dataframe(2, "abc", {COLUMN_NUMBER, COLUMN_NUMBER, COLUMN_NUMBER}));
    const int64_t y = global_df("y", dataframe(2, "pq", {COLUMN_CATEGORY, COLUMN_DATE}));
    ValueDescriptor source = *global_value(y);
    source.type |= tw::BORROWED;
    const uint32_t before = value_metainfo_key(global_value(x));
    ASSERT_EQ(assign(x, scalar(0), matrix(1, 2, {3, 1}), source), 0);
    const ValueDescriptor* X = global_value(x);
    EXPECT_NE(value_metainfo_key(X), before);
    EXPECT_EQ(metainfo_lookup(&ws, before), nullptr); // the old record had no other holder
    // Column 3 took p (category), column 1 took q (date); b kept its own.
    EXPECT_EQ(columns(X), "a:3 b:1 c:2");
    EXPECT_EQ(values_of(X), (std::vector<double>{2, 2, 1, 4, 5, 3}));
    // The category column shares the source's labels.
    const metainfoRecord* xm = metainfo_lookup(&ws, value_metainfo_key(X));
    const metainfoRecord* ym = metainfo_lookup(&ws, value_metainfo_key(global_value(y)));
    EXPECT_EQ(column_lookup(&ws, xm->ids[2])->extra, column_lookup(&ws, ym->ids[0])->extra);
}

TEST_F(AssignDataframe, TheWholeTargetTakesEveryColumnKind) {
    const int64_t x = global_df("x", dataframe(2, "ab", {COLUMN_NUMBER, COLUMN_NUMBER}));
    const int64_t y = global_df("y", dataframe(2, "pq", {COLUMN_DATE, COLUMN_CATEGORY}));
    ValueDescriptor source = *global_value(y);
    source.type |= tw::BORROWED;
    ASSERT_EQ(assign(x, scalar(0), scalar(0), source), 0);
    EXPECT_EQ(columns(global_value(x)), "a:3 b:2");
    EXPECT_EQ(values_of(global_value(x)), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(AssignDataframe, PartialRowsNeedColumnsOfOneKind) {
    const int64_t x = global_df("x", dataframe(2, "ab", {COLUMN_NUMBER, COLUMN_DATE}));
    const int64_t same = global_df("s", dataframe(1, "pq", {COLUMN_NUMBER, COLUMN_DATE}));
    const int64_t other = global_df("o", dataframe(1, "pq", {COLUMN_DATE, COLUMN_NUMBER}));
    ValueDescriptor source = *global_value(same);
    source.type |= tw::BORROWED;
    ASSERT_EQ(assign(x, scalar(2), scalar(0), source), 0);
    EXPECT_EQ(values_of(global_value(x)), (std::vector<double>{1, 2, 1, 2}));
    EXPECT_EQ(columns(global_value(x)), "a:1 b:3");

    source = *global_value(other);
    source.type |= tw::BORROWED;
    EXPECT_EQ(assign(x, scalar(1), scalar(0), source), -734);
    EXPECT_EQ(values_of(global_value(x)), (std::vector<double>{1, 2, 1, 2}));
}

TEST_F(AssignDataframe, TextsGoIntoNumberColumnsAsCharactersAndIntoLabelColumnsAsKeys) {
    const int64_t x = global_df("x", dataframe(2, "ab", {COLUMN_NUMBER, COLUMN_CATEGORY}));
    ASSERT_EQ(assign(x, scalar(1), scalar(1), string("ab")), 0);
    double chars = 0;
    memcpy(&chars, "ab\0\0\0\0\0\0", 8);
    EXPECT_EQ(values_of(global_value(x))[0], chars);
    // A text that is no label yet becomes one, and the cell its key.
    ASSERT_EQ(assign(x, scalar(1), scalar(2), string("red")), 0);
    const ValueDescriptor* X = global_value(x);
    const metainfoRecord* m = metainfo_lookup(&ws, value_metainfo_key(X));
    ASSERT_NE(m, nullptr);
    const columnMetadata* c = column_lookup(&ws, m->ids[1]);
    ASSERT_NE(c, nullptr);
    const char* label = tbbIntStrHashValue(column_labels(c), int32_t(values_of(X)[1]));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label, "red");
    EXPECT_EQ(assign(x, scalar(1), scalar(3), string("red")), -58);
}

} // namespace
