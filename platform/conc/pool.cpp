// Thread pools of the engine's own workers, and oneTBB's affinity
// partitioner.
//
// One set of worker threads serves every pool: started on the first pool's
// creation and kept for the life of the process, as a parallel loop costs
// little only when its threads are already there. An idle worker spins a
// short while (0.1 ms) on the queue's count and then sleeps on it (a
// futex wait, std::atomic::wait), so that a run of short parallel loops
// finds its workers awake and a quiet engine costs no processor time; a
// submission wakes one sleeper. The thread that joins a pool runs that pool's queued
// jobs itself before it waits, so a pool finishes even when every worker is
// busy (a task that joins a pool of its own inside a task) or none could be
// started. Everything travels through the queue's mutex and the pools'
// atomic counts, so a race detector sees every ordering.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>

#include <oneapi/tbb/partitioner.h>

#include "conc_pool.h"

namespace {

// A pool lives while its owner holds it or a job of it runs: a worker that
// ends the last job still signals the joiner after the joiner may have left.
struct Pool {
    std::atomic<uint32_t> pending{0}; // jobs started and not yet returned
    std::atomic<uint32_t> refs{1};    // the owner's, and one per job started
};

void release(Pool* pool) {
    if (pool->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete pool;
}

struct Job {
    Pool* pool;
    void (*fn)(void*);
    void* arg;
};

struct Workers {
    std::mutex mutex;
    std::deque<Job> jobs; // under the mutex, oldest first
    // The number of queued jobs, read without the lock; the word that idle
    // workers sleep on.
    std::atomic<uint32_t> queued{0};
};

// Never destroyed: detached workers may still sleep on it at exit.
Workers* g_workers = nullptr;
std::once_flag g_started;

// How long a worker or a joiner spins before it sleeps. A parallel loop
// that follows the last within this time finds its workers awake. Measured
// side by side on a shared machine, a spin of 1 ms gave the same speed-ups
// as this one within the noise and a dearer empty loop under load, and 5 ms
// took enough processor time from the loop's own thread to double an empty
// loop's cost; this is far below a time slice, so a loaded machine loses
// little to it.
constexpr auto SPIN_TIME = std::chrono::microseconds(100);

// A worker's stack: as large as a main thread's usual one, since a task runs
// the executer with its procedure calls and recursion.
constexpr size_t WORKER_STACK = size_t(8) << 20;

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until ready() holds or the spin time has passed: whether it holds.
template <class Ready> bool spin_until(Ready ready) {
    const auto end = std::chrono::steady_clock::now() + SPIN_TIME;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            cpu_relax();
        }
        if (std::chrono::steady_clock::now() >= end) return ready();
    }
}

// Takes the oldest queued job, of the given pool only when one is named.
bool take(Workers* w, Pool* only, Job* job) {
    if (w->queued.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard<std::mutex> lock(w->mutex);
    for (auto it = w->jobs.begin(); it != w->jobs.end(); ++it) {
        if (only && it->pool != only) continue;
        *job = *it;
        w->jobs.erase(it);
        w->queued.fetch_sub(1, std::memory_order_release);
        return true;
    }
    return false;
}

void run(const Job& job) {
    job.fn(job.arg);
    Pool* pool = job.pool;
    if (pool->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) pool->pending.notify_all();
    release(pool);
}

void* worker_main(void* arg) {
    auto* w = static_cast<Workers*>(arg);
    for (;;) {
        Job job;
        if (take(w, nullptr, &job)) {
            run(job);
            continue;
        }
        if (!spin_until([w] { return w->queued.load(std::memory_order_acquire) != 0; }))
            w->queued.wait(0, std::memory_order_acquire);
    }
    return nullptr;
}

// The processors this process may run on.
int usable_cpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return 1;
}

// One worker per usable processor beside the joining thread, at least one so
// that a thread block runs beside the code that started it. Workers that
// cannot be started are done without: joiners run the jobs then.
void start_workers() {
    g_workers = new (std::nothrow) Workers;
    if (!g_workers) return;
    const int count = std::max(1, usable_cpus() - 1);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, WORKER_STACK);
    for (int i = 0; i < count; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &attr, worker_main, g_workers) != 0) break;
    }
    pthread_attr_destroy(&attr);
}

} // namespace

extern "C" {

tbbPool tbb_pool_create(void) {
    std::call_once(g_started, start_workers);
    if (!g_workers) return nullptr;
    return new (std::nothrow) Pool;
}

int tbb_pool_run(tbbPool pool, void (*fn)(void* arg), void* arg) {
    if (!pool || !fn) return -1;
    auto* p = static_cast<Pool*>(pool);
    Workers* w = g_workers;
    p->pending.fetch_add(1, std::memory_order_relaxed);
    p->refs.fetch_add(1, std::memory_order_relaxed);
    try {
        std::lock_guard<std::mutex> lock(w->mutex);
        w->jobs.push_back({p, fn, arg});
        w->queued.fetch_add(1, std::memory_order_release);
    } catch (...) {
        p->pending.fetch_sub(1, std::memory_order_relaxed);
        p->refs.fetch_sub(1, std::memory_order_relaxed);
        return -1;
    }
    w->queued.notify_one();
    return 0;
}

void tbb_pool_join(tbbPool pool) {
    if (!pool) return;
    auto* p = static_cast<Pool*>(pool);
    Workers* w = g_workers;
    for (;;) {
        // Only this pool's owner adds to it, so once its queued jobs are
        // taken, what is pending runs on workers and only needs waiting for.
        Job job;
        while (take(w, p, &job)) run(job);
        const uint32_t left = p->pending.load(std::memory_order_acquire);
        if (left == 0) return;
        if (!spin_until([p, left] { return p->pending.load(std::memory_order_acquire) != left; }))
            p->pending.wait(left, std::memory_order_acquire);
    }
}

void tbb_pool_free(tbbPool pool) {
    if (!pool) return;
    tbb_pool_join(pool);
    release(static_cast<Pool*>(pool));
}

tbbAffinityPartitioner tbb_affinity_partitioner_create(void) {
    return new (std::nothrow) oneapi::tbb::affinity_partitioner;
}

void tbb_affinity_partitioner_destroy(tbbAffinityPartitioner p) {
    delete static_cast<oneapi::tbb::affinity_partitioner*>(p);
}

} // extern "C"
