// The string set's keys: a string array of each distinct text once, and
// the counted-value, double-to-integer and text-to-double tables under
// concurrent inserts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "conc_sets.h"
#include "conc.h"

namespace {

// The text of element i of a string array block (entries, then texts).
std::string element(const uint64_t* data, uint64_t n, uint64_t i) {
    // Each element takes two words, an offset and a length, so the texts begin after 2 * n words
    // and the offsets count from there.
    const char* area = reinterpret_cast<const char*>(data + 2 * n);
    // The stored length includes the closing zero byte, so "k10" is stored as 4.
    EXPECT_EQ(std::strlen(area + data[2 * i]) + 1, data[2 * i + 1]);
    return std::string(area + data[2 * i]);
}

TEST(GenericStrHash, KeysHoldEachTextOnce) {
    tbbGenericStrHash h = tbbGenericStrHashCreateN(16);
    ASSERT_NE(h, nullptr);
    std::set<std::string> serial;
    for (int i = 0; i < 4000; ++i) {
        // 7 and 1500 share no factor, so the first 1500 steps reach every remainder once and the
        // other 2500 are repeats: 1500 distinct texts.
        const std::string k = "k" + std::to_string((i * 7) % 1500);
        serial.insert(k);
        tbbGenericStrHashInsert(h, k.c_str());
    }
    EXPECT_EQ(tbbGenericStrHashSize(h), long(serial.size()));
    // Insert returns 1 for a new text and 0 for one already held; "k0" went in at i = 0.
    EXPECT_EQ(tbbGenericStrHashInsert(h, "k0"), 0);
    // The empty text is a key like the others and brings the set to 1501.
    EXPECT_EQ(tbbGenericStrHashInsert(h, ""), 1);
    serial.insert("");

    uint64_t* block = tbbGenericStrHashKeys(h, 1);
    ASSERT_NE(block, nullptr);
    // The block holds the address of the data as an integer, then the rows, the columns and the
    // data's size in 8-byte words.
    const auto* data = reinterpret_cast<const uint64_t*>(block[0]);
    const uint64_t n = block[1];
    EXPECT_EQ(n, serial.size());
    EXPECT_EQ(block[2], 1u);
    std::set<std::string> got;
    for (uint64_t i = 0; i < n; ++i) got.insert(element(data, n, i));
    // A repeated text would collapse in got and leave it smaller than n, so this check together
    // with the one on n shows that no key comes twice.
    EXPECT_EQ(got, serial);
    // The texts fit the word count.
    uint64_t bytes = 16 * n;
    for (uint64_t i = 0; i < n; ++i) bytes += data[2 * i + 1];
    // Here 1501 elements take 24016 bytes and their texts 7891, 31907 in all, so at least 3989
    // words are needed.
    EXPECT_LE(bytes, block[3] * 8);
    // The data and the block that describes it are separate allocations, and the caller frees
    // both.
    std::free(const_cast<uint64_t*>(data));
    std::free(block);
    tbbGenericStrHashFree(h);
}

TEST(GenericStrHash, EmptySetHasNoKeys) {
    tbbGenericStrHash h = tbbGenericStrHashCreateN(0);
    ASSERT_NE(h, nullptr);
    // An empty set gives null instead of a block with zero rows, so a caller must test the result
    // before reading it.
    EXPECT_EQ(tbbGenericStrHashKeys(h, 1), nullptr);
    tbbGenericStrHashFree(h);
}

double bits(uint64_t b) {
    double d;
    // Copying the bytes keeps the exact pattern, including a NaN's payload; a cast would convert
    // the integer's value instead.
    std::memcpy(&d, &b, sizeof d);
    return d;
}

TEST(CountedDoubleHash, ConcurrentInsertsCountAsASerialRun) {
    tbbGenericDoubleCountedDoubleHash h = tbbGenericDoubleCountedDoubleHashCreate();
    ASSERT_NE(h, nullptr);
    // Thread t inserts value v (0 .. 9) t + v times over: 9 is the mode.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([h, t] {
            // Over the eight threads value v is inserted 36 * (v + 1) times, since 1 + 2 + ... + 8
            // is 36: 360 times for 9 against 324 for 8.
            for (int v = 0; v < 10; ++v)
                for (int i = 0; i < (t + 1) * (v + 1); ++i)
                    tbbGenericDoubleCountedDoubleHashInsert(h, double(v), 0.0);
        });
    for (auto& th : threads) th.join();
    double mode = 0;
    int32_t status = 0;
    tbbGenericDoubleCountedDoubleHashMode(h, &mode, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(mode, 9.0);
    // Ties: one of the tied values; 0 and -0 count as one value.
    tbbGenericDoubleCountedDoubleHashClear(h);
    // A cleared table stays usable but has no mode, which status 0 reports.
    tbbGenericDoubleCountedDoubleHashMode(h, &mode, &status);
    EXPECT_EQ(status, 0);
    for (double v : {3.0, 5.0, 3.0, 5.0, 0.0, -0.0})
        tbbGenericDoubleCountedDoubleHashInsert(h, v, 0);
    tbbGenericDoubleCountedDoubleHashMode(h, &mode, &status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(mode == 3.0 || mode == 5.0 || mode == 0.0) << mode;
    tbbGenericDoubleCountedDoubleHashFree(h);

    tbbDoubleCountedDoubleHash d = tbbDoubleCountedDoubleHashCreate();
    ASSERT_NE(d, nullptr);
    tbbDoubleCountedDoubleHashInsert(d, 2.5, 0.0);
    tbbDoubleCountedDoubleHashMode(d, &mode, &status);
    EXPECT_EQ(status, 1);
    // mode still held 3, 5 or 0 from the table before, so 2.5 can only come from this call.
    EXPECT_EQ(mode, 2.5);
    tbbDoubleCountedDoubleHashFree(d);
}

TEST(DoubleIntHash, InsertReplacesAndKeysAreDistinct) {
    tbbGenericDoubleIntHash h = tbbGenericDoubleIntHashCreate();
    ASSERT_NE(h, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([h] {
            // The value comes before the key in the argument list. All threads insert the same
            // keys, 0 to 49, and so compete for the same entries.
            for (int i = 0; i < 500; ++i) tbbGenericDoubleIntHashInsert(h, 0, double(i % 50));
        });
    for (auto& th : threads) th.join();
    // Missing values of different codes and the indefinite NaN are one key.
    EXPECT_EQ(tbbGenericDoubleIntHashInsert(h, 7, bits(0x7FFFFFFF00000000ull)), 1);
    // The result 0 says that the key was there already, yet the value changes from 7 to 8, as the
    // next lookup shows through a third bit pattern.
    EXPECT_EQ(tbbGenericDoubleIntHashInsert(h, 8, bits(0xFFF8000000000000ull)), 0);
    EXPECT_EQ(tbbGenericDoubleIntHashValue(h, bits(0x7FFFFFFF0000FFFFull)), 8);
    EXPECT_EQ(tbbGenericDoubleIntHashInsert(h, 4, 3.0), 0);
    EXPECT_EQ(tbbGenericDoubleIntHashValue(h, 3.0), 4);
    EXPECT_EQ(tbbGenericDoubleIntHashValue(h, 99.0), -1);
    int64_t count = 0;
    double* keys = tbbGenericDoubleIntHashKeys(h, &count);
    ASSERT_NE(keys, nullptr);
    // The 50 numbers and the one shared NaN key.
    EXPECT_EQ(count, 51);
    std::free(keys);
    tbbGenericDoubleIntHashFree(h);
}

TEST(GenericStrDoubleHash, ConcurrentInsertsLastValueAndDefault) {
    tbbGenericStrDoubleHash h = tbbGenericStrDoubleHashCreate();
    ASSERT_NE(h, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([h, t] {
            // The threads' indices never overlap (thread 3 takes 3, 11, 19 and so on), so each
            // insert is the first of its key and must return 1 in whatever order the threads run.
            for (int i = t; i < 8000; i += 8)
                EXPECT_EQ(tbbGenericStrDoubleHashInsert(h, ("k" + std::to_string(i)).c_str(), i),
                          1);
        });
    for (auto& th : threads) th.join();
    for (int i = 0; i < 8000; ++i)
        EXPECT_EQ(tbbGenericStrDoubleHashValueDefault(h, ("k" + std::to_string(i)).c_str(), -1),
                  double(i));
    EXPECT_EQ(tbbGenericStrDoubleHashInsert(h, "k5", 0.5), 0);
    EXPECT_EQ(tbbGenericStrDoubleHashValueDefault(h, "k5", -1), 0.5);
    EXPECT_EQ(tbbGenericStrDoubleHashValueDefault(h, "absent", -1), -1);
    // A null key gives the caller's default, just as an absent one does.
    EXPECT_EQ(tbbGenericStrDoubleHashValueDefault(h, nullptr, -2), -2);
    tbbGenericStrDoubleHashFree(h);
}

TEST(GenericStrHash, ConcurrentInsertsMatchASerialRun) {
    tbbGenericStrHash h = tbbGenericStrHashCreateN(64);
    ASSERT_NE(h, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([h, t] {
            // 13 and 2000 share no factor, so each thread alone covers all 2000 texts and every
            // text is contested by all eight. Which thread comes first is open, so the results of
            // the inserts are not checked.
            for (int i = 0; i < 3000; ++i)
                tbbGenericStrHashInsert(h, ("t" + std::to_string((i * 13 + t) % 2000)).c_str());
        });
    for (auto& th : threads) th.join();
    std::set<std::string> serial;
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 3000; ++i) serial.insert("t" + std::to_string((i * 13 + t) % 2000));
    EXPECT_EQ(tbbGenericStrHashSize(h), long(serial.size()));
    for (const std::string& k : serial) EXPECT_EQ(tbbGenericStrHashExists(h, k.c_str()), 1);
    EXPECT_EQ(tbbGenericStrHashExists(h, "absent"), 0);
    tbbGenericStrHashFree(h);
}

} // namespace
