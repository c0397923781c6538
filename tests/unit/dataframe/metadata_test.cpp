// Dataframe column metadata: keys and ids, default and given column names
// under the header policies, shared columns and reference-counted holders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "df_metadata.h"

namespace {

class Metadata : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(metadata_tables_create(&ws), 0); }
    void TearDown() override { metadata_tables_free(&ws); }

    void set_policy(bool unique) { ws.metadata->policy = unique ? POLICY_UNIQUE_HEADERS : 0; }

    // An owned r x c dataframe value over zeroed cells carrying the key.
    ValueDescriptor dataframe(const metainfoRecord* m, int64_t rows) {
        ValueDescriptor v{};
        v.type = MAT | tw::DATAFRAME;
        v.rows = rows;
        v.cols = static_cast<int64_t>(m->columns);
        v.count = static_cast<uint64_t>(rows * v.cols);
        v.data = calloc(v.count ? v.count : 1, sizeof(double));
        v.inl.d = m->key;
        return v;
    }

    // A metainfo whose columns get the given names (null: default name).
    metainfoRecord* with_columns(const std::vector<const char*>& names) {
        metainfoRecord* m = metainfo_create(&ws, names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i])
                metadata_named_column(&ws, m, i, names[i]);
            else
                metadata_default_column_name(&ws, m, i);
        }
        return m;
    }

    std::string name_of(const metainfoRecord* m, uint64_t i) {
        const columnMetadata* c = column_lookup(&ws, m->ids[i]);
        return c && c->name ? c->name : "<none>";
    }

    long live_columns() { return tbbUIntPtrHashSize(ws.metadata->metadata); }
    long live_metainfos() { return tbbUIntPtrHashSize(ws.metadata->metainfo); }

    void release_value(ValueDescriptor* v) {
        value_drop_metadata(&ws, v);
        free(v->data);
        v->data = nullptr;
        v->type |= tw::NOT_OWNED;
    }

    WorkspaceInfo ws{};
};

TEST_F(Metadata, KeysAndIdsStartAtOneAndAgainAfterReset) {
    for (int round = 0; round < 2; ++round) {
        metainfoRecord* m = with_columns({"a", "b"});
        EXPECT_EQ(m->key, 1u);
        EXPECT_EQ(m->ids[0], 1u);
        EXPECT_EQ(m->ids[1], 2u);
        EXPECT_EQ(metainfo_create(&ws, 1)->key, 2u);
        // Records still registered are freed with the tables (no leak).
        metadata_tables_clear(&ws);
        EXPECT_EQ(live_metainfos(), 0);
        EXPECT_EQ(live_columns(), 0);
    }
}

TEST_F(Metadata, DefaultNamesAreUnique) {
    metainfoRecord* m = with_columns({nullptr, nullptr, nullptr});
    EXPECT_EQ(name_of(m, 0), "X1");
    EXPECT_EQ(name_of(m, 1), "X2");
    EXPECT_EQ(name_of(m, 2), "X3");

    // Whatever the policy, a default name never repeats another column's.
    metainfoRecord* n = with_columns({"X2", "tmp", "X2_2"});
    metadata_default_column_name(&ws, n, 1);
    EXPECT_EQ(name_of(n, 1), "X2_3");
    // Renaming a column that has a record renames that record.
    uint32_t id = n->ids[0];
    metadata_default_column_name(&ws, n, 0);
    EXPECT_EQ(n->ids[0], id);
    EXPECT_EQ(name_of(n, 0), "X1");
    EXPECT_EQ(tbbStrToUIntIntMapHashValue(ws.metadata->names, "X1", n->key), 0);
    EXPECT_EQ(tbbStrToUIntIntMapHashValue(ws.metadata->names, "X2", n->key), -1);
}

TEST_F(Metadata, GivenNamesFollowTheDuplicateHeaderPolicy) {
    const std::string long40(40, 'q');
    struct Case {
        bool unique;
        std::vector<const char*> given;
        std::vector<std::string> expected;
    } cases[] = {
        {true, {"a", "a", "a"}, {"a", "a_2", "a_3"}},
        {false, {"a", "a", "a"}, {"a", "a", "a"}},
        {true, {"a", "a_2", "a"}, {"a", "a_2", "a_3"}},
        // A long name that collides is cut to 31 characters first.
        {true, {long40.c_str(), long40.c_str()}, {long40, long40.substr(0, 31)}},
        // When the cut name is taken too, the suffix replaces the stem's end so
        // the candidates stay within 30 characters.
        {true,
         {long40.c_str(), long40.c_str(), long40.c_str()},
         {long40, long40.substr(0, 31), long40.substr(0, 28) + "_2"}},
    };
    for (const Case& c : cases) {
        set_policy(c.unique);
        metainfoRecord* m = with_columns(c.given);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(name_of(m, i), c.expected[i]) << "column " << i;
        metainfo_destroy(m);
    }
    EXPECT_EQ(live_columns(), 0);
}

TEST_F(Metadata, DropDestroysOnlyUnheldRecordsOfOwnedValues) {
    metainfoRecord* m = with_columns({"x", "y"});
    ValueDescriptor v = dataframe(m, 2);

    // Held by a symbol: the temporary's drop leaves the record alone.
    metainfo_retain(&ws, m->key);
    ValueDescriptor copy = v;
    value_drop_metadata(&ws, &copy);
    EXPECT_FALSE(copy.type & tw::DATAFRAME);
    EXPECT_EQ(metainfo_lookup(&ws, m->key), m);

    // A borrowed slot never destroys, even with nothing holding the record.
    value_metainfo_decrement(&ws, &v);
    ASSERT_EQ(m->ref.count.load(), 0u);
    ValueDescriptor borrowed = v;
    borrowed.type |= tw::BORROWED;
    value_drop_metadata(&ws, &borrowed);
    EXPECT_FALSE(borrowed.type & tw::DATAFRAME);
    EXPECT_EQ(metainfo_lookup(&ws, m->key), m);

    // The unheld owned temporary destroys it and every column's reference.
    uint32_t key = m->key;
    release_value(&v);
    EXPECT_EQ(metainfo_lookup(&ws, key), nullptr);
    EXPECT_EQ(live_columns(), 0);
    EXPECT_EQ(tbbStrToUIntIntMapHashSize(ws.metadata->names), 0);
}

TEST_F(Metadata, SharedColumnsLiveUntilTheLastMetainfoGoes) {
    metainfoRecord* a = with_columns({"x", "y"});
    label_table_create_default(column_lookup(&ws, a->ids[0]));
    column_lookup(&ws, a->ids[0])->type = COLUMN_CATEGORY;
    tbbIntStrHashInsert(column_labels(column_lookup(&ws, a->ids[0])), 0, strdup("lo"));

    // A copy keeps column 0 and gives column 1 a new record that shares
    // nothing but the label table of a clone of column 0.
    metainfoRecord* b = metainfo_copy_by_key(&ws, a->key, a->columns);
    ASSERT_EQ(b->ids[0], a->ids[0]);
    EXPECT_EQ(metadata_attach_column(&ws, b, 0), 0);
    columnMetadata* clone = column_clone(&ws, b, 0, CLONE_TYPE | CLONE_EXTRA);
    b->ids[1] = clone->id;
    EXPECT_EQ(column_labels(clone), column_labels(column_lookup(&ws, a->ids[0])));
    EXPECT_EQ(tbbStrToUIntIntMapHashValue(ws.metadata->names, "x", b->key), 0);

    uint32_t shared = a->ids[0];
    EXPECT_EQ(column_lookup(&ws, shared)->ref.count.load(), 2u);
    metainfo_destroy(a);
    ASSERT_NE(column_lookup(&ws, shared), nullptr);
    EXPECT_EQ(column_lookup(&ws, shared)->ref.count.load(), 1u);
    EXPECT_STREQ(tbbIntStrHashValue(column_labels(clone), 0), "lo");
    // The last reference frees the column records and the label table once
    // (the sanitizer build reports a double free or a leak).
    metainfo_destroy(b);
    EXPECT_EQ(live_columns(), 0);
}

TEST_F(Metadata, StoredHoldersCountReferences) {
    metainfoRecord* m = with_columns({"x"});
    uint32_t key = m->key;
    metainfo_retain(&ws, key); // stored in a symbol
    metainfo_retain(&ws, key); // and in a structure member
    metainfo_release(&ws, key);
    EXPECT_NE(metainfo_lookup(&ws, key), nullptr);
    // The last stored holder to go destroys the record.
    metainfoRecord* gone = with_columns({"y"});
    metainfo_retain(&ws, gone->key);
    metainfo_release(&ws, gone->key);
    EXPECT_EQ(metainfo_lookup(&ws, 2), nullptr);
    // A local handed to its caller gives up its reference without destroying.
    ValueDescriptor v = dataframe(m, 1);
    value_metainfo_decrement(&ws, &v);
    value_metainfo_decrement(&ws, &v);
    EXPECT_EQ(m->ref.count.load(), 0u);
    EXPECT_TRUE(v.type & tw::DATAFRAME);
    release_value(&v);
    EXPECT_EQ(metainfo_lookup(&ws, key), nullptr);
    // Keys that name nothing are ignored.
    metainfo_retain(&ws, key);
    metainfo_release(&ws, 999);
}

TEST_F(Metadata, AttachUnderUniquePolicyCopiesInsteadOfRenaming) {
    set_policy(true);
    metainfoRecord* src = with_columns({"v"});
    metainfoRecord* m = metainfo_create(&ws, 2);
    metadata_named_column(&ws, m, 0, "v");
    m->ids[1] = src->ids[0];
    EXPECT_EQ(metadata_attach_column(&ws, m, 1), 0);
    EXPECT_NE(m->ids[1], src->ids[0]);
    EXPECT_EQ(name_of(m, 1), "v_2");
    EXPECT_EQ(name_of(src, 0), "v");
    EXPECT_EQ(column_lookup(&ws, src->ids[0])->ref.count.load(), 1u);
    metainfo_destroy(m);
    metainfo_destroy(src);
    EXPECT_EQ(live_columns(), 0);
}

TEST_F(Metadata, TakeFromKeepsTheTargetName) {
    // The target is a fresh copy whose ids are not attached yet, as a join
    // builds it.
    metainfoRecord* a0 = with_columns({"when", "k"});
    metainfoRecord* a = metainfo_copy_by_key(&ws, a0->key, a0->columns);
    metainfoRecord* b = with_columns({"stamp", "k"});
    column_set_date_format(column_lookup(&ws, b->ids[0]), "%d.%m.%Y");
    ASSERT_EQ(column_take_from(&ws, a, 0, b, 0), 0);
    const columnMetadata* taken = column_lookup(&ws, a->ids[0]);
    EXPECT_STREQ(taken->name, "when");
    EXPECT_EQ(taken->type, COLUMN_DATE);
    EXPECT_STREQ(static_cast<const char*>(taken->extra), "%d.%m.%Y");
    EXPECT_NE(taken->extra, column_lookup(&ws, b->ids[0])->extra);

    // Equal names share the record.
    ASSERT_EQ(column_take_from(&ws, a, 1, b, 1), 0);
    EXPECT_EQ(a->ids[1], b->ids[1]);
    EXPECT_EQ(column_lookup(&ws, b->ids[1])->ref.count.load(), 2u);

    // A source column without a record is refused and the target destroyed.
    metainfoRecord* c = metainfo_create(&ws, 1);
    uint32_t key = a->key;
    EXPECT_EQ(column_take_from(&ws, a, 0, c, 0), 731);
    EXPECT_EQ(metainfo_lookup(&ws, key), nullptr);
    metainfo_destroy(c);
    metainfo_destroy(b);
    metainfo_destroy(a0);
    EXPECT_EQ(live_columns(), 0);
}

} // namespace
