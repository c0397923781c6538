// The writer-preferring, re-entrant readers-writer lock of the workspace's
// shared tables.
#include "rwlock.h"

namespace {
bool held_by_me(const RWLock_struct* lock) {
    return lock->writer_depth > 0 && pthread_equal(lock->writer, pthread_self());
}

void unlock_mutex(void* mutex) {
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex));
}

// A waiting writer gives up (its thread was cancelled in the wait, which
// returns with the mutex locked): the next waiting writer is woken when the
// lock is free, else every reader that the waiting count held back.
void writer_leave(void* arg) {
    RWLock_struct* lock = static_cast<RWLock_struct*>(arg);
    --lock->writers_waiting;
    if (lock->writers_waiting > 0 && lock->writer_depth == 0 && lock->readers == 0)
        pthread_cond_signal(&lock->writers_cv);
    else
        pthread_cond_broadcast(&lock->readers_cv);
    pthread_mutex_unlock(&lock->mutex);
}
} // namespace

int rwlock_init(RWLock_struct* lock) {
    lock->readers = 0;
    lock->writers_waiting = 0;
    lock->writer_depth = 0;
    lock->writer = pthread_t{};
    int rc = pthread_mutex_init(&lock->mutex, nullptr);
    if (rc) return rc;
    rc = pthread_cond_init(&lock->readers_cv, nullptr);
    if (rc) {
        pthread_mutex_destroy(&lock->mutex);
        return rc;
    }
    rc = pthread_cond_init(&lock->writers_cv, nullptr);
    if (rc) {
        pthread_cond_destroy(&lock->readers_cv);
        pthread_mutex_destroy(&lock->mutex);
    }
    return rc;
}

void rwlock_destroy(RWLock_struct* lock) {
    pthread_cond_destroy(&lock->writers_cv);
    pthread_cond_destroy(&lock->readers_cv);
    pthread_mutex_destroy(&lock->mutex);
}

// A read lock is granted while others read, even when a writer waits, so that
// a thread that already reads may read again without waiting for a writer
// that waits for it; a free lock goes to a waiting writer first.
void rwlock_read_lock(RWLock_struct* lock) {
    pthread_mutex_lock(&lock->mutex);
    if (held_by_me(lock)) {
        // The writer reading its own table must not wait for itself.
        ++lock->writer_depth;
    } else {
        // A reader cancelled while it waits leaves the mutex unlocked and
        // holds nothing.
        pthread_cleanup_push(unlock_mutex, &lock->mutex);
        while (lock->readers == 0 && (lock->writer_depth > 0 || lock->writers_waiting > 0))
            pthread_cond_wait(&lock->readers_cv, &lock->mutex);
        pthread_cleanup_pop(0);
        ++lock->readers;
    }
    pthread_mutex_unlock(&lock->mutex);
}

void rwlock_write_lock(RWLock_struct* lock) {
    pthread_mutex_lock(&lock->mutex);
    if (held_by_me(lock)) {
        ++lock->writer_depth;
    } else {
        ++lock->writers_waiting;
        // A writer cancelled while it waits stops counting as waiting and
        // wakes whoever its waiting held back.
        pthread_cleanup_push(writer_leave, lock);
        while (lock->writer_depth > 0 || lock->readers > 0)
            pthread_cond_wait(&lock->writers_cv, &lock->mutex);
        pthread_cleanup_pop(0);
        --lock->writers_waiting;
        lock->writer = pthread_self();
        lock->writer_depth = 1;
    }
    pthread_mutex_unlock(&lock->mutex);
}

void rwlock_unlock(RWLock_struct* lock) {
    pthread_mutex_lock(&lock->mutex);
    if (held_by_me(lock)) {
        --lock->writer_depth;
    } else if (lock->readers > 0) {
        --lock->readers;
    }
    if (lock->writer_depth == 0 && lock->readers == 0) {
        if (lock->writers_waiting > 0)
            pthread_cond_signal(&lock->writers_cv);
        else
            pthread_cond_broadcast(&lock->readers_cv);
    }
    pthread_mutex_unlock(&lock->mutex);
}
