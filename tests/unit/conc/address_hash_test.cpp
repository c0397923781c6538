// The concurrent address set: insert, exists, remove, iterate and clear, and
// concurrent inserts taking each address once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "conc.h"

TEST(AddressHash, InsertExistsRemoveClear) {
    tbbAddressHash h = tbbAddressHashCreate();
    ASSERT_NE(h, nullptr);
    int a = 0, b = 0;
    EXPECT_EQ(tbbAddressHashExists(h, &a), 0);
    EXPECT_EQ(tbbAddressHashInsert(h, &a), 1);
    EXPECT_EQ(tbbAddressHashInsert(h, &a), 0);
    EXPECT_EQ(tbbAddressHashExists(h, &a), 1);
    EXPECT_EQ(tbbAddressHashExists(h, &b), 0);
    EXPECT_EQ(tbbAddressHashInsert(h, &b), 1);

    long seen = 0;
    tbbAddressHashIterate(h, [](void*, void* user) { ++*static_cast<long*>(user); }, &seen);
    EXPECT_EQ(seen, 2);

    EXPECT_EQ(tbbAddressHashRemove(h, &a), 1);
    EXPECT_EQ(tbbAddressHashRemove(h, &a), 0);
    tbbAddressHashClear(h);
    EXPECT_EQ(tbbAddressHashSize(h), 0);
    tbbAddressHashFree(h);
}

// Several threads recording the same addresses: each address is taken by
// exactly one of them, which is what freeing a shared buffer once relies on.
TEST(AddressHash, ConcurrentInsertTakesEachAddressOnce) {
    tbbAddressHash h = tbbAddressHashCreate();
    std::vector<char> buffers(10000);
    std::vector<long> taken(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (auto& c : buffers) taken[t] += tbbAddressHashInsert(h, &c);
        });
    }
    for (auto& th : threads) th.join();
    long total = 0;
    for (long n : taken) total += n;
    EXPECT_EQ(total, 10000);
    EXPECT_EQ(tbbAddressHashSize(h), 10000);
    tbbAddressHashFree(h);
}
