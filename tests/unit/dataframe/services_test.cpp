// The dataframe services that other areas build on: label normalising,
// translation and extension (copy on write), strings turned into column keys
// or dates, dataframes turned into strings, and string functions applied to
// labels.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "df_convert.h"
#include "df_metadata.h"
#include "error_numbers.h"

namespace {

// Each test builds small values in a fresh workspace, calls a service on them and reads back
// cells, labels and record keys. The builders put every descriptor into owned and return its
// address, so a service can change the value in place and TearDown still releases what it then
// holds. The lookup helpers go through the key stored in the value each time, so after a copy on
// write they show the new records. A test that needs the old record must keep its key or column
// pointer before the call.
class Services : public ::testing::Test {
  protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its tables.
    void SetUp() override { ASSERT_EQ(metadata_tables_create(&ws), 0); }
    void TearDown() override {
        // Values go before the tables, because value_release works on the workspace whose tables
        // the next step frees.
        for (ValueDescriptor& v : owned) value_release(&ws, &v);
        metadata_tables_free(&ws);
    }

    // An owned dataframe whose column j is a category column with the
    // (key, text) labels of labels[j], or a number column when there are none.
    using Labels = std::vector<std::pair<int32_t, const char*>>;
    // The row count is cells.size() / cols, so 8 cells in 4 columns make 2 rows; the cell count
    // must be a multiple of cols, which must not be zero.
    ValueDescriptor* frame(const std::vector<double>& cells, int64_t cols,
                           const std::vector<Labels>& labels) {
        metainfoRecord* m = metainfo_create(&ws, uint64_t(cols));
        for (int64_t j = 0; j < cols; ++j) {
            columnMetadata* c = metadata_default_column_name(&ws, m, uint64_t(j));
            // The size test comes first, so labels may be shorter than cols: with {} every column
            // stays a number column.
            if (size_t(j) >= labels.size() || labels[size_t(j)].empty()) continue;
            c->type = COLUMN_CATEGORY;
            EXPECT_EQ(label_table_create_default(c), 0);
            // The table gets a heap copy of each text, since the literals in labels are not memory
            // that it could free.
            for (const auto& [k, t] : labels[size_t(j)])
                tbbIntStrHashInsert(column_labels(c), k, strdup(t));
        }
        // The cells move to a malloc block that the descriptor keeps, because the caller's vector
        // is usually a temporary that ends with the calling statement.
        double* data = static_cast<double*>(malloc(cells.size() * sizeof(double)));
        memcpy(data, cells.data(), cells.size() * sizeof(double));
        ValueDescriptor v{};
        value_set_dataframe(&v, data, int64_t(cells.size()) / cols, cols, m->key);
        owned.push_back(v);
        return &owned.back();
    }

    ValueDescriptor* strings(const std::vector<const char*>& texts, int64_t rows) {
        ValueDescriptor v{};
        // Columns follow from the text count: three texts with rows = 1 give a 1x3 array, with
        // rows = 3 a 3x1 array.
        EXPECT_EQ(value_set_string_array(&v, rows, int64_t(texts.size()) / rows, texts.data()), 0);
        owned.push_back(v);
        return &owned.back();
    }

    metainfoRecord* meta(const ValueDescriptor* v) {
        return metainfo_lookup(&ws, value_metainfo_key(v));
    }
    columnMetadata* column(const ValueDescriptor* v, uint64_t j) {
        return column_lookup(&ws, meta(v)->ids[j]);
    }
    double cell(const ValueDescriptor* v, int64_t i) {
        return static_cast<const double*>(v->data)[i];
    }
    std::string label(const columnMetadata* c, int32_t k) {
        // A missing key gives a marker text, because building a std::string from a null pointer is
        // undefined.
        const char* t = tbbIntStrHashValue(column_labels(c), k);
        return t ? t : "<none>";
    }

    WorkspaceInfo ws{};
    std::deque<ValueDescriptor> owned; // stable addresses
};

// Keys 0 and 3 share the text "a", so the cells {0, 3, 3, 1} become {0, 0, 0, 1}. Key 5 occurs in
// no cell and is dropped, which leaves two of the four labels, in a new column record.
TEST_F(Services, NormalizeMergesEqualLabelsAndDropsUnusedOnes) {
    ValueDescriptor* v = frame({0, 3, 3, 1}, 1, {{{0, "a"}, {1, "b"}, {3, "a"}, {5, "unused"}}});
    metainfoRecord* m = meta(v);
    columnMetadata* r0 = column(v, 0);
    int err = 0;
    columnMetadata* r =
        category_column_normalize(&ws, m, v, static_cast<double*>(v->data), 0, &err);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r, r0);
    EXPECT_EQ(cell(v, 1), 0.0);
    EXPECT_EQ(cell(v, 2), 0.0);
    EXPECT_EQ(cell(v, 3), 1.0);
    EXPECT_EQ(tbbIntStrHashSize(column_labels(r)), 2);
    EXPECT_EQ(label(r, 0), "a");
    EXPECT_EQ(label(r, 1), "b");
    // The shared record keeps its table.
    EXPECT_EQ(tbbIntStrHashSize(column_labels(r0)), 4);
    // The new record is held by the caller, so the test gives it up itself.
    column_release_by_id(&ws, r->id);
}

TEST_F(Services, NormalizeKeepsAColumnWithoutDuplicatesAndLabelsAKeyWithoutOne) {
    // An unused label alone is no reason to copy: key 2 occurs in no cell, yet the same record
    // comes back.
    ValueDescriptor* v = frame({0, 1, 0}, 1, {{{0, "a"}, {1, "b"}, {2, "unused"}}});
    int err = 0;
    EXPECT_EQ(category_column_normalize(&ws, meta(v), v, static_cast<double*>(v->data), 0, &err),
              column(v, 0));

    // Cell 7 has no label, so the result is a new record in which key 7 gets its own number as
    // text.
    ValueDescriptor* w = frame({7, 0}, 1, {{{0, "a"}}});
    columnMetadata* r =
        category_column_normalize(&ws, meta(w), w, static_cast<double*>(w->data), 0, &err);
    ASSERT_NE(r, column(w, 0));
    EXPECT_EQ(label(r, 7), "7");
    EXPECT_EQ(label(r, 0), "a");
    column_release_by_id(&ws, r->id);

    // A column without labels gives a null result, and the reason arrives through err.
    ValueDescriptor* n = frame({1, 2}, 1, {});
    EXPECT_EQ(category_column_normalize(&ws, meta(n), n, static_cast<double*>(n->data), 0, &err),
              nullptr);
    EXPECT_EQ(err, ERR_DATAFRAME_COLUMN_TYPE);
}

TEST_F(Services, KeyTranslationReusesTextsAndAddsNewOnesAtTheFirstFreeKey) {
    ValueDescriptor* a = frame({0}, 1, {{{0, "x"}, {1, "y"}, {2, "z"}}});
    ValueDescriptor* b = frame({0}, 1, {{{0, "x"}, {1, "z"}, {4, "new"}, {5, "newer"}}});
    columnMetadata* ca = column(a, 0);
    const columnMetadata* cb = column(b, 0);
    // The caller's text table starts as the target's labels.
    tbbGenericStrIntHash t = tbbIntStrHashReverseMapShallow(column_labels(ca));
    char ba[64], bb[64];
    EXPECT_EQ(category_key_translate(t, ca, cb, ba, bb, 0), 0.0); // same text, same key
    EXPECT_EQ(category_key_translate(t, ca, cb, ba, bb, 1), 2.0); // "z" under another key
    EXPECT_EQ(category_key_translate(t, ca, cb, ba, bb, 4), 3.0); // new: the entry count
    EXPECT_EQ(label(ca, 3), "new");
    // Asking again for key 4 must give 3 again. This holds only if the new text also went into t;
    // otherwise it would be added a second time, at key 4.
    EXPECT_EQ(category_key_translate(t, ca, cb, ba, bb, 4), 3.0);
    EXPECT_EQ(category_key_translate(t, ca, cb, ba, bb, 5), 4.0);
    EXPECT_EQ(category_key_translate(t, ca, cb, ba, bb, NAN), 0.0);
    tbbGenericStrIntHashFree(t);
}

TEST_F(Services, AddingLabelsCopiesTheColumnAndLeavesTheOldMetainfo) {
    ValueDescriptor* v = frame({0, 1}, 1, {{{0, "a"}, {1, "b"}}});
    const uint32_t old_key = value_metainfo_key(v);
    // v is a stored holder, and another holder keeps the old record too.
    metainfo_retain(&ws, old_key);
    // Of the two references the call takes back the one for v, so the old record ends at a count
    // of 1 and the new one starts at 1.
    metainfo_retain(&ws, old_key);
    columnMetadata* r0 = column(v, 0);
    // The repeated "c" counts once. Two old labels plus "c" and "a" make four, with the new keys 2
    // and 3 in order of first appearance.
    ValueDescriptor* s = strings({"c", "a", "c"}, 1);
    ASSERT_EQ(category_column_add_labels(&ws, v, 0, s), 0);
    EXPECT_NE(value_metainfo_key(v), old_key);
    ASSERT_NE(metainfo_lookup(&ws, old_key), nullptr);
    EXPECT_EQ(metainfo_lookup(&ws, old_key)->ref.count.load(), 1u);
    EXPECT_EQ(meta(v)->ref.count.load(), 1u);
    columnMetadata* r = column(v, 0);
    EXPECT_NE(r, r0);
    EXPECT_EQ(tbbIntStrHashSize(column_labels(r0)), 2);
    // Every distinct text gets a new key, also one that was a label.
    EXPECT_EQ(tbbIntStrHashSize(column_labels(r)), 4);
    EXPECT_EQ(label(r, 2), "c");
    EXPECT_EQ(label(r, 3), "a");
    EXPECT_STREQ(r->name, "X1");
    // The remaining references are given back by hand: the other holder's on the old record, then
    // v's on the new one.
    metainfo_release(&ws, old_key);
    metainfo_release(&ws, value_metainfo_key(v));
    value_free_data(&ws, v, 0);
}

TEST_F(Services, StringsBecomeKeysOrDatesOfAColumn) {
    ValueDescriptor* v = frame({0, 1}, 1, {{{0, "red"}, {1, "blue"}}});
    ValueDescriptor s{};
    ASSERT_EQ(value_set_string_copy(&s, "blue"), 0);
    // The string operand is replaced in place: s turns from a string into a scalar that holds the
    // key of "blue".
    ASSERT_EQ(string_to_column_keys(&ws, v, 0, &s, false), 0);
    EXPECT_EQ(type_code(&s), SCALAR);
    EXPECT_EQ(s.inl.d, 1.0);

    ValueDescriptor* many = strings({"red", "green", "blue"}, 3);
    ASSERT_EQ(string_to_column_keys(&ws, v, 0, many, false), 0);
    EXPECT_EQ(cell(many, 0), 0.0);
    // Without the add flag an unknown text is no error; its cell gets the reserved key and the
    // other cells are still translated.
    EXPECT_EQ(cell(many, 1), double(DF_NO_LABEL_KEY));
    EXPECT_EQ(cell(many, 2), 1.0);

    // With the add flag an unknown text becomes a label of a new record.
    ValueDescriptor g{};
    ASSERT_EQ(value_set_string_copy(&g, "green"), 0);
    ASSERT_EQ(string_to_column_keys(&ws, v, 0, &g, true), 0);
    EXPECT_EQ(label(column(v, 0), int32_t(g.inl.d)), "green");
    metainfo_release(&ws, value_metainfo_key(v));
    value_free_data(&ws, v, 0);

    ValueDescriptor* numbers = frame({1, 2}, 1, {});
    ValueDescriptor n{};
    ASSERT_EQ(value_set_string_copy(&n, "1"), 0);
    EXPECT_EQ(string_to_column_keys(&ws, numbers, 0, &n, false), ERR_DATAFRAME_COLUMN_TYPE);
    // A refused conversion leaves the string as it was, so n still has to be released.
    EXPECT_EQ(type_code(&n), STRING);
    value_release(&ws, &n);

    ValueDescriptor* dates = frame({0}, 1, {});
    // The date format is what makes this number column accept strings; the same kind of column
    // without one was refused above.
    ASSERT_EQ(column_set_date_format(column(dates, 0), nullptr), 0);
    ASSERT_EQ(value_set_string_copy(&n, "2024-03-01 12:00"), 0);
    ASSERT_EQ(string_to_column_keys(&ws, dates, 0, &n, false), 0);
    EXPECT_EQ(n.inl.d, 1709294400.0);
    // The successful conversion left an inline number in n, so it can take a new string without a
    // release.
    ASSERT_EQ(value_set_string_copy(&n, "01/03/2024"), 0);
    EXPECT_EQ(string_to_column_keys(&ws, dates, 0, &n, false), ERR_DATE_FORMAT);
    EXPECT_EQ(type_code(&n), STRING);
    value_release(&ws, &n);
}

TEST_F(Services, ADataframeOfTwoLabelTablesGivesNoKeys) {
    ValueDescriptor* v = frame({0, 0}, 2, {{{0, "a"}}, {{0, "a"}}});
    ValueDescriptor s{};
    ASSERT_EQ(value_set_string_copy(&s, "a"), 0);
    // Both columns have a label table, so no single table could translate the string; the call
    // refuses and leaves s a string.
    EXPECT_EQ(check_dataframe_string_operands(&ws, v, &s), ERR_TYPE_MISMATCH);
    EXPECT_EQ(type_code(&s), STRING);
    EXPECT_EQ(check_dataframe_string_operands(&ws, &s, &s), ERR_NOT_DATAFRAME);
    value_release(&ws, &s);
}

TEST_F(Services, DataframesBecomeStrings) {
    double chars;
    // memcpy puts the eight characters into the bytes of a double unchanged. The unlabelled cell
    // is then read as text, not as a number.
    memcpy(&chars, "ABCDEFGH", 8);
    ValueDescriptor* v = frame({chars, 1}, 2, {{}, {{1, "one"}}});
    ValueDescriptor copy = *v;
    // The copy shares its cells with v, which stays in owned. The mark keeps the copy from freeing
    // them, so they are freed only once.
    copy.type |= tw::BORROWED;
    ASSERT_EQ(value_to_strings(&ws, &copy, 15, false), 0);
    EXPECT_STREQ(value_string_ptr_at(&copy, 0), "ABCDEFGH");
    EXPECT_STREQ(value_string_ptr_at(&copy, 1), "one");
    value_release(&ws, &copy);

    ValueDescriptor* n = frame({0.1, 1}, 2, {{}, {{1, "one"}}});
    copy = *n;
    copy.type |= tw::BORROWED;
    // The formatted variant prints an unlabelled cell as a number, where the call above took its
    // bytes as characters.
    ASSERT_EQ(value_to_strings_formatted(&ws, &copy, 15), 0);
    EXPECT_STREQ(value_string_ptr_at(&copy, 0), "0.1");
    value_release(&ws, &copy);
}

// Returns a new heap string and leaves its argument alone, which lets the old column keep "ab".
// The cast matters because toupper is undefined for negative char values.
char* upper_copy(const char* label, void*) {
    char* t = strdup(label);
    for (char* p = t; *p; ++p) *p = char(toupper(static_cast<unsigned char>(*p)));
    return t;
}

TEST_F(Services, StringFunctionsApplyToLabelsCopyOnWrite) {
    ValueDescriptor* v = frame({0, 1}, 2, {{{0, "ab"}}, {{1, "cd"}}});
    const uint32_t old_key = value_metainfo_key(v);
    // The old record must outlive the call, since old0 is read afterwards to show that its label
    // did not change.
    metainfo_retain(&ws, old_key);
    columnMetadata* old0 = column(v, 0);
    ASSERT_EQ(category_string_op(&ws, v, upper_copy, nullptr), 0);
    EXPECT_NE(value_metainfo_key(v), old_key);
    EXPECT_EQ(label(column(v, 0), 0), "AB");
    EXPECT_EQ(label(column(v, 1), 1), "CD");
    EXPECT_STREQ(column(v, 1)->name, "X2");
    EXPECT_EQ(label(old0, 0), "ab");

    ValueDescriptor* n = frame({1}, 1, {});
    // With no labelled column there is nothing to apply the function to, and the call reports a
    // type error.
    EXPECT_EQ(category_string_op(&ws, n, upper_copy, nullptr), ERR_DATAFRAME_COLUMN_TYPE);
    metainfo_release(&ws, old_key);
}

TEST_F(Services, CellTextsForComparisons) {
    ValueDescriptor* v = frame({0, 1}, 1, {{{0, "x"}}});
    ValueDescriptor s{};
    ASSERT_EQ(value_set_string_copy(&s, "x"), 0);
    char a[64], b[64];
    const double* cells = static_cast<const double*>(v->data);
    EXPECT_EQ(category_labels_equal(&ws, v, &cells[0], &s, static_cast<double*>(s.data), a, b, 64),
              1);
    // Key 1 has no label: its text is "1".
    EXPECT_EQ(category_labels_equal(&ws, v, &cells[1], &s, static_cast<double*>(s.data), a, b, 64),
              0);
    EXPECT_STREQ(a, "1");
    int order = 0;
    // The return value only says that a comparison took place; the result is in order. "1" sorts
    // before "x", hence a negative number.
    ASSERT_EQ(category_labels_compare(&ws, v, &cells[1], &s, static_cast<double*>(s.data), 1, a, b,
                                      64, &order),
              1);
    EXPECT_LT(order, 0);
    // Two strings without a dataframe give -1, which differs from 0 for unequal texts, so the
    // result must not be used as a plain truth value.
    EXPECT_EQ(category_labels_equal(&ws, &s, static_cast<double*>(s.data), &s,
                                    static_cast<double*>(s.data), a, b, 64),
              -1);
    value_release(&ws, &s);
}

TEST_F(Services, AggregatedRowsPutTheGroupColumnFirst) {
    ValueDescriptor* v = frame({1, 2, 3, 4, 5, 6, 7, 8}, 4, {{}, {}, {{0, "g"}}, {}});
    double* rows = static_cast<double*>(malloc(4 * sizeof(double)));
    for (int i = 0; i < 4; ++i) rows[i] = i;
    // Index 2 counts from zero, so X3 moves to the front and the others keep their order. The
    // value takes over the rows block, which the test therefore does not free.
    ASSERT_EQ(aggregate_result_install(&ws, v, 2, rows, 1), 0);
    EXPECT_EQ(v->rows, 1);
    EXPECT_EQ(v->count, 4u);
    std::vector<std::string> names;
    for (uint64_t j = 0; j < 4; ++j) names.push_back(column(v, j)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"X3", "X1", "X2", "X4"}));
    EXPECT_EQ(column(v, 0)->type, uint32_t(COLUMN_CATEGORY));

    // Grouped by the first column the metadata stays as it was.
    const uint32_t key = value_metainfo_key(v);
    // Eight cells for two rows of the same four columns.
    rows = static_cast<double*>(calloc(8, sizeof(double)));
    ASSERT_EQ(aggregate_result_install(&ws, v, 0, rows, 2), 0);
    EXPECT_EQ(value_metainfo_key(v), key);
    EXPECT_TRUE(value_has_metadata(v));
}

TEST(ScratchTables, TextsSortInByteOrderAndPairsByKey) {
    // "10" comes before "2" because bytes are compared, not numbers. The last text starts with
    // byte 0xC3 and sorts last only if bytes count as unsigned.
    std::vector<std::string> in = {"b", "B", "10", "2", "a", "\xc3\xa9"};
    std::vector<char*> p;
    for (auto& s : in) p.push_back(s.data());
    tbb_sort_sa_list(p.data(), long(p.size()), 0);
    std::vector<std::string> out(p.begin(), p.end());
    EXPECT_EQ(out, (std::vector<std::string>{"10", "2", "B", "a", "b", "\xc3\xa9"}));

    tbbIntStrHash h = tbbIntStrHashCreate();
    tbbIntStrHashInsert(h, 9, strdup("nine"));
    tbbIntStrHashInsert(h, -1, strdup("minus"));
    tbbIntStrHashInsert(h, 3, strdup("three"));
    int32_t* keys;
    char** texts;
    long n;
    ASSERT_EQ(tbbIntStrHashPairs(h, &keys, &texts, &n, 1), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(keys[0], -1);
    EXPECT_EQ(keys[2], 9);
    EXPECT_STREQ(texts[1], "three");
    // The keys and texts are copies apart from the table, so each text and both arrays are freed
    // here and the table separately.
    for (long i = 0; i < n; ++i) free(texts[i]);
    free(texts);
    free(keys);
    tbbIntStrHashFree(h);

    int32_t pairs[] = {3, 0, 1, 1, 3, 2, 0, 3};
    // The count is in pairs, not integers: (3,0) (1,1) (3,2) (0,3) become (0,3) (1,1) (3,0) (3,2).
    tbb_sort_struct_ints(pairs, 4, 1);
    EXPECT_EQ(std::vector<int32_t>(pairs, pairs + 8),
              (std::vector<int32_t>{0, 3, 1, 1, 3, 0, 3, 2}));
}

} // namespace
