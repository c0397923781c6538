// The integer-keyed concurrent tables and the (text, key) name map: replace,
// clone, take and remove, and concurrent inserts and removals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "conc.h"

// Exercises three tables whose insert returns 1 for a new key and 0 for one already present, but
// which differ in what a duplicate does. The text table and the name map replace the value, while
// the pointer table keeps the first. The tests also pin down who owns the text and what a lookup
// gives for an absent key.
TEST(IntStrHash, InsertReplaceAndCloneAreIndependent) {
    tbbIntStrHash h = tbbIntStrHashCreate();
    ASSERT_NE(h, nullptr);
    // The table takes over the strdup buffer, so the caller must not free it. Zero and negative
    // numbers are ordinary keys.
    EXPECT_EQ(tbbIntStrHashInsert(h, 0, strdup("red")), 1);
    EXPECT_EQ(tbbIntStrHashInsert(h, -7, strdup("minus")), 1);
    // Replacing frees the old text (the sanitizer build catches a leak).
    EXPECT_EQ(tbbIntStrHashInsert(h, 0, strdup("green")), 0);
    EXPECT_STREQ(tbbIntStrHashValue(h, 0), "green");
    EXPECT_EQ(tbbIntStrHashValue(h, 3), nullptr);
    EXPECT_EQ(tbbIntStrHashExists(h, -7), 1);
    EXPECT_EQ(tbbIntStrHashSize(h), 2);

    tbbIntStrHash c = tbbIntStrHashClone(h);
    ASSERT_NE(c, nullptr);
    tbbIntStrHashInsert(c, 0, strdup("blue"));
    EXPECT_STREQ(tbbIntStrHashValue(h, 0), "green");
    EXPECT_STREQ(tbbIntStrHashValue(c, 0), "blue");
    // Different addresses show that the clone duplicated the text rather than sharing it, so each
    // table can free its own.
    EXPECT_NE(tbbIntStrHashValue(c, -7), tbbIntStrHashValue(h, -7));
    // The original goes first, so the next lookup shows that the clone does not depend on it.
    tbbIntStrHashFree(h);
    EXPECT_STREQ(tbbIntStrHashValue(c, -7), "minus");
    tbbIntStrHashFree(c);
}

TEST(UIntPtrHash, InsertKeepsFirstTakeRemoves) {
    tbbUIntPtrHash h = tbbUIntPtrHashCreate();
    int a = 0, b = 0;
    EXPECT_EQ(tbbUIntPtrHashInsert(h, 5, &a), 1);
    // The refused pointer is not stored: the lookup below still gives &a.
    EXPECT_EQ(tbbUIntPtrHashInsert(h, 5, &b), 0);
    EXPECT_EQ(tbbUIntPtrHashValue(h, 5), &a);
    EXPECT_EQ(tbbUIntPtrHashTake(h, 5), 1);
    EXPECT_EQ(tbbUIntPtrHashTake(h, 5), 0);
    EXPECT_EQ(tbbUIntPtrHashValue(h, 5), nullptr);
    tbbUIntPtrHashFree(h);
}

TEST(NameMap, PairsAreKeyedByTextAndKey) {
    tbbStrToUIntIntMapHash m = tbbStrToUIntIntMapHashCreate();
    char name[] = "price";
    EXPECT_EQ(tbbStrToUIntIntMapHashInsert(m, name, 1, 0), 1);
    EXPECT_EQ(tbbStrToUIntIntMapHashInsert(m, "price", 2, 3), 1);
    // The map keeps its own copy: changing the caller's text changes nothing.
    name[0] = 'X';
    // Zero is a valid stored value, so absence is reported as -1, as key 3 shows below.
    EXPECT_EQ(tbbStrToUIntIntMapHashValue(m, "price", 1), 0);
    EXPECT_EQ(tbbStrToUIntIntMapHashValue(m, "price", 2), 3);
    EXPECT_EQ(tbbStrToUIntIntMapHashValue(m, "price", 3), -1);
    EXPECT_EQ(tbbStrToUIntIntMapHashInsert(m, "price", 1, 4), 0);
    EXPECT_EQ(tbbStrToUIntIntMapHashValue(m, "price", 1), 4);
    EXPECT_EQ(tbbStrToUIntIntMapHashRemove(m, "price", 1), 1);
    EXPECT_EQ(tbbStrToUIntIntMapHashValueExists(m, "price", 1), 0);
    EXPECT_EQ(tbbStrToUIntIntMapHashValueExists(m, "price", 2), 1);
    tbbStrToUIntIntMapHashFree(m);
}

// Threads inserting and removing disjoint pairs leave exactly the pairs that
// were not removed.
TEST(NameMap, ConcurrentInsertAndRemove) {
    tbbStrToUIntIntMapHash m = tbbStrToUIntIntMapHashCreate();
    std::vector<std::thread> threads;
    // The thread number is the key, so threads share the texts but never a pair.
    for (uint32_t t = 0; t < 6; ++t) {
        threads.emplace_back([m, t] {
            for (int i = 0; i < 2000; ++i) {
                std::string n = "c" + std::to_string(i);
                tbbStrToUIntIntMapHashInsert(m, n.c_str(), t, i);
                // Odd i are removed again, leaving each thread the 1000 even ones, up to c1998,
                // and 6 * 1000 pairs in all.
                if (i % 2) tbbStrToUIntIntMapHashRemove(m, n.c_str(), t);
            }
        });
    }
    // The size and the lookup below are exact only once every thread has finished.
    for (auto& th : threads) th.join();
    EXPECT_EQ(tbbStrToUIntIntMapHashSize(m), 6 * 1000);
    EXPECT_EQ(tbbStrToUIntIntMapHashValue(m, "c1998", 5), 1998);
    tbbStrToUIntIntMapHashFree(m);
}
