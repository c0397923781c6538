// Readers-writer lock of the workspace's shared tables (structure
// definitions, library list): writers are preferred when the lock falls free
// (a reader arriving at a free lock waits while a writer waits), readers
// arriving while others read join them, a writer may lock again, for reading
// or writing, on its own thread, and a thread cancelled while it waits leaves
// the lock as if it had never asked.
#pragma once

#include <pthread.h>

struct RWLock_struct {
    pthread_mutex_t mutex;
    pthread_cond_t readers_cv;
    pthread_cond_t writers_cv;
    int readers;         // read holds now
    int writers_waiting; // threads waiting to write
    int writer_depth;    // nested holds of the writer; 0 when none
    pthread_t writer;    // meaningful while writer_depth > 0
};

// 0, or the pthread error of creating the mutex or a condition variable.
int rwlock_init(RWLock_struct* lock);
void rwlock_destroy(RWLock_struct* lock);
void rwlock_read_lock(RWLock_struct* lock);
void rwlock_write_lock(RWLock_struct* lock);
// Releases the calling thread's innermost hold; when the lock becomes free a
// waiting writer is woken first, else every waiting reader.
void rwlock_unlock(RWLock_struct* lock);
