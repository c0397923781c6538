// Thread pools over oneTBB task groups, and the affinity partitioner.
//
// oneTBB hands a task to a worker inside its own library, where a race
// detector sees no ordering between the submitting thread and the worker.
// So what a task needs travels through a queue under a mutex, and a task's
// end is published through the pool's atomic count: both orderings are then
// visible to ThreadSanitizer, and the tasks oneTBB runs capture nothing.
#include <atomic>
#include <deque>
#include <iterator>
#include <mutex>
#include <new>

#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_group.h>

#include "conc_pool.h"

namespace {

struct Pool;

struct Job {
    Pool* pool;
    void (*fn)(void*);
    void* arg;
};

struct Pool {
    oneapi::tbb::task_group group;
    std::atomic<long> finished{0};
};

std::mutex g_jobs_mutex;
std::deque<Job> g_jobs;

// One task of any pool: runs the oldest job waiting. Every job has its own
// task, so the queue never runs dry before its tasks do.
void run_one_job() {
    Job job;
    {
        std::lock_guard<std::mutex> lock(g_jobs_mutex);
        job = g_jobs.front();
        g_jobs.pop_front();
    }
    job.fn(job.arg);
    job.pool->finished.fetch_add(1, std::memory_order_release);
}

} // namespace

extern "C" {

tbbPool tbb_pool_create(void) {
    return new (std::nothrow) Pool;
}

int tbb_pool_run(tbbPool pool, void (*fn)(void* arg), void* arg) {
    if (!pool || !fn) return -1;
    auto* p = static_cast<Pool*>(pool);
    try {
        std::lock_guard<std::mutex> lock(g_jobs_mutex);
        g_jobs.push_back({p, fn, arg});
    } catch (...) {
        return -1;
    }
    try {
        p->group.run(run_one_job);
    } catch (...) {
        // No task takes the job: it leaves the queue again.
        std::lock_guard<std::mutex> lock(g_jobs_mutex);
        for (auto it = g_jobs.rbegin(); it != g_jobs.rend(); ++it) {
            if (it->pool == p && it->fn == fn && it->arg == arg) {
                g_jobs.erase(std::next(it).base());
                break;
            }
        }
        return -1;
    }
    return 0;
}

void tbb_pool_join(tbbPool pool) {
    if (!pool) return;
    auto* p = static_cast<Pool*>(pool);
    try {
        p->group.wait();
    } catch (...) {
        // The functions run are the engine's and throw nothing; a failure
        // of the scheduler itself leaves nothing more to wait for.
    }
    p->finished.load(std::memory_order_acquire);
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
