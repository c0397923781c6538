// Thread pools of the concurrent-containers layer: a pool runs submitted
// functions on the engine's worker threads, shared by every pool, until it
// is joined; the joining thread runs the pool's functions that no worker
// has taken yet itself.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef void* tbbPool;
typedef void* tbbAffinityPartitioner;

tbbPool tbb_pool_create(void); // null when out of memory
// Starts fn(arg) on the pool: 0, or -1 when it could not be queued.
int tbb_pool_run(tbbPool pool, void (*fn)(void* arg), void* arg);
// Starts fn(args[0]) ... fn(args[count - 1]) on the pool at once, waking the
// workers they need together: 0, or -1 when none could be queued (count
// from 1 to TBB_POOL_RUN_MANY_LIMIT).
enum { TBB_POOL_RUN_MANY_LIMIT = 64 };
int tbb_pool_run_many(tbbPool pool, void (*fn)(void* arg), void* const* args, int count);
// Wakes as many sleeping workers as it takes for count jobs to find one
// awake, ahead of the jobs, which a pool that is about to start count jobs
// calls so that the wake-ups overlap its making of the jobs; null is
// ignored.
void tbb_pool_wake(tbbPool pool, int count);
// Waits until every function started on the pool has returned.
void tbb_pool_join(tbbPool pool);
void tbb_pool_free(tbbPool pool); // joins first; null is ignored

// A partitioner that keeps loop chunks on the threads that ran them before.
tbbAffinityPartitioner tbb_affinity_partitioner_create(void);    // null when out of memory
void tbb_affinity_partitioner_destroy(tbbAffinityPartitioner p); // null is ignored

#ifdef __cplusplus
}
#endif
