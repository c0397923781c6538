// The engine's reader-writer lock: a reentrant writer, and a waiting writer
// going before new readers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

TEST(RWLock, AWriterGoesFirstWhenTheLockFallsFree) {
    RWLock_struct lock;
    ASSERT_EQ(rwlock_init(&lock), 0);
    rwlock_write_lock(&lock);
    rwlock_write_lock(&lock);
    rwlock_write_lock(&lock);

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
    // Three holds, three releases: nobody gets in before the last one.
    rwlock_unlock(&lock);
    rwlock_unlock(&lock);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> g(order_mutex);
        EXPECT_EQ(order, "");
    }
    rwlock_unlock(&lock);
    writer.join();
    reader.join();
    EXPECT_EQ(order, "WR");
    rwlock_destroy(&lock);
}

// Waits up to two seconds for flag; the lock under test must never make a
// test hang.
bool becomes_true(const std::atomic<bool>& flag) {
    for (int i = 0; i < 2000 && !flag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

TEST(RWLock, ReadersJoinReadersWhileAWriterWaits) {
    RWLock_struct lock;
    ASSERT_EQ(rwlock_init(&lock), 0);
    rwlock_read_lock(&lock);
    std::atomic<bool> wrote{false};
    std::thread writer([&] {
        rwlock_write_lock(&lock);
        wrote = true;
        rwlock_unlock(&lock);
    });
    while (waiting_writers(&lock) == 0) std::this_thread::yield();
    // Other readers get in at once: a reader arriving while others read is
    // admitted, which is also what lets a reader that holds the lock read
    // again without waiting for a writer that waits for it.
    std::atomic<bool> read{false};
    std::thread reader([&] {
        rwlock_read_lock(&lock);
        read = true;
        rwlock_unlock(&lock);
    });
    EXPECT_TRUE(becomes_true(read));
    std::atomic<bool> again{false};
    std::thread twice([&] {
        rwlock_read_lock(&lock);
        again = true;
    });
    EXPECT_TRUE(becomes_true(again));
    EXPECT_FALSE(wrote.load());
    rwlock_unlock(&lock);
    reader.join();
    twice.join();
    if (again) rwlock_unlock(&lock);
    writer.join();
    EXPECT_TRUE(wrote.load());
    rwlock_destroy(&lock);
}

TEST(RWLock, ACancelledWaiterLeavesTheLockUsable) {
    // Kept alive on purpose when the lock is left broken, so that the
    // threads stuck on it cannot outlive it.
    auto* lock = new RWLock_struct;
    ASSERT_EQ(rwlock_init(lock), 0);
    rwlock_read_lock(lock);
    pthread_t waiting_writer;
    ASSERT_EQ(pthread_create(
                  &waiting_writer, nullptr,
                  [](void* l) -> void* {
                      rwlock_write_lock(static_cast<RWLock_struct*>(l));
                      rwlock_unlock(static_cast<RWLock_struct*>(l));
                      return nullptr;
                  },
                  lock),
              0);
    while (waiting_writers(lock) == 0) std::this_thread::yield();
    pthread_cancel(waiting_writer);
    pthread_join(waiting_writer, nullptr);

    // The waiting count is right again, and the lock still works for
    // readers and writers after the first reader leaves.
    std::atomic<bool> done{false};
    std::thread after([&] {
        rwlock_unlock(lock);
        rwlock_read_lock(lock);
        rwlock_unlock(lock);
        rwlock_write_lock(lock);
        rwlock_unlock(lock);
        done = true;
    });
    if (!becomes_true(done)) {
        after.detach();
        FAIL() << "the lock stayed blocked after a waiting writer was cancelled";
    }
    after.join();
    EXPECT_EQ(waiting_writers(lock), 0);
    rwlock_destroy(lock);
    delete lock;
}
