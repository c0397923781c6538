#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rwlock.h"

namespace {
// Spins (with yields) until cond holds; the waits below are short.
template <class F> void wait_until(F cond) {
    while (!cond()) std::this_thread::yield();
}

TEST(RWLock, ReadersShareAndWritersWait) {
    RWLock_struct lock;
    rwlock_init(&lock);
    rwlock_read_lock(&lock);
    std::atomic<int> state{0};
    std::thread reader([&] {
        rwlock_read_lock(&lock); // joins the reader that holds the lock
        state = 1;
        rwlock_unlock(&lock);
    });
    reader.join();
    EXPECT_EQ(state, 1);

    std::atomic<bool> writing{false};
    std::thread writer([&] {
        rwlock_write_lock(&lock);
        writing = true;
        rwlock_write_lock(&lock); // re-entrant for the writer
        rwlock_unlock(&lock);
        rwlock_unlock(&lock);
    });
    wait_until([&] {
        pthread_mutex_lock(&lock.mutex);
        bool waiting = lock.waiting_writers == 1;
        pthread_mutex_unlock(&lock.mutex);
        return waiting;
    });
    // A second reader is admitted while a reader holds the lock and a writer waits.
    rwlock_read_lock(&lock);
    EXPECT_FALSE(writing);
    rwlock_unlock(&lock);
    rwlock_unlock(&lock);
    writer.join();
    EXPECT_TRUE(writing);
    EXPECT_EQ(lock.writer_depth, 0);
    EXPECT_EQ(lock.readers, 0);
    rwlock_destroy(&lock);
}
} // namespace
