// The single-column metadata cache: least-recently-used eviction with the
// cache's reference given back, misses that leave the caller's preset, a
// fresh cache after a reset, and one record per column for a loop of
// one-element reads.
#include <gtest/gtest.h>

#include <cstdlib>

#include "df_metadata.h"
#include "indexing.h"

namespace {

class Cache : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.df_lru_cache_size = 2;
        ASSERT_EQ(metadata_tables_create(&ws), 0);
        ASSERT_NE(ws.metadata->cache, nullptr);
    }
    void TearDown() override { metadata_tables_free(&ws); }

    uint32_t record() { return metainfo_create(&ws, 1)->key; }
    uint32_t count(uint32_t key) { return metainfo_lookup(&ws, key)->ref.count.load(); }

    WorkspaceInfo ws{};
};

TEST_F(Cache, TheLeastRecentlyUsedEntryIsEvictedAndReleased) {
    const uint32_t a = record(), b = record(), c = record();
    // Variables hold a, b and c too; only b is given up below.
    for (uint32_t k : {a, b, c}) metainfo_retain(&ws, k);
    EXPECT_EQ(metainfo_cache_put(&ws, 10, a), 0);
    EXPECT_EQ(metainfo_cache_put(&ws, 20, b), 0);
    EXPECT_EQ(count(b), 2u);
    uint32_t got = 0;
    EXPECT_TRUE(metainfo_cache_get(&ws, 10, &got));
    EXPECT_EQ(got, a);
    EXPECT_EQ(metainfo_cache_put(&ws, 30, c), 0);
    // b was the least recent: evicted, its reference given back.
    EXPECT_EQ(count(b), 1u);
    got = 0;
    EXPECT_FALSE(metainfo_cache_get(&ws, 20, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(metainfo_cache_get(&ws, 30, &got));
    EXPECT_EQ(got, c);
    // An evicted record that nothing else holds is destroyed.
    EXPECT_EQ(metainfo_cache_put(&ws, 40, b), 0);
    metainfo_release(&ws, b);
    EXPECT_TRUE(metainfo_cache_get(&ws, 40, &got));
    EXPECT_EQ(metainfo_cache_put(&ws, 50, a), 0);
    EXPECT_EQ(metainfo_cache_put(&ws, 60, c), 0);
    EXPECT_EQ(metainfo_lookup(&ws, b), nullptr);
}

TEST_F(Cache, AResetLeavesAnEmptyCacheOfTheCurrentCapacity) {
    EXPECT_EQ(metainfo_cache_put(&ws, 1, record()), 0);
    ws.metadata->cache_capacity = 3;
    metadata_tables_clear(&ws);
    uint32_t got = 0;
    EXPECT_FALSE(metainfo_cache_get(&ws, 1, &got));
    const uint32_t k[] = {record(), record(), record(), record()};
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(metainfo_cache_put(&ws, i, k[i]), 0);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(count(k[i]), 1u);
    EXPECT_EQ(metainfo_cache_put(&ws, 9, k[3]), 0);
    EXPECT_FALSE(metainfo_cache_get(&ws, 0, &got));
}

TEST_F(Cache, ASettingBelowTwoKeepsTwoRecords) {
    WorkspaceInfo small{};
    small.df_lru_cache_size = 1;
    ASSERT_EQ(metadata_tables_create(&small), 0);
    EXPECT_EQ(small.metadata->cache_capacity, 2u);
    metadata_tables_free(&small);
}

TEST_F(Cache, ALoopOfOneElementReadsMakesOneRecordPerColumn) {
    ws.metadata->cache_capacity = 1024;
    metainfoRecord* m = metainfo_create(&ws, 3);
    for (uint64_t i = 0; i < 3; ++i) metadata_default_column_name(&ws, m, i);
    double* cells = static_cast<double*>(calloc(6, sizeof(double)));
    ValueDescriptor x{};
    value_set_dataframe(&x, cells, 2, 3, m->key);
    for (int n = 0; n < 100000; ++n) {
        ValueDescriptor r{};
        ASSERT_EQ(scalar_with_column_metadata(&ws, &r, &x, n % 3 + 1, 1.0), 0);
        value_release(&ws, &r);
    }
    EXPECT_EQ(tbbUIntPtrHashSize(ws.metadata->metainfo), 4);
    value_release(&ws, &x);
}

} // namespace
