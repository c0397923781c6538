// Column metadata of dataframe index reads: selected columns in selection
// order, the source's own record for every column in order, and equal
// selections sharing one derived record through the selection cache.
#include <string>

#include "indexing_fixture.h"

namespace {

class ColumnMetadata : public IndexingTest {
  protected:
    const CodeWord other_word[1] = {ASSIGN};

    void SetUp() override {
        IndexingTest::SetUp();
        // A 2x3 dataframe of columns a, b, c held by the global df.
        metainfoRecord* m = metainfo_create(&ws, 3);
        ASSERT_NE(m, nullptr);
        for (uint64_t i = 0; i < 3; ++i)
            ASSERT_NE(metadata_named_column(&ws, m, i, std::string(1, char('a' + i)).c_str()),
                      nullptr);
        source_key = m->key;
        metainfo_retain(&ws, source_key);
        ValueDescriptor v{};
        value_set_dataframe(&v, doubles({1, 2, 3, 4, 5, 6}), 2, 3, source_key);
        df = global("df", v);
    }

    // Reads df[rows, cols] through ',' and "]" into slot 1; returns the top.
    int read(ValueDescriptor rows, ValueDescriptor cols) {
        push_reference(1, MAT, df);
        stack[2] = rows;
        stack[3] = cols;
        const CodeWord* pc = other_word;
        int top = op_commaop(&ws, stack, holder, &fb, &pc, 3);
        if (top < 0) return top;
        return op_rbrk(&ws, stack, holder, &fb, top);
    }

    // The names of the columns that the metainfo key lists.
    std::string names(uint32_t key) {
        const metainfoRecord* m = metainfo_lookup(&ws, key);
        if (!m) return "<none>";
        std::string s;
        for (uint64_t i = 0; i < m->columns; ++i) {
            const columnMetadata* c = column_lookup(&ws, m->ids[i]);
            s += c && c->name ? c->name : "?";
        }
        return s;
    }

    uint32_t result_key() const { return value_metainfo_key(&stack[1]); }
    void drop_result() { value_release_typed(&ws, &stack[1]); }

    int64_t df = 0;
    uint32_t source_key = 0;
};

TEST_F(ColumnMetadata, SelectedColumnsInOrderAndSharedByEqualSelections) {
    ASSERT_EQ(read(scalar(0), matrix(1, 2, {3, 1})), 1);
    EXPECT_TRUE(value_has_metadata(&stack[1]));
    const uint32_t first = result_key();
    EXPECT_NE(first, source_key);
    EXPECT_EQ(names(first), "ca");
    EXPECT_EQ(values_of(&stack[1]), (std::vector<double>{3, 1, 6, 4}));
    drop_result();
    // The same columns with other rows: the cached record, alive in the cache.
    ASSERT_EQ(read(scalar(2), matrix(1, 2, {3, 1})), 1);
    EXPECT_EQ(result_key(), first);
    EXPECT_EQ(values_of(&stack[1]), (std::vector<double>{6, 4}));
    drop_result();
    // Another order is another selection.
    ASSERT_EQ(read(scalar(0), matrix(1, 2, {1, 3})), 1);
    EXPECT_NE(result_key(), first);
    EXPECT_EQ(names(result_key()), "ac");
}

TEST_F(ColumnMetadata, EveryColumnInOrderKeepsTheSourceRecord) {
    ASSERT_EQ(read(scalar(1), matrix(1, 3, {1, 2, 3})), 1);
    EXPECT_EQ(result_key(), source_key);
    drop_result();
    ASSERT_EQ(read(scalar(1), scalar(0)), 1);
    EXPECT_EQ(result_key(), source_key);
}

TEST_F(ColumnMetadata, AnEvictedRecordLivesOnWhileAVariableHoldsIt) {
    ws.metadata->cache_capacity = 1;
    ASSERT_EQ(read(scalar(0), matrix(1, 2, {2, 1})), 1);
    const uint32_t held = result_key();
    metainfo_retain(&ws, held); // as an assignment into a variable does
    drop_result();
    // A second selection evicts the first from the one-entry cache.
    ASSERT_EQ(read(scalar(0), matrix(1, 2, {3, 2})), 1);
    EXPECT_EQ(names(result_key()), "cb");
    drop_result();
    EXPECT_EQ(names(held), "ba");
    // The first selection is derived anew, with the same columns.
    ASSERT_EQ(read(scalar(0), matrix(1, 2, {2, 1})), 1);
    EXPECT_NE(result_key(), held);
    EXPECT_EQ(names(result_key()), "ba");
    metainfo_release(&ws, held);
}

TEST_F(ColumnMetadata, OneElementUnderTheScalarPolicyIsADataframeOfItsColumn) {
    ASSERT_EQ(read(scalar(2), scalar(3)), 1);
    EXPECT_EQ(type_code(&stack[1]), SCALAR);
    EXPECT_EQ(stack[1].inl.d, 6);

    ws.policy_word |= 1u << 1;
    ASSERT_EQ(read(scalar(2), scalar(3)), 1);
    ASSERT_TRUE(value_has_metadata(&stack[1]));
    EXPECT_EQ(values_of(&stack[1]), (std::vector<double>{6}));
    const uint32_t key = result_key();
    EXPECT_EQ(names(key), "c");
    drop_result();
    // The same column from another row shares the record, and so does the
    // column selected by a column subscript.
    ASSERT_EQ(read(scalar(1), scalar(3)), 1);
    EXPECT_EQ(result_key(), key);
    drop_result();
    ASSERT_EQ(read(scalar(0), scalar(3)), 1);
    EXPECT_EQ(result_key(), key);
    EXPECT_EQ(values_of(&stack[1]), (std::vector<double>{3, 6}));
}

} // namespace
