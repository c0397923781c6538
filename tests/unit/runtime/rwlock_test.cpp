// The engine's reader-writer lock: a reentrant writer, and a waiting writer
// going before new readers.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "rwlock.h"

namespace {
int waiting_writers(RWLock_struct* lock) {
    pthread_mutex_lock(&lock->mutex);
    int n = lock->writers_waiting;
    pthread_mutex_unlock(&lock->mutex);
    return n;
}
} // namespace

TEST(RWLock, WriterIsReentrantOnItsOwnThread) {
    RWLock_struct lock;
    ASSERT_EQ(rwlock_init(&lock), 0);
    rwlock_write_lock(&lock);
    rwlock_write_lock(&lock);
    rwlock_read_lock(&lock); // the writer reading does not wait for itself
    rwlock_unlock(&lock);
    rwlock_unlock(&lock);
    std::atomic<bool> got{false};
    std::thread reader([&] {
        rwlock_read_lock(&lock);
        got = true;
        rwlock_unlock(&lock);
    });
    EXPECT_FALSE(got.load()); // still held once
    rwlock_unlock(&lock);
    reader.join();
    EXPECT_TRUE(got.load());
    rwlock_destroy(&lock);
}

TEST(RWLock, WaitingWriterGoesBeforeNewReaders) {
    RWLock_struct lock;
    ASSERT_EQ(rwlock_init(&lock), 0);
    rwlock_read_lock(&lock);
    rwlock_read_lock(&lock); // readers share the lock
    rwlock_unlock(&lock);

    std::string order;
    std::mutex order_mutex;
    auto note = [&](char c) {
        std::lock_guard<std::mutex> g(order_mutex);
        order += c;
    };
    std::thread writer([&] {
        rwlock_write_lock(&lock);
        note('W');
        rwlock_unlock(&lock);
    });
    while (waiting_writers(&lock) == 0) std::this_thread::yield();
    std::thread reader([&] {
        rwlock_read_lock(&lock);
        note('R');
        rwlock_unlock(&lock);
    });
    rwlock_unlock(&lock); // the first reader leaves: the writer is woken first
    writer.join();
    reader.join();
    EXPECT_EQ(order, "WR");
    rwlock_destroy(&lock);
}
