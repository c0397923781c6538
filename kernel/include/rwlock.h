// The engine's readers-writer lock, carried by every workspace and program
// handle and by the workspace record: writers are preferred whenever the lock
// falls free, readers join readers that already hold it, and the writing
// thread may take it again. All operations return 0.
#pragma once

#include <pthread.h>

#include <cstdint>

struct RWLock_struct {
    pthread_mutex_t mutex;
    pthread_cond_t readers_cond;
    pthread_cond_t writers_cond;
    int32_t readers;         // read holds granted now (a thread reading twice counts twice)
    int32_t waiting_writers; // threads inside rwlock_write_lock without the lock yet
    int32_t writer_depth;    // holds of the writing thread; 0 without a writer
    pthread_t writer;        // the writing thread; 0 when none
};

int rwlock_init(RWLock_struct* lock);
int rwlock_destroy(RWLock_struct* lock);
int rwlock_read_lock(RWLock_struct* lock);
int rwlock_write_lock(RWLock_struct* lock);
int rwlock_unlock(RWLock_struct* lock);
