// Thread pools of the engine's own workers, and oneTBB's affinity
// partitioner.
//
// One set of worker threads serves every pool and is kept for the life of
// the process, as a parallel loop costs little only when its threads are
// already there. Workers are started as the work needs them: a submission
// that finds no idle worker starts one more, up to one per usable processor
// beside the joining thread, so that a program whose loops run on four
// threads keeps four workers and not one per processor spinning beside it.
//
// Each worker has a slot of its own, a cache line that holds its state, a
// sequence number and the job handed to it. A submission writes its job
// into the slot of an idle worker, so that a loop's start touches no count
// or lock that every worker reads: only the line of each worker it starts.
// An idle worker spins a short while (0.1 ms) on its slot and then sleeps on
// it (a futex of its own), and the submission that hands it a job wakes it
// there; a pool about to submit jobs may wake sleepers ahead
// (tbb_pool_wake). Jobs that find every worker busy and no more to start go
// to a shared queue, which a worker looks at whenever it is idle; a worker
// claims a queued job by taking one from the queue's count before it locks
// the queue, so that the idle workers do not all run for the queue's lock.
//
// The thread that joins a pool runs that pool's jobs that no worker has
// begun itself before it waits: those still queued, and those handed to a
// worker that has not yet taken them (taken back from its slot), so a pool
// finishes even when every worker is busy (a task that joins a pool of its
// own inside a task) or none could be started, and a worker that starts
// late on a loaded machine does not hold the join up. It then spins and
// sleeps until the pool's count of ended jobs reaches its count of started
// ones, woken by the job that ends last. Everything travels through atomic words and the queue's lock, so a
// race detector sees every ordering.
#include <linux/futex.h>
#include <locale.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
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

// The most jobs handed to slots that a pool remembers between joins, to take
// back those no worker has begun; jobs beyond them are left to their
// workers, which run every job handed to them.
constexpr int POSTS_KEPT = 64;

// A job handed to a worker's slot: the slot and the sequence number of the
// hand-over.
struct Post {
    int slot;
    uint32_t seq;
};

// A pool counts the jobs started on it and the jobs that have returned, the
// first written by its owner alone (only the owner submits to it and joins
// it), the second by the jobs as they end, on a line of its own, so that
// starting a job writes nothing that a worker ending the job before writes.
// A join waits until the two counts meet; both only grow (and wrap).
//
// A worker that ends the last job still reads the pool and may wake its
// joiner after the joiner has seen the job end and left: pools are
// therefore never given back to the heap but kept for later ones, so that
// such a late read finds a pool and at worst wakes a later joiner early,
// which then waits again.
struct Pool {
    std::atomic<uint32_t> done{0};          // jobs returned; the joiner's futex
    std::atomic<uint32_t> joiner_sleeps{0}; // whether the joiner waits in the futex
    std::atomic<uint32_t> wake_at{0};       // the done count the sleeping joiner waits for
    // The owner's.
    alignas(64) uint32_t started = 0; // jobs started
    int cursor = 0;                   // the slot the next hand-over looks at first
    int post_count = 0; // entries of posts
    Post posts[POSTS_KEPT];
    Pool* next_spare = nullptr; // under g_spare_pools_lock
};

// Pools that were freed, for the next ones (see Pool).
std::mutex g_spare_pools_lock;
Pool* g_spare_pools = nullptr; // linked through next_spare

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

// A worker's slot. Its word holds the state in the low bits and the
// sequence number of the last hand-over above them; the worker spins and
// sleeps on it. A submission reserves an idle slot (FREE or SLEEP to
// RESERVED, with the next sequence number), writes the job and publishes it
// (POSTED); the worker takes it (POSTED to BUSY) or the pool's joiner takes
// it back (POSTED to FREE), whichever exchange comes first. The sequence
// number tells one hand-over from the next, so that a joiner whose job was
// taken and a new one handed over meanwhile does not take the new one.
enum SlotState : uint32_t {
    ABSENT = 0,   // no worker yet
    FREE = 1,     // the worker is idle and awake
    SLEEP = 2,    // the worker is idle in the futex wait, or about to be
    RESERVED = 3, // a submission is writing a job
    POSTED = 4,   // a job waits for the worker
    BUSY = 5,     // the worker runs a job
    DEAD = 6,     // the worker could not be started
};
constexpr uint32_t STATE_BITS = 3;
constexpr uint32_t STATE_MASK = (1u << STATE_BITS) - 1;

constexpr uint32_t state_of(uint32_t word) {
    return word & STATE_MASK;
}
constexpr uint32_t seq_of(uint32_t word) {
    return word >> STATE_BITS;
}
constexpr uint32_t slot_word(uint32_t state, uint32_t seq) {
    return (seq << STATE_BITS) | state;
}

struct Workers;

struct alignas(64) Slot {
    std::atomic<uint32_t> word{ABSENT};
    // The job, written while the slot is RESERVED and read while it is
    // POSTED; atomic since a joiner may read them as a newer hand-over
    // writes them (its exchange then fails and the values are dropped).
    std::atomic<Pool*> pool{nullptr};
    std::atomic<void (*)(void*)> fn{nullptr};
    std::atomic<void*> arg{nullptr};
    Workers* workers = nullptr;
};

// The queue's lock, held for a push or a pop only. A thread that finds it
// held spins: a mutex would put the thread that queues jobs to sleep in the
// kernel whenever a worker was taking a job before, and wake it with
// another system call. Past a while of spinning (the holder may have lost
// its processor on a loaded machine) it gives its processor up between
// tries.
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
    // Queued jobs not yet claimed, read without the lock. A job is in the
    // queue before it is counted here, and a thread takes one from here
    // before it takes a job from the queue, so the queue holds at least as
    // many jobs as this counts. Written only when jobs overflow the slots.
    alignas(64) std::atomic<uint32_t> queued{0};
    alignas(64) std::atomic<int> started{0}; // slots with a worker (or a dead one)
    int limit = 1;                           // the most workers to start
    Slot* slots = nullptr;                   // limit of them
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
    const uint32_t done = pool->done.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (pool->joiner_sleeps.load(std::memory_order_seq_cst) &&
        pool->wake_at.load(std::memory_order_relaxed) == done)
        futex_wake(&pool->done, INT_MAX);
}

void run(const Job& job) {
    job.fn(job.arg);
    finish(job);
}

// Runs a job in the worker of slot s, BUSY under seq meanwhile so that no
// submission hands it another; the slot is FREE again before the job's pool
// sees the job end, so that the loop that follows a join finds this worker
// idle and starts no other.
void run_in_slot(Slot* s, uint32_t seq, const Job& job) {
    job.fn(job.arg);
    s->word.store(slot_word(FREE, seq), std::memory_order_release);
    finish(job);
}

// Runs a queued job if one is left, the slot BUSY meanwhile (run_in_slot).
void run_queued(Workers* w, Slot* s, uint32_t seq) {
    if (!claim(w)) {
        s->word.store(slot_word(FREE, seq), std::memory_order_release);
        return;
    }
    // A submission that saw this slot FREE before it turned BUSY may have
    // woken nobody for its job: hand that on.
    if (w->queued.load(std::memory_order_seq_cst) != 0) hand_out(w);
    run_in_slot(s, seq, take_claimed(w));
}

// A worker takes what is handed to its slot, and any queued job while it is
// idle; it spins on the slot for the spin time, then sleeps on it until a
// submission hands it a job or a queued job wakes it.
void* worker_main(void* arg) {
    // The engine's tasks read and write numbers, map letters by case and
    // compare names in the C locale whatever locale the host process set,
    // as the engine's own thread does.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c_locale) uselocale(c_locale);
    auto* s = static_cast<Slot*>(arg);
    Workers* w = s->workers;
    for (;;) {
        uint32_t v = s->word.load(std::memory_order_acquire);
        const uint32_t seq = seq_of(v);
        switch (state_of(v)) {
        case POSTED:
            if (s->word.compare_exchange_strong(v, slot_word(BUSY, seq),
                                                std::memory_order_acq_rel)) {
                run_in_slot(s, seq,
                            {s->pool.load(std::memory_order_relaxed),
                             s->fn.load(std::memory_order_relaxed),
                             s->arg.load(std::memory_order_relaxed)});
            }
            break;
        case SLEEP:
            // Woken, or not yet asleep: a hand-over or a wake-up changes the
            // word, which the wait reads again.
            futex_wait(&s->word, v);
            break;
        case FREE:
            if (w->queued.load(std::memory_order_acquire) != 0) {
                if (s->word.compare_exchange_strong(v, slot_word(BUSY, seq),
                                                    std::memory_order_acq_rel))
                    run_queued(w, s, seq);
                break;
            }
            if (spin_until([s, w, v] {
                    return s->word.load(std::memory_order_acquire) != v ||
                           w->queued.load(std::memory_order_acquire) != 0;
                }))
                break;
            if (!s->word.compare_exchange_strong(v, slot_word(SLEEP, seq),
                                                 std::memory_order_seq_cst))
                break;
            // A job queued before this slot was SLEEP found it FREE and
            // woke nobody for it: it is seen here (the queue's hand-out reads
            // the slots after it counts its job).
            if (w->queued.load(std::memory_order_seq_cst) != 0) {
                uint32_t sleeping = slot_word(SLEEP, seq);
                s->word.compare_exchange_strong(sleeping, slot_word(FREE, seq),
                                                std::memory_order_seq_cst);
            }
            break;
        default: // RESERVED: the job is being written
            cpu_relax();
            break;
        }
    }
    return nullptr;
}

// The processors this process may run on.
int usable_cpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return 1;
}

// The workers whose stacks a sixteenth of the process's address-space
// limit holds (RLIMIT_AS or RLIMIT_DATA, the lower), INT_MAX without one:
// under a limit, the work buffers of the BLAS and the program's data need
// the rest, and a worker's stack is taken as it starts, whatever it runs.
int workers_that_fit() {
    uint64_t limit = UINT64_MAX;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit r{};
        if (getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
            limit = std::min<uint64_t>(limit, r.rlim_cur);
    }
    if (limit == UINT64_MAX) return INT_MAX;
    return int(std::clamp<uint64_t>(limit / 16 / WORKER_STACK, 1, INT_MAX));
}

// One worker at most per usable processor beside the joining thread, and
// no more than the address space holds; at least one so that a thread
// block runs beside the code that started it.
void make_workers() {
    auto* w = new (std::nothrow) Workers;
    if (!w) return;
    w->limit = std::max(1, std::min(usable_cpus() - 1, workers_that_fit()));
    w->slots = new (std::nothrow) Slot[size_t(w->limit)];
    if (!w->slots || pthread_attr_init(&w->attr) != 0) {
        delete[] w->slots;
        delete w;
        return;
    }
    for (int i = 0; i < w->limit; ++i) w->slots[i].workers = w;
    pthread_attr_setdetachstate(&w->attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&w->attr, WORKER_STACK);
    g_workers = w;
}

// Writes the job into a reserved slot and publishes it under seq; wakes the
// worker when it was asleep.
void publish(Slot* s, const Job& job, uint32_t seq, bool wake) {
    s->pool.store(job.pool, std::memory_order_relaxed);
    s->fn.store(job.fn, std::memory_order_relaxed);
    s->arg.store(job.arg, std::memory_order_relaxed);
    s->word.store(slot_word(POSTED, seq), std::memory_order_release);
    if (wake) futex_wake(&s->word, 1);
}

// Remembers a hand-over for the pool's join.
void remember(Pool* p, int slot, uint32_t seq) {
    if (p->post_count < POSTS_KEPT) p->posts[p->post_count++] = {slot, seq};
    p->cursor = slot + 1;
}

// Reserves slot i of the pool's workers, idle with the word v, and hands it
// the job (waking its worker when it sleeps): whether the slot was still v
// (else another thread changed it first).
bool hand_over(Workers* w, Pool* p, int i, uint32_t v, const Job& job) {
    Slot* s = &w->slots[i];
    const uint32_t seq = seq_of(v) + 1;
    if (!s->word.compare_exchange_strong(v, slot_word(RESERVED, seq), std::memory_order_acquire))
        return false;
    publish(s, job, seq, state_of(v) == SLEEP);
    remember(p, i, seq);
    return true;
}

// Hands the job to an idle worker, an awake one before a sleeping one,
// looking from the pool's cursor on so that a loop's hand-overs each find
// the next idle slot at once: whether one took it.
bool post_to_slot(Workers* w, Pool* p, const Job& job) {
    const int n = w->started.load(std::memory_order_acquire);
    if (n == 0) return false;
    const int first = p->cursor < n ? p->cursor : 0;
    for (;;) {
        int sleeper = -1;
        uint32_t sleeper_word = 0;
        // A FREE slot that changed before the hand-over: its worker may have
        // gone to sleep just then, and is idle all the same.
        bool changed = false;
        for (int k = 0; k < n; ++k) {
            const int i = first + k < n ? first + k : first + k - n;
            const uint32_t v = w->slots[i].word.load(std::memory_order_relaxed);
            if (state_of(v) == FREE) {
                if (hand_over(w, p, i, v, job)) return true;
                changed = true;
            } else if (state_of(v) == SLEEP && sleeper < 0) {
                sleeper = i;
                sleeper_word = v;
            }
        }
        if (sleeper < 0 && changed) continue;
        if (sleeper < 0) return false;
        if (hand_over(w, p, sleeper, sleeper_word, job)) return true;
        // The sleeper woke or was taken meanwhile: look again.
    }
}

// Starts one more worker with the job already in its slot, unless the limit
// is reached: whether the job is taken care of (when the thread cannot be
// made, the slot is given up and the job stays the caller's; nothing else
// touches a POSTED slot that no pool remembers).
bool start_worker(Workers* w, Pool* p, const Job& job) {
    int n = w->started.load(std::memory_order_relaxed);
    do {
        if (n >= w->limit) return false;
    } while (!w->started.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel));
    Slot* s = &w->slots[n];
    publish(s, job, 1, false);
    pthread_t thread;
    if (pthread_create(&thread, &w->attr, worker_main, s) != 0) {
        s->word.store(slot_word(DEAD, 1), std::memory_order_release);
        return false;
    }
    remember(p, n, 1);
    return true;
}

// Wakes sleeping workers, each on its own slot, until needed workers are
// idle and awake counting those that already are. The slots are read in the
// order the queue's count was (a worker going to sleep reads the count after
// its slot says so), so that a worker counted awake here sees the jobs.
void wake_sleepers(Workers* w, int needed) {
    const int n = w->started.load(std::memory_order_acquire);
    for (int i = 0; i < n && needed > 0; ++i)
        if (state_of(w->slots[i].word.load(std::memory_order_seq_cst)) == FREE) --needed;
    for (int i = 0; i < n && needed > 0; ++i) {
        Slot* s = &w->slots[i];
        uint32_t v = s->word.load(std::memory_order_seq_cst);
        if (state_of(v) != SLEEP) continue;
        if (s->word.compare_exchange_strong(v, slot_word(FREE, seq_of(v)),
                                            std::memory_order_seq_cst)) {
            futex_wake(&s->word, 1);
            --needed;
        }
    }
}

// After jobs were queued: wakes as many sleeping workers as the queued jobs
// need beyond the idle ones awake, each on its own slot. Workers that
// cannot be woken in time are done without: joiners run the jobs then.
void hand_out(Workers* w) {
    wake_sleepers(w, int(w->queued.load(std::memory_order_seq_cst)));
}

// Queues jobs that found no idle worker: whether they were queued.
bool queue_jobs(Workers* w, const Job* batch, int count) {
    try {
        std::lock_guard<QueueLock> lock(w->lock);
        w->jobs.insert(w->jobs.end(), batch, batch + count);
    } catch (...) {
        return false;
    }
    w->queued.fetch_add(uint32_t(count), std::memory_order_seq_cst);
    hand_out(w);
    return true;
}

// Hands a counted job to an idle worker or a new one: whether one took it.
bool post(Workers* w, const Job& job) {
    return post_to_slot(w, job.pool, job) || start_worker(w, job.pool, job);
}

// Takes back a job handed to a worker that has not begun it: whether there
// was one.
bool take_back(Workers* w, Pool* p, Job* job) {
    while (p->post_count > 0) {
        const Post post = p->posts[--p->post_count];
        Slot* s = &w->slots[post.slot];
        uint32_t v = s->word.load(std::memory_order_acquire);
        if (v != slot_word(POSTED, post.seq)) continue;
        *job = {s->pool.load(std::memory_order_relaxed), s->fn.load(std::memory_order_relaxed),
                s->arg.load(std::memory_order_relaxed)};
        if (s->word.compare_exchange_strong(v, slot_word(FREE, post.seq),
                                            std::memory_order_acq_rel))
            return true;
    }
    return false;
}

} // namespace

extern "C" {

tbbPool tbb_pool_create(void) {
    std::call_once(g_made, make_workers);
    if (!g_workers) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_spare_pools_lock);
        if (Pool* p = g_spare_pools) {
            g_spare_pools = p->next_spare;
            p->next_spare = nullptr;
            return p;
        }
    }
    return new (std::nothrow) Pool;
}

int tbb_pool_run(tbbPool pool, void (*fn)(void* arg), void* arg) {
    return tbb_pool_run_many(pool, fn, &arg, 1);
}

int tbb_pool_run_many(tbbPool pool, void (*fn)(void* arg), void* const* args, int count) {
    if (!pool || !fn || !args || count <= 0 || count > TBB_POOL_RUN_MANY_LIMIT) return -1;
    auto* p = static_cast<Pool*>(pool);
    Workers* w = g_workers;
    p->started += uint32_t(count);
    // Each job goes to an idle worker while there are any; the rest go to
    // the queue together, so that their one hand-out wakes what they need.
    Job rest[TBB_POOL_RUN_MANY_LIMIT];
    int left = 0;
    for (int i = 0; i < count; ++i) {
        const Job job{p, fn, args[i]};
        if (!post(w, job)) rest[left++] = job;
    }
    if (left == 0 || queue_jobs(w, rest, left)) return 0;
    if (left == count) {
        p->started -= uint32_t(count);
        return -1;
    }
    // Some jobs have started already: the ones that could not be queued
    // run here, so that the batch runs whole.
    for (int i = 0; i < left; ++i) run(rest[i]);
    return 0;
}

void tbb_pool_wake(tbbPool pool, int count) {
    Workers* w = g_workers;
    if (!pool || !w || count <= 0) return;
    // A woken worker spins for jobs before it sleeps again, and a hand-over
    // to a slot still asleep wakes it then.
    wake_sleepers(w, count);
}

void tbb_pool_join(tbbPool pool) {
    if (!pool) return;
    auto* p = static_cast<Pool*>(pool);
    Workers* w = g_workers;
    p->cursor = 0;
    // Only this pool's owner adds to it, so once its queued jobs and those
    // its workers have not begun are taken, what has not ended runs on
    // workers and only needs waiting for.
    Job job;
    while (take_own(w, p, &job)) run(job);
    const uint32_t target = p->started;
    const auto ended = [p, target] { return p->done.load(std::memory_order_acquire) == target; };
    if (ended()) {
        p->post_count = 0;
        return;
    }
    while (take_back(w, p, &job)) run(job);
    if (ended() || spin_until(ended)) return;
    p->wake_at.store(target, std::memory_order_relaxed);
    p->joiner_sleeps.store(1, std::memory_order_seq_cst);
    for (uint32_t done; (done = p->done.load(std::memory_order_seq_cst)) != target;)
        futex_wait(&p->done, done);
    p->joiner_sleeps.store(0, std::memory_order_relaxed);
}

void tbb_pool_free(tbbPool pool) {
    if (!pool) return;
    auto* p = static_cast<Pool*>(pool);
    tbb_pool_join(p);
    // Kept for a later pool, its counts as they are (they meet again).
    std::lock_guard<std::mutex> lock(g_spare_pools_lock);
    p->next_spare = g_spare_pools;
    g_spare_pools = p;
}

tbbAffinityPartitioner tbb_affinity_partitioner_create(void) {
    return new (std::nothrow) oneapi::tbb::affinity_partitioner;
}

void tbb_affinity_partitioner_destroy(tbbAffinityPartitioner p) {
    delete static_cast<oneapi::tbb::affinity_partitioner*>(p);
}

} // extern "C"
