// The readers-writer lock under contention: writers that update a pair of
// values together and readers that check the pair is never seen half
// updated, with nested holds of the writers on their own threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "rwlock.h"

namespace {

TEST(RWLockContention, ReadersNeverSeeAHalfDoneWrite) {
    RWLock_struct lock;
    ASSERT_EQ(rwlock_init(&lock), 0);
    // Plain fields: the lock alone orders every access to them.
    long a = 0, b = 0;
    std::atomic<long> torn{0}, reads{0};
    constexpr int WRITERS = 4, READERS = 8, ROUNDS = 2000;
    std::vector<std::thread> threads;
    for (int w = 0; w < WRITERS; ++w) {
        threads.emplace_back([&] {
            for (int i = 0; i < ROUNDS; ++i) {
                rwlock_write_lock(&lock);
                ++a;
                // A writer may take the lock again, for writing or reading.
                rwlock_write_lock(&lock);
                rwlock_read_lock(&lock);
                ++b;
                rwlock_unlock(&lock);
                rwlock_unlock(&lock);
                rwlock_unlock(&lock);
            }
        });
    }
    for (int r = 0; r < READERS; ++r) {
        threads.emplace_back([&] {
            for (int i = 0; i < ROUNDS; ++i) {
                rwlock_read_lock(&lock);
                if (a != b) ++torn;
                rwlock_unlock(&lock);
                ++reads;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(reads.load(), long(READERS) * ROUNDS);
    EXPECT_EQ(a, long(WRITERS) * ROUNDS);
    EXPECT_EQ(b, a);
    EXPECT_EQ(lock.readers, 0);
    EXPECT_EQ(lock.writer_depth, 0);
    EXPECT_EQ(lock.writers_waiting, 0);
    rwlock_destroy(&lock);
}

} // namespace
