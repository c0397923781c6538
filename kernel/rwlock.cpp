#include "rwlock.h"

namespace {
// Ends a writer's waiting state; the mutex is held on entry and released here.
// Threads woken here find the lock held and wait again.
void rwlock_writer_leave(void* arg) {
    auto* lock = static_cast<RWLock_struct*>(arg);
    lock->waiting_writers--;
    if (lock->waiting_writers > 0)
        pthread_cond_signal(&lock->writers_cond);
    else
        pthread_cond_broadcast(&lock->readers_cond);
    pthread_mutex_unlock(&lock->mutex);
}

void unlock_mutex(void* arg) {
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(arg));
}
} // namespace

int rwlock_init(RWLock_struct* lock) {
    pthread_mutex_init(&lock->mutex, nullptr);
    pthread_cond_init(&lock->readers_cond, nullptr);
    pthread_cond_init(&lock->writers_cond, nullptr);
    lock->readers = 0;
    lock->waiting_writers = 0;
    lock->writer_depth = 0;
    lock->writer = pthread_t{};
    return 0;
}

int rwlock_destroy(RWLock_struct* lock) {
    pthread_mutex_destroy(&lock->mutex);
    pthread_cond_destroy(&lock->readers_cond);
    pthread_cond_destroy(&lock->writers_cond);
    return 0;
}

int rwlock_read_lock(RWLock_struct* lock) {
    pthread_mutex_lock(&lock->mutex);
    // A cancelled wait leaves with the mutex unlocked and no hold granted.
    pthread_cleanup_push(unlock_mutex, &lock->mutex);
    for (;;) {
        if (lock->readers > 0) {
            lock->readers++;
            break;
        }
        if (lock->writer_depth == 0 && lock->waiting_writers == 0) {
            lock->readers = 1;
            break;
        }
        pthread_cond_wait(&lock->readers_cond, &lock->mutex);
    }
    pthread_cleanup_pop(1);
    return 0;
}

int rwlock_write_lock(RWLock_struct* lock) {
    pthread_t self = pthread_self();
    pthread_mutex_lock(&lock->mutex);
    lock->waiting_writers++;
    // A cancelled wait leaves through rwlock_writer_leave, so the count of
    // waiting writers stays right and the next waiter is woken.
    pthread_cleanup_push(rwlock_writer_leave, lock);
    for (;;) {
        while (lock->readers > 0) pthread_cond_wait(&lock->writers_cond, &lock->mutex);
        if (lock->writer_depth == 0 || pthread_equal(lock->writer, self)) break;
        pthread_cond_wait(&lock->writers_cond, &lock->mutex);
    }
    lock->writer_depth++;
    lock->writer = self;
    pthread_cleanup_pop(1);
    return 0;
}

int rwlock_unlock(RWLock_struct* lock) {
    pthread_mutex_lock(&lock->mutex);
    if (lock->writer_depth > 0) {
        if (--lock->writer_depth == 0) {
            lock->writer = pthread_t{};
            if (lock->waiting_writers > 0)
                pthread_cond_signal(&lock->writers_cond);
            else
                pthread_cond_broadcast(&lock->readers_cond);
        }
    } else if (lock->readers > 0) {
        if (--lock->readers == 0 && lock->waiting_writers > 0)
            pthread_cond_signal(&lock->writers_cond);
    }
    pthread_mutex_unlock(&lock->mutex);
    return 0;
}
