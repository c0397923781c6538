// Thread pools of the engine's own workers, and oneTBB's affinity
// partitioner.
//
// One set of worker threads serves every pool and is kept for the life of
// the process, as a parallel loop costs little only when its threads are
// already there. Workers are started as the work needs them: a submission
// that finds fewer idle workers than queued jobs starts one more, up to one
// per usable processor beside the joining thread, so that a program whose
// loops run on four threads keeps four workers and not one per processor
// spinning beside it.
//
// An idle worker spins a short while (0.1 ms) on the queue's count and then
// sleeps on it (a futex); a submission wakes as many sleepers as its jobs
// need beyond the workers awake, in one system call made only when a worker
// sleeps, and a pool about to submit jobs may wake them ahead
// (tbb_pool_wake). A worker claims a job by taking one
// from the count before it locks the queue, so that the idle workers do not
// all run for the queue's lock when a job arrives: only as many lock it as
// there are jobs. The thread that joins a pool runs that pool's queued jobs
// itself before it waits, so a pool finishes even when every worker is busy
// (a task that joins a pool of its own inside a task) or none could be
// started; it then spins and sleeps on the pool's count of running jobs,
// woken by the job that ends last. Everything travels through the queue's
// lock and atomic counts, so a race detector sees every ordering.
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>

#include <oneapi/tbb/partitioner.h>

#include "conc_pool.h"

namespace {

// Sleeps while *word holds expected (or until a spurious wake-up).
void futex_wait(std::atomic<uint32_t>* word, uint32_t expected) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr,
            nullptr, 0);
}

void futex_wake(std::atomic<uint32_t>* word, int count) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, count, nullptr,
            nullptr, 0);
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "a futex word is a plain 32-bit integer");

// A pool lives while its owner holds it or a job of it runs: a worker that
// ends the last job still signals the joiner after the joiner may have left.
struct Pool {
    std::atomic<uint32_t> pending{0}; // jobs started and not yet returned; the joiner's futex
    std::atomic<uint32_t> refs{1};    // the owner's, and one per job started
    std::atomic<uint32_t> joiner_sleeps{0};
};

void release(Pool* pool) {
    if (pool->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete pool;
}

struct Job {
    Pool* pool;
    void (*fn)(void*);
    void* arg;
};

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The queue's lock, held for a push or a pop only. A thread that finds it
// held spins: a mutex would put the thread that queues a loop's jobs to
// sleep in the kernel whenever a worker was taking the job before, and wake
// it with another system call, which cost more than the jobs of an empty
// loop. Past a while of spinning (the holder may have lost its processor on
// a loaded machine) it gives its processor up between tries.
class QueueLock {
  public:
    void lock() {
        for (int spins = 0; held_.exchange(true, std::memory_order_acquire);)
            while (held_.load(std::memory_order_relaxed)) {
                if (++spins < 1000)
                    cpu_relax();
                else
                    sched_yield();
            }
    }
    void unlock() { held_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> held_{false};
};

struct Workers {
    QueueLock lock;
    std::deque<Job> jobs; // under the lock, oldest first
    // Queued jobs not yet claimed, read without the lock; the word that idle
    // workers sleep on. A job is in the queue before it is counted here, and
    // a thread takes one from here before it takes a job from the queue, so
    // the queue holds at least as many jobs as this counts.
    alignas(64) std::atomic<uint32_t> queued{0};
    alignas(64) std::atomic<int> idle{0}; // workers spinning or sleeping
    std::atomic<int> sleeping{0};         // workers in the futex wait
    std::atomic<int> started{0};          // workers running
    int limit = 1;                        // the most workers to start
    pthread_attr_t attr;
};

// Never destroyed: detached workers may still sleep on it at exit.
Workers* g_workers = nullptr;
std::once_flag g_made;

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

// Takes one from the count of unclaimed jobs: whether there was one.
bool claim(Workers* w) {
    uint32_t q = w->queued.load(std::memory_order_acquire);
    while (q != 0)
        if (w->queued.compare_exchange_weak(q, q - 1, std::memory_order_acq_rel)) return true;
    return false;
}

void hand_out(Workers* w);

// Puts a claim back and hands the job out again.
void unclaim(Workers* w) {
    w->queued.fetch_add(1, std::memory_order_seq_cst);
    hand_out(w);
}

// Takes the oldest queued job after a claim.
Job take_claimed(Workers* w) {
    std::lock_guard<QueueLock> lock(w->lock);
    Job job = w->jobs.front();
    w->jobs.pop_front();
    return job;
}

// Takes the oldest queued job of the given pool: whether there was one.
bool take_own(Workers* w, Pool* pool, Job* job) {
    if (!claim(w)) return false;
    {
        std::lock_guard<QueueLock> lock(w->lock);
        for (auto it = w->jobs.begin(); it != w->jobs.end(); ++it) {
            if (it->pool != pool) continue;
            *job = *it;
            w->jobs.erase(it);
            return true;
        }
    }
    unclaim(w);
    return false;
}

// Ends a job that has returned: the last of its pool wakes a sleeping
// joiner.
void finish(const Job& job) {
    Pool* pool = job.pool;
    if (pool->pending.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
        pool->joiner_sleeps.load(std::memory_order_seq_cst))
        futex_wake(&pool->pending, INT_MAX);
    release(pool);
}

void run(const Job& job) {
    job.fn(job.arg);
    finish(job);
}

// A worker is counted idle from its start, and whenever it holds no job: a
// submission that finds as many idle workers awake as there are queued jobs
// wakes none, since each of those will take one. A worker stops counting
// itself idle only once it has claimed a job, so that the workers that race
// for one job and lose it do not look busy to the next submission (which
// would start a worker more for each of them).
void* worker_main(void* arg) {
    auto* w = static_cast<Workers*>(arg);
    for (;;) {
        while (!spin_until([w] { return w->queued.load(std::memory_order_acquire) != 0; })) {
            // The count is read again inside the wait: a job counted after
            // the sleeper was counted is either seen there or wakes it.
            w->sleeping.fetch_add(1, std::memory_order_seq_cst);
            futex_wait(&w->queued, 0);
            w->sleeping.fetch_sub(1, std::memory_order_seq_cst);
        }
        if (!claim(w)) continue;
        w->idle.fetch_sub(1, std::memory_order_seq_cst);
        // A submission between the claim and the line above counted this
        // worker idle and may have woken nobody for its job: hand that on.
        if (w->queued.load(std::memory_order_seq_cst) != 0) hand_out(w);
        const Job job = take_claimed(w);
        job.fn(job.arg);
        // Idle again before the pool sees its job end, so that the loop that
        // follows a join counts this worker and starts no other.
        w->idle.fetch_add(1, std::memory_order_seq_cst);
        finish(job);
    }
    return nullptr;
}

// The processors this process may run on.
int usable_cpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return 1;
}

// One worker at most per usable processor beside the joining thread, at
// least one so that a thread block runs beside the code that started it.
void make_workers() {
    auto* w = new (std::nothrow) Workers;
    if (!w) return;
    w->limit = std::max(1, usable_cpus() - 1);
    if (pthread_attr_init(&w->attr) != 0) {
        delete w;
        return;
    }
    pthread_attr_setdetachstate(&w->attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&w->attr, WORKER_STACK);
    g_workers = w;
}

// Starts one more worker unless the limit is reached, its idle count
// already taken by the caller: whether it started.
bool start_worker(Workers* w) {
    int n = w->started.load(std::memory_order_relaxed);
    do {
        if (n >= w->limit) return false;
    } while (!w->started.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
    pthread_t thread;
    if (pthread_create(&thread, &w->attr, worker_main, w) != 0) {
        w->started.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

// Starts workers while the queued jobs outnumber the idle workers. Each new
// worker is counted idle (it looks for a job at once) by an exchange that
// holds only while the count it was decided on is the count, so that two
// threads handing out at once (a submission and a worker that has just
// claimed a job) do not both start a worker for one missing.
void start_missing_workers(Workers* w) {
    int idle = w->idle.load(std::memory_order_seq_cst);
    while (int(w->queued.load(std::memory_order_seq_cst)) > idle) {
        if (!w->idle.compare_exchange_weak(idle, idle + 1, std::memory_order_seq_cst)) continue;
        if (!start_worker(w)) {
            w->idle.fetch_sub(1, std::memory_order_seq_cst);
            return;
        }
        ++idle;
    }
}

// After jobs were counted: wakes as many sleeping workers as the queued jobs
// need beyond the idle ones awake, in one wake-up (a worker that a wake-up
// finds on the processor may take it from the waking thread, which then
// loses it once per wake-up), and starts more workers while the queued jobs
// outnumber the idle workers and the limit allows. Workers that cannot be
// started are done without: joiners run the jobs then.
void hand_out(Workers* w) {
    const int idle = w->idle.load(std::memory_order_seq_cst);
    const int sleeping = w->sleeping.load(std::memory_order_seq_cst);
    const int queued = int(w->queued.load(std::memory_order_seq_cst));
    const int awake = idle - sleeping;
    if (awake >= queued) return;
    if (sleeping > 0) futex_wake(&w->queued, std::min(sleeping, queued - awake));
    if (queued > idle) start_missing_workers(w);
}

} // namespace

extern "C" {

tbbPool tbb_pool_create(void) {
    std::call_once(g_made, make_workers);
    if (!g_workers) return nullptr;
    return new (std::nothrow) Pool;
}

int tbb_pool_run(tbbPool pool, void (*fn)(void* arg), void* arg) {
    return tbb_pool_run_many(pool, fn, &arg, 1);
}

int tbb_pool_run_many(tbbPool pool, void (*fn)(void* arg), void* const* args, int count) {
    if (!pool || !fn || !args || count <= 0 || count > TBB_POOL_RUN_MANY_LIMIT) return -1;
    auto* p = static_cast<Pool*>(pool);
    Workers* w = g_workers;
    // Made on this thread's stack before the lock is taken; a deque's
    // insertion at its end has no effect when it throws, so a failure leaves
    // nothing queued.
    Job batch[TBB_POOL_RUN_MANY_LIMIT];
    for (int i = 0; i < count; ++i) batch[i] = {p, fn, args[i]};
    p->pending.fetch_add(uint32_t(count), std::memory_order_relaxed);
    p->refs.fetch_add(uint32_t(count), std::memory_order_relaxed);
    try {
        std::lock_guard<QueueLock> lock(w->lock);
        w->jobs.insert(w->jobs.end(), batch, batch + count);
    } catch (...) {
        p->pending.fetch_sub(uint32_t(count), std::memory_order_relaxed);
        p->refs.fetch_sub(uint32_t(count), std::memory_order_relaxed);
        return -1;
    }
    w->queued.fetch_add(uint32_t(count), std::memory_order_seq_cst);
    hand_out(w);
    return 0;
}

void tbb_pool_wake(tbbPool pool, int count) {
    Workers* w = g_workers;
    if (!pool || !w || count <= 0) return;
    // A woken worker spins for jobs before it sleeps again, and the jobs'
    // own hand-out wakes whatever is still asleep when they come.
    const int sleeping = w->sleeping.load(std::memory_order_seq_cst);
    const int awake = w->idle.load(std::memory_order_seq_cst) - sleeping;
    if (sleeping > 0 && awake < count) futex_wake(&w->queued, std::min(sleeping, count - awake));
}

void tbb_pool_join(tbbPool pool) {
    if (!pool) return;
    auto* p = static_cast<Pool*>(pool);
    Workers* w = g_workers;
    // Only this pool's owner adds to it, so once its queued jobs are taken,
    // what is pending runs on workers and only needs waiting for.
    Job job;
    while (take_own(w, p, &job)) run(job);
    if (p->pending.load(std::memory_order_acquire) == 0) return;
    if (spin_until([p] { return p->pending.load(std::memory_order_acquire) == 0; })) return;
    p->joiner_sleeps.store(1, std::memory_order_seq_cst);
    for (uint32_t left; (left = p->pending.load(std::memory_order_seq_cst)) != 0;)
        futex_wait(&p->pending, left);
    p->joiner_sleeps.store(0, std::memory_order_relaxed);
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
