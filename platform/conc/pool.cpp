// Thread pools over oneTBB task groups, and the affinity partitioner.
#include <new>

#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_group.h>

#include "conc_pool.h"

namespace {

struct Pool {
    oneapi::tbb::task_group group;
};

} // namespace

extern "C" {

tbbPool tbb_pool_create(void) {
    return new (std::nothrow) Pool;
}

int tbb_pool_run(tbbPool pool, void (*fn)(void* arg), void* arg) {
    if (!pool || !fn) return -1;
    try {
        static_cast<Pool*>(pool)->group.run([fn, arg] { fn(arg); });
    } catch (...) {
        return -1;
    }
    return 0;
}

void tbb_pool_join(tbbPool pool) {
    if (!pool) return;
    try {
        static_cast<Pool*>(pool)->group.wait();
    } catch (...) {
        // The functions run are the engine's and throw nothing; a failure
        // of the scheduler itself leaves nothing more to wait for.
    }
}

void tbb_pool_free(tbbPool pool) {
    if (!pool) return;
    tbb_pool_join(pool);
    delete static_cast<Pool*>(pool);
}

tbbAffinityPartitioner tbb_affinity_partitioner_create(void) {
    return new (std::nothrow) oneapi::tbb::affinity_partitioner;
}

void tbb_affinity_partitioner_destroy(tbbAffinityPartitioner p) {
    delete static_cast<oneapi::tbb::affinity_partitioner*>(p);
}

} // extern "C"
