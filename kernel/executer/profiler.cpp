// The profiler's tables and hooks: every thread that calls a hook keeps a
// record of its own (call stack, procedure, line and edge tables), so the
// hooks take no lock; only claiming a thread slot is atomic. profiler_stop
// merges the thread records into the process-wide arrays that the JSON
// profile is written from.
//
// The hooks run on every line marker and call, so their clock must be cheap:
// where the kernel keeps the monotonic clock by the processor's time-stamp
// counter, the hooks read the counter itself (the monotonic clock is that
// counter scaled, so both advance together), and profiler_stop turns the
// session's ticks into nanoseconds by the rate of the two clocks over the
// session. Elsewhere a tick is a nanosecond of the monotonic clock.
//
// The counter costs more than the rest of a line hook (tens of cycles), so
// every hook reads it once: that reading ends what was running (the last
// line, a call, an intrinsic) and starts what comes next, the hook's own
// work falling to what comes next. Where the executer's next word after a
// line marker or a procedure entry is a line marker itself (a loop's head
// and its body's first line, a procedure's first line), nothing runs between
// the two hooks, and the second one takes the first one's reading as its
// own. The hooks' own cost, which the profile reports, is measured on every
// OVERHEAD_SAMPLE-th line and procedure hook (a second reading at its end),
// and the samples' mean counted for every hook (a sample that the machine
// held back is left out).
//
// A session that writes no collector records (PROFILE_NO_RECORDS: profrun's
// JSON-only profile) gives the line hook an inline path (profiler.h) that
// finds the marker's line record in a slot kept by the marker's code
// position, or in the executer's table of a block's markers
// (profiler_block_lines). Such a session times its lines by the session
// clock (PROFILE_SESSION_CLOCK): a ticker thread stores a reading of the
// counter every PROFILER_SESSION_CLOCK_PERIOD_US microseconds, and every
// line hook reads that stored reading, a load from memory; each interval is
// then within one period of its own measure, and the intervals of a line
// added up over many hits come to its share of the ticks. Procedure and
// intrinsic hooks read the counter itself on every clock: on the ticks a
// short call would take 0 or a whole period, which the profiler view's call
// tree shows. Only the procedure hooks' inline paths of a session that has
// run for PROFILER_EXACT_CALLS_MS read the session clock (profiler_call_now):
// by then the calls are many, and their sums are the ticks' shares as the
// lines' are, where two readings of the counter took more than a short call
// itself. A line's hook reads no clock when its line is already running,
// and a loop that the executer runs in one handler counts its markers' hits
// at its end (profiler_line_hits) without reading any.
#include "profiler.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>

#include "name_tables.h"
#include "source_files.h"

ProfilerState g_profiler_state;
thread_local constinit bool t_profiler_builtin_open = false;
ProfilerSessionClock g_profiler_session_clock;
std::atomic<uint64_t> g_profiler_fast_session{0};
bool g_profiler_fast_counter = false;
thread_local constinit ProfilerThreadRecord* t_profiler_fast_record = nullptr;
thread_local constinit uint64_t t_profiler_fast_session = 0;
bool g_profiler_counter_ticks = false;
std::atomic<uint64_t> g_profiler_ticked_from{UINT64_MAX};
thread_local constinit const char* t_profiler_handoff_word = nullptr;
thread_local constinit uint64_t t_profiler_handoff_ticks = 0;

namespace {

ProfilerState& g_state = g_profiler_state;

// The counter's reading at the start of the session (whether the hooks'
// ticks are the counter's: g_profiler_counter_ticks, see profiler.h).
uint64_t g_start_ticks = 0;

// Whether the counter runs at one rate whatever the processor's power state
// (the invariant counter of CPUID leaf 0x80000007, EDX bit 8) and the kernel
// keeps its clock by it, which it does only where the counters of all
// processors agree.
bool kernel_clock_is_counter() {
#if defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0x80000007, &eax, &ebx, &ecx, &edx) || !(edx & (1u << 8))) return false;
    std::ifstream f("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string source;
    return f >> source && source == "tsc";
#else
    return false;
#endif
}

inline uint64_t ticks() {
#if defined(__x86_64__)
    if (g_profiler_counter_ticks) return __rdtsc();
#endif
    return profiler_clock_ns();
}

// Whether the hooks' ticks are the counter's: decided once for the process
// (before a session or a collector clock base), so that every reading of a
// session and its base are of one clock.
void choose_ticks() {
    static const bool counter = kernel_clock_is_counter();
    g_profiler_counter_ticks = counter;
}

// Whether the running session's line hooks read the session clock.
bool g_session_clock = false;

// The line hooks' reading: the session clock's last tick, or the counter.
inline uint64_t line_ticks() {
    return g_session_clock ? g_profiler_session_clock.ticks.load(std::memory_order_relaxed)
                           : ticks();
}
// The procedure and intrinsic hooks' reading: the counter's own, whatever
// the line hooks read, so that a short call's time is its own and not a
// share of the session clock's ticks.
inline uint64_t hook_ticks() {
    return ticks();
}

// Moves the session clock on to reading t, where it stands before it: the
// ticker and the session's start both store readings, and a reading taken
// before another one but stored after it would set the clock back, which a
// hook between the two would see as a negative interval.
void session_clock_advance(uint64_t t) {
    uint64_t seen = g_profiler_session_clock.ticks.load(std::memory_order_relaxed);
    while (seen < t && !g_profiler_session_clock.ticks.compare_exchange_weak(
                           seen, t, std::memory_order_relaxed)) {
    }
}

// The ticker of the session clock: it stores a reading of the counter every
// period (a late wake-up stores one at once and goes on from then), until
// the session stops it.
std::atomic<bool> g_ticker_runs{false};
pthread_t g_ticker;

void* ticker_main(void*) {
    // The period is short beside the default slack of a sleeping thread.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    // (Named for the process's thread list: top, perf and the tests.)
    prctl(PR_SET_NAME, "orvik-clock", 0, 0, 0);
    constexpr long PERIOD_NS = long(PROFILER_SESSION_CLOCK_PERIOD_US) * 1000;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    // From this time on the procedure hooks read the session clock too
    // (profiler_call_now): the first reading stored after it.
    const int64_t ticked_at_ns = int64_t(next.tv_sec) * 1000000000 + next.tv_nsec +
                                 int64_t(PROFILER_EXACT_CALLS_MS) * 1000000;
    bool ticked = false;
    while (g_ticker_runs.load(std::memory_order_relaxed)) {
        next.tv_nsec += PERIOD_NS;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        session_clock_advance(ticks());
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (!ticked && int64_t(now.tv_sec) * 1000000000 + now.tv_nsec >= ticked_at_ns) {
            g_profiler_ticked_from.store(
                g_profiler_session_clock.ticks.load(std::memory_order_relaxed),
                std::memory_order_relaxed);
            ticked = true;
        }
        if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec))
            next = now;
    }
    return nullptr;
}

// The processors the ticker may run on: one of the process's own other
// than the one the session starts on, which the profiled thread then keeps
// to itself. A real-time thread wakes where it last ran and preempts the
// ordinary thread running there: a ticker that once ran on the profiled
// thread's processor stayed there, and its ten thousand wake-ups a second
// (two switches each, and the caches they disturb) took a quarter of a
// loop's time. False when the process has no other processor (the ticker
// then shares it).
bool ticker_processor(cpu_set_t* set) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return false;
    const int here = sched_getcpu();
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &allowed) && cpu != here) {
            CPU_ZERO(set);
            CPU_SET(cpu, set);
            return true;
        }
    return false;
}

// Starts the ticker: false when no thread could be made (the session then
// reads the counter). The session's start sets the clock's first reading.
bool ticker_start() {
    g_ticker_runs.store(true);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    cpu_set_t processor;
    const bool pinned = ticker_processor(&processor);
    if (pinned) pthread_attr_setaffinity_np(&attr, sizeof processor, &processor);
    // The ticker takes no signals: they stay the program's threads'.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    bool made = pthread_create(&g_ticker, &attr, ticker_main, nullptr) == 0;
    if (!made && pinned) {
        // A processor the process may not run on after all (taken away
        // since, or one that the affinity mask names but the machine lacks):
        // the ticker runs where the scheduler puts it.
        pthread_attr_destroy(&attr);
        pthread_attr_init(&attr);
        made = pthread_create(&g_ticker, &attr, ticker_main, nullptr) == 0;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_attr_destroy(&attr);
    if (!made) {
        g_ticker_runs.store(false);
        return false;
    }
    // A clock should not wait for a processor behind the machine's other
    // work: where the process may, the ticker runs at the lowest real-time
    // priority (it takes a few microseconds a period); elsewhere a busy
    // machine may hold it back, and the clock's steps grow meanwhile.
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(g_ticker, SCHED_FIFO, &param);
    return true;
}

void ticker_stop() {
    if (!g_ticker_runs.exchange(false)) return;
    pthread_join(g_ticker, nullptr);
}

// One line or procedure hook in this many also times itself (a power of 2).
constexpr uint32_t OVERHEAD_SAMPLE = PROFILER_OVERHEAD_SAMPLE;

// The sampled hooks time themselves by the counter, from the hook's reading
// t0 (on the session clock, from a reading of the counter of their own).
struct HookSample {
    uint64_t start;
    bool on;
};
// A sample longer than this many ticks (20 microseconds of the monotonic
// clock, less of a counter that runs at a gigahertz or more) is left out:
// the thread was held back inside the hook, and that time, counted for the
// sample's many hooks, would make the estimate the machine's load.
constexpr uint64_t SAMPLE_LIMIT_TICKS = 20000;
// What a sample's two readings measure of themselves: the least difference
// of two readings in a row, found once. On the session clock a hook reads no
// counter and its work is a few nanoseconds, less than that: its samples
// leave it out. On the counter the hook's own reading starts its sample,
// and the reading that ends it stands for that one.
uint64_t reading_cost() {
    static const uint64_t cost = [] {
        uint64_t least = UINT64_MAX;
        for (int k = 0; k < 200; ++k) {
            const uint64_t a = ticks();
            const uint64_t b = ticks();
            if (b - a < least) least = b - a;
        }
        return least;
    }();
    return cost;
}
inline void add_sample(ProfilerThreadRecord* r, uint64_t dt) {
    if (dt > SAMPLE_LIMIT_TICKS) return;
    const uint64_t cost = g_session_clock ? reading_cost() : 0;
    r->overhead_ns += dt > cost ? dt - cost : 0;
    ++r->overhead_samples;
}
inline HookSample sample_begin(ProfilerThreadRecord* r, uint64_t t0) {
    const bool on = (++r->hooks & (OVERHEAD_SAMPLE - 1)) == 0;
    return HookSample{on && g_session_clock ? ticks() : t0, on};
}
inline void sample_end(ProfilerThreadRecord* r, HookSample h) {
    if (h.on) add_sample(r, ticks() - h.start);
}

// The calling thread's hook state: its record, tied to the session that
// made it, and the pending intrinsic.
struct PendingIntrinsic {
    uint64_t start;
    ProfileEdgeRecord* edge;
    ProfileProcRecord* proc;
};
thread_local ProfilerThreadRecord* t_record = nullptr;
thread_local uint64_t t_session = 0;
thread_local PendingIntrinsic t_intrinsic{};
// The code position at which the thread's last line marker or procedure
// entry left off, and that hook's last clock reading: t_profiler_handoff_word
// and t_profiler_handoff_ticks (see profiler.h).

void copy_name(char* to, const char* from) {
    std::strncpy(to, from ? from : "", PROFILER_NAME_MAX);
    to[PROFILER_NAME_MAX] = '\0';
}

uint32_t line_key_hash(uint32_t file_id, uint32_t line) {
    return file_id * 0x10001u ^ line * 31u;
}

uint32_t edge_key_hash(uint32_t caller, uint32_t callee) {
    return ((callee << 16) | (callee >> 16)) ^ caller;
}

ProfileProcRecord* find_procedure(ProfilerThreadRecord* r, const char* name, uint32_t hash) {
    ProfileProcRecord*& head = r->procs[hash & (PROFILER_PROC_BUCKETS - 1)];
    for (ProfileProcRecord* p = head; p; p = p->next)
        if (p->hash == hash && std::strcmp(p->name, name) == 0) return p;
    auto* p = static_cast<ProfileProcRecord*>(std::calloc(1, sizeof(ProfileProcRecord)));
    if (!p) return nullptr;
    copy_name(p->name, name);
    p->hash = hash;
    p->next = head;
    head = p;
    ++r->proc_count;
    return p;
}

ProfileEdgeRecord* find_edge(ProfilerThreadRecord* r, uint32_t caller_hash, const char* caller,
                             uint32_t callee_hash, const char* callee) {
    ProfileEdgeRecord*& head =
        r->edges[edge_key_hash(caller_hash, callee_hash) & (PROFILER_EDGE_BUCKETS - 1)];
    for (ProfileEdgeRecord* e = head; e; e = e->next)
        if (e->caller_hash == caller_hash && e->callee_hash == callee_hash) return e;
    auto* e = static_cast<ProfileEdgeRecord*>(std::calloc(1, sizeof(ProfileEdgeRecord)));
    if (!e) return nullptr;
    e->caller_hash = caller_hash;
    e->callee_hash = callee_hash;
    copy_name(e->caller, caller);
    copy_name(e->callee, callee);
    e->next = head;
    head = e;
    ++r->edge_count;
    return e;
}

// The caller of a call made now: the top frame's procedure, or none.
void current_caller(const ProfilerThreadRecord* r, uint32_t* hash, const char** name) {
    if (r->depth > 0) {
        const ProfilerFrame& f = r->stack[r->depth - 1];
        *hash = f.callee_hash;
        *name = f.proc ? f.proc->name : nullptr;
    } else {
        *hash = 0;
        *name = nullptr;
    }
}

// Whether two names are the same: a byte loop, which for the short names
// of procedures costs less than a call of strcmp on every entry.
inline bool same_name(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return false;
        if (!*a) return true;
    }
}

// The procedure and edge records of a call of name from the caller (of
// caller_hash and caller name) that the entry's cache does not hold, found
// (or made) and cached. A procedure entry makes no edge when its procedure
// record could not be made.
[[gnu::noinline]] void found_entry(ProfilerThreadRecord* r, ProfilerEntryCache& cache,
                                   const char* name, uint32_t caller_hash, const char* caller,
                                   bool edge_needs_proc, uint32_t* hash, ProfileProcRecord** proc,
                                   ProfileEdgeRecord** edge) {
    *hash = profiler_name_hash(name);
    *proc = find_procedure(r, name, *hash);
    *edge = *proc || !edge_needs_proc ? find_edge(r, caller_hash, caller, *hash, name) : nullptr;
    if (*proc && *edge && std::strlen(name) <= PROFILER_NAME_MAX)
        cache = ProfilerEntryCache{caller_hash, *hash, *proc, *edge, nullptr, 0};
}

// The procedure and edge records of a call of name from the caller: the
// entry's cache when it holds them (inline: every entry of a repeated call),
// else found_entry's. Comparing the name keeps a reused name buffer from
// matching wrongly.
[[gnu::always_inline]] inline void cached_entry(ProfilerThreadRecord* r, ProfilerEntryCache& cache,
                                                const char* name, bool edge_needs_proc,
                                                uint32_t* hash, ProfileProcRecord** proc,
                                                ProfileEdgeRecord** edge) {
    uint32_t caller_hash;
    const char* caller;
    current_caller(r, &caller_hash, &caller);
    if (cache.proc && cache.caller_hash == caller_hash && same_name(cache.proc->name, name))
        [[likely]] {
        *hash = cache.callee_hash;
        *proc = cache.proc;
        *edge = cache.edge;
        return;
    }
    found_entry(r, cache, name, caller_hash, caller, edge_needs_proc, hash, proc, edge);
}

// A session's ticks as nanoseconds.
uint64_t scaled(uint64_t t, double rate) {
    return rate == 1.0 ? t : uint64_t(double(t) * rate);
}

void scale_times(ProfilerThreadRecord* r, double rate) {
    for (ProfileProcRecord* p : r->procs)
        for (; p; p = p->next) {
            p->cumulative_ns = scaled(p->cumulative_ns, rate);
            p->self_ns = scaled(p->self_ns, rate);
        }
    for (ProfileLineRecord* l : r->lines)
        for (; l; l = l->next) {
            // (A line's time is all its own: the hooks keep one sum.)
            l->cumulative_ns = scaled(l->cumulative_ns, rate);
            l->self_ns = l->cumulative_ns;
            l->hits -= std::min(l->hits, l->resumes);
        }
    for (ProfileEdgeRecord* e : r->edges)
        for (; e; e = e->next) e->cumulative_ns = scaled(e->cumulative_ns, rate);
    r->overhead_ns = scaled(r->overhead_ns, rate);
}

void free_record(ProfilerThreadRecord* r) {
    for (ProfilerBlockLines& b : r->block_lines) std::free(b.records);
    for (ProfileProcRecord* head : r->procs)
        while (head) {
            ProfileProcRecord* next = head->next;
            std::free(head);
            head = next;
        }
    for (ProfileLineRecord* head : r->lines)
        while (head) {
            ProfileLineRecord* next = head->next;
            std::free(head);
            head = next;
        }
    for (ProfileEdgeRecord* head : r->edges)
        while (head) {
            ProfileEdgeRecord* next = head->next;
            std::free(head);
            head = next;
        }
    std::free(r);
}

// Adds one thread's record of a kind into the merged array of that kind:
// a match adds its counts, a new one is copied to the end.
void merge_procedure(const ProfileProcRecord* p) {
    for (int32_t i = 0; i < g_state.proc_count; ++i) {
        ProfileProcRecord& m = g_state.procs[i];
        if (m.hash == p->hash && std::strcmp(m.name, p->name) == 0) {
            m.calls += p->calls;
            m.cumulative_ns += p->cumulative_ns;
            m.self_ns += p->self_ns;
            if (p->deepest_nesting > m.deepest_nesting) m.deepest_nesting = p->deepest_nesting;
            return;
        }
    }
    if (g_state.proc_count < g_state.proc_capacity) {
        g_state.procs[g_state.proc_count] = *p;
        g_state.procs[g_state.proc_count++].next = nullptr;
    }
}

void merge_line(const ProfileLineRecord* l) {
    for (int32_t i = 0; i < g_state.line_count; ++i) {
        ProfileLineRecord& m = g_state.lines[i];
        if (m.file_id == l->file_id && m.line == l->line) {
            m.hits += l->hits;
            m.cumulative_ns += l->cumulative_ns;
            m.self_ns += l->self_ns;
            return;
        }
    }
    if (g_state.line_count < g_state.line_capacity) {
        g_state.lines[g_state.line_count] = *l;
        g_state.lines[g_state.line_count++].next = nullptr;
    }
}

void merge_edge(const ProfileEdgeRecord* e) {
    for (int32_t i = 0; i < g_state.edge_count; ++i) {
        ProfileEdgeRecord& m = g_state.edges[i];
        if (m.caller_hash == e->caller_hash && m.callee_hash == e->callee_hash) {
            m.calls += e->calls;
            m.cumulative_ns += e->cumulative_ns;
            return;
        }
    }
    if (g_state.edge_count < g_state.edge_capacity) {
        g_state.edges[g_state.edge_count] = *e;
        g_state.edges[g_state.edge_count++].next = nullptr;
    }
}

template <class T> T* merged_array(int64_t count, int32_t* capacity) {
    *capacity = 0;
    if (count <= 0) return nullptr;
    auto* a = static_cast<T*>(std::calloc(size_t(count), sizeof(T)));
    if (a) *capacity = int32_t(count);
    return a;
}

// The collector clock's base, in the hooks' ticks, and microseconds per tick.
uint64_t g_clock_base = 0;
double g_clock_rate = 0.001;

// A reading of the counter and the monotonic clock's time at it: the
// counter read between two clock readings, of several tries the one whose
// two readings lie closest together (an interrupt between them would make
// the pair's time uncertain by its length).
struct ClockPair {
    uint64_t ticks;
    double ns;
};
ClockPair clock_pair() {
    ClockPair best{0, 0.0};
    uint64_t spread = UINT64_MAX;
    for (int k = 0; k < 8; ++k) {
        const uint64_t before = profiler_clock_ns();
        const uint64_t t = ticks();
        const uint64_t after = profiler_clock_ns();
        if (after - before < spread) {
            spread = after - before;
            best = {t, 0.5 * double(before) + 0.5 * double(after)};
        }
    }
    return best;
}

// Microseconds per tick of the counter: its rate against the monotonic
// clock over 5 ms, measured once. Each end's time is known to a few tens of
// nanoseconds, so the rate is good to about 10^-5.
double counter_microseconds_per_tick() {
    static const double rate = [] {
        constexpr uint64_t SPAN_NS = 5000000;
        const ClockPair start = clock_pair();
        while (double(profiler_clock_ns()) - start.ns < double(SPAN_NS)) {
        }
        const ClockPair end = clock_pair();
        return end.ticks > start.ticks
                   ? (end.ns - start.ns) / 1000.0 / double(end.ticks - start.ticks)
                   : 0.001;
    }();
    return rate;
}

} // namespace

uint64_t profiler_clock_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

uint32_t profiler_name_hash(const char* name) {
    uint32_t h = 0x811c9dc5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); p && *p; ++p) {
        h ^= *p;
        h *= 16777619u;
    }
    return h;
}

void profiler_clear_state() {
    const uint64_t session = g_state.session;
    for (auto& slot : g_state.threads) slot.store(nullptr);
    g_state.procs = nullptr;
    g_state.lines = nullptr;
    g_state.edges = nullptr;
    g_state.proc_count = g_state.proc_capacity = 0;
    g_state.line_count = g_state.line_capacity = 0;
    g_state.edge_count = g_state.edge_capacity = 0;
    g_state.active = g_state.merging = 0;
    g_state.start_clock = g_state.stop_clock = 0;
    g_state.mode = 0;
    g_state.files = nullptr;
    // Records of an earlier session are no longer the threads' own.
    g_state.session = session + 1;
}

int profiler_register_thread(int slot) {
    if (slot > PROFILER_THREAD_SLOTS - 1) return -1;
    auto* r = static_cast<ProfilerThreadRecord*>(std::calloc(1, sizeof(ProfilerThreadRecord)));
    if (!r) return -1;
    int taken = -1;
    for (int i = slot < 0 ? 0 : slot; i < PROFILER_THREAD_SLOTS; ++i) {
        ProfilerThreadRecord* empty = nullptr;
        if (g_state.threads[i].compare_exchange_strong(empty, r)) {
            taken = i;
            break;
        }
        if (slot >= 0) break;
    }
    if (taken < 0) {
        std::free(r);
        return -1;
    }
    r->slot = taken;
    t_record = r;
    t_session = g_state.session;
    // The inline paths take the record only in a session without records.
    const bool fast = g_profiler_fast_session.load() == g_state.session;
    t_profiler_fast_record = fast ? r : nullptr;
    t_profiler_fast_session = fast ? g_state.session : 0;
    t_intrinsic = PendingIntrinsic{};
    t_profiler_builtin_open = false;
    t_profiler_handoff_word = nullptr;
    return 0;
}

namespace {
// The hooks' way to their thread's record: the registered record inline,
// the first call of a thread in a session through the registration.
inline ProfilerThreadRecord* hook_record() {
    if (t_record && t_session == g_state.session && g_state.active) [[likely]]
        return t_record;
    return profiler_thread_record();
}
} // namespace

ProfilerThreadRecord* profiler_thread_record() {
    if (!g_state.active) return nullptr;
    if (t_record && t_session == g_state.session) return t_record;
    // A thread that found no slot in this session tries no more.
    if (t_session == g_state.session) return nullptr;
    t_record = nullptr;
    if (profiler_register_thread(-1) != 0) {
        t_session = g_state.session;
        return nullptr;
    }
    return t_record;
}

int profiler_start(uint32_t mode) {
    if (g_state.active) return -1;
    g_state.mode = mode ? mode : PROFILE_PROCEDURES;
    choose_ticks();
    reading_cost();
    g_profiler_ticked_from.store(UINT64_MAX, std::memory_order_relaxed);
    g_session_clock = (g_state.mode & PROFILE_SESSION_CLOCK) && ticker_start();
    g_state.start_clock = profiler_clock_ns();
    g_start_ticks = ticks();
    // The clock's first reading is the session's start, taken once the
    // ticker is made (which a loaded machine may take milliseconds over), so
    // that the session's lines start no earlier than the session. (The
    // clock holds an earlier session's last reading, or none, until then.)
    if (g_session_clock) session_clock_advance(g_start_ticks);
    ++g_state.session;
    t_record = nullptr;
    // Without records the line hooks take their inline path: on the session
    // clock, or on the counter where the hooks' ticks are the counter's.
    g_profiler_fast_counter = !g_session_clock && g_profiler_counter_ticks;
    if ((g_session_clock || (g_profiler_fast_counter && (g_state.mode & PROFILE_NO_RECORDS))) &&
        (g_state.mode & PROFILE_LINES))
        g_profiler_fast_session.store(g_state.session);
    g_state.active = 1;
    if (profiler_register_thread(0) != 0) t_session = g_state.session;
    return 0;
}

void profiler_set_file_list(SourceFileList* files) {
    g_state.files = files;
}

int profiler_stop() {
    if (!g_state.active) return -1;
    g_profiler_fast_session.store(0);
    const uint64_t stop_ticks = ticks();
    g_state.stop_clock = profiler_clock_ns();
    g_state.active = 0;
    ticker_stop();
    g_profiler_ticked_from.store(UINT64_MAX, std::memory_order_relaxed);
    g_session_clock = false;
    const uint64_t session_ticks = stop_ticks - g_start_ticks;
    const double rate =
        g_profiler_counter_ticks && session_ticks > 0
            ? double(g_state.stop_clock - g_state.start_clock) / double(session_ticks)
            : 1.0;
    int64_t procs = 0, lines = 0, edges = 0;
    for (auto& slot : g_state.threads) {
        ProfilerThreadRecord* r = slot.load();
        if (!r) continue;
        for (ProfilerLeafSite& s : r->leaf_sites) profiler_leaf_site_fold(s);
        // The program's start marker makes line 1 current before its own
        // marker (or the first statement's) runs: no run of line 1.
        if (r->slot == 0 && r->first_line && r->first_line->line == 1) ++r->first_line->resumes;
        // Calls still open (a run that ended in an error inside them) never
        // came back to their line.
        for (int32_t k = 0; k < r->depth; ++k) {
            const ProfilerFrame& f = r->stack[k];
            if (ProfileLineRecord* l = profiler_resume_record(r, f.file_id, f.line))
                if (l->resumes) --l->resumes;
        }
        if (r->pending_record) {
            const uint64_t dt = stop_ticks - r->pending_start;
            r->pending_record->cumulative_ns += dt;
        }
        r->pending_record = nullptr;
        // The samples' mean cost for every hook.
        r->overhead_ns =
            r->overhead_samples
                ? uint64_t(double(r->overhead_ns) * double(r->hooks) / double(r->overhead_samples))
                : 0;
        scale_times(r, rate);
        procs += r->proc_count;
        lines += r->line_count;
        edges += r->edge_count;
    }
    g_state.merging = 1;
    g_state.procs = merged_array<ProfileProcRecord>(procs, &g_state.proc_capacity);
    g_state.lines = merged_array<ProfileLineRecord>(lines, &g_state.line_capacity);
    g_state.edges = merged_array<ProfileEdgeRecord>(edges, &g_state.edge_capacity);
    g_state.proc_count = g_state.line_count = g_state.edge_count = 0;
    for (auto& slot : g_state.threads) {
        const ProfilerThreadRecord* r = slot.load();
        if (!r) continue;
        for (const ProfileProcRecord* head : r->procs)
            for (const ProfileProcRecord* p = head; p; p = p->next) merge_procedure(p);
        for (const ProfileLineRecord* head : r->lines)
            for (const ProfileLineRecord* l = head; l; l = l->next) merge_line(l);
        for (const ProfileEdgeRecord* head : r->edges)
            for (const ProfileEdgeRecord* e = head; e; e = e->next) merge_edge(e);
    }
    g_state.merging = 0;
    return 0;
}

int profiler_free() {
    if (g_state.active) profiler_stop();
    for (auto& slot : g_state.threads)
        if (ProfilerThreadRecord* r = slot.exchange(nullptr)) free_record(r);
    std::free(g_state.procs);
    std::free(g_state.lines);
    std::free(g_state.edges);
    t_record = nullptr;
    t_profiler_fast_record = nullptr;
    profiler_clear_state();
    return 0;
}

int profiler_summary(ProfileSessionSummary* out) {
    if (!out || g_state.active || g_state.merging) return -1;
    *out = ProfileSessionSummary{};
    out->duration_ns = g_state.stop_clock - g_state.start_clock;
    for (int32_t i = 0; i < g_state.proc_count; ++i) {
        out->total_calls += g_state.procs[i].calls;
        if (int32_t(g_state.procs[i].deepest_nesting) > out->peak_nesting)
            out->peak_nesting = int32_t(g_state.procs[i].deepest_nesting);
    }
    out->unique_procs = g_state.proc_count;
    out->unique_lines = g_state.line_count;
    for (auto& slot : g_state.threads)
        if (const ProfilerThreadRecord* r = slot.load()) {
            ++out->threads;
            out->overhead_ns += r->overhead_ns;
        }
    return 0;
}

namespace {
// The thread's record of line (file_id, line), made when there is none
// (null when no memory is left).
ProfileLineRecord* line_record(ProfilerThreadRecord* r, uint32_t file_id, uint32_t line) {
    ProfileLineRecord*& head = r->lines[line_key_hash(file_id, line) & (PROFILER_LINE_BUCKETS - 1)];
    ProfileLineRecord* l = head;
    while (l && !(l->file_id == file_id && l->line == line)) l = l->next;
    if (l) return l;
    if (!(l = static_cast<ProfileLineRecord*>(std::calloc(1, sizeof(ProfileLineRecord)))))
        return nullptr;
    l->file_id = file_id;
    l->line = line;
    l->next = head;
    head = l;
    ++r->line_count;
    return l;
}

// profiler_line from its clock reading t0, without the overhead's sample.
// Inline in its hooks, which run on every marker.
[[gnu::always_inline]] inline void line_hook(ProfilerThreadRecord* r, uint32_t file_id,
                                             uint32_t line, uint64_t t0) {
    ProfileLineRecord* running = r->pending_record;
    if (running && running->file_id == file_id && running->line == line) {
        // The same line again (another statement of it, or a loop written on
        // one line): one more hit, and its time runs on from where it began.
        ++running->hits;
    } else {
        if (running) {
            running->cumulative_ns += t0 - r->pending_start;
        }
        ProfileLineRecord*& head =
            r->lines[line_key_hash(file_id, line) & (PROFILER_LINE_BUCKETS - 1)];
        ProfileLineRecord* l = head;
        while (l && !(l->file_id == file_id && l->line == line)) l = l->next;
        if (l) {
            ++l->hits;
        } else if ((l = static_cast<ProfileLineRecord*>(
                        std::calloc(1, sizeof(ProfileLineRecord))))) {
            l->file_id = file_id;
            l->line = line;
            l->hits = 1;
            l->next = head;
            head = l;
            ++r->line_count;
        }
        // Without a record (no memory left) no line's time runs until the
        // next marker.
        if (!running && !r->first_line) r->first_line = l;
        r->pending_start = t0;
        r->pending_record = l;
    }
}

// profiler_proc_enter; its clock reading goes to *t0, false when the call
// found no procedure record.
[[gnu::always_inline]] inline bool proc_enter_hook(ProfilerThreadRecord* r, const char* name,
                                                   uint32_t file_id, uint32_t line, uint64_t* t) {
    const uint64_t t0 = *t = hook_ticks();
    const HookSample sample = sample_begin(r, t0);
    uint32_t h;
    ProfileProcRecord* p;
    ProfileEdgeRecord* e;
    cached_entry(r, r->last_procedure, name, true, &h, &p, &e);
    if (!p) return false;
    if (p->calls == 0) {
        p->file_id = file_id;
        p->line = line;
    }
    ++p->calls;
    if (++p->current_nesting > p->deepest_nesting) p->deepest_nesting = p->current_nesting;
    if (e) ++e->calls;
    if (r->depth < PROFILER_STACK_DEPTH)
        r->stack[r->depth++] = ProfilerFrame{h, 0, p, e, t0, 0, file_id, line};
    else
        ++r->overflow;
    profiler_count_resume(r, file_id, line);
    sample_end(r, sample);
    return true;
}
} // namespace

void profiler_line(uint32_t file_id, uint32_t line) {
    ProfilerThreadRecord* r = hook_record();
    if (!r) return;
    t_profiler_handoff_word = nullptr;
    const uint64_t t0 = line_ticks();
    const HookSample sample = sample_begin(r, t0);
    line_hook(r, file_id, line, t0);
    sample_end(r, sample);
}

uint64_t profiler_line_word(uint32_t file_id, uint32_t line, const char* word, const char* next) {
    ProfilerThreadRecord* r = hook_record();
    if (!r) return line_ticks();
    // (On the session clock no reading is handed on: the procedure hooks
    // read the counter.)
    const uint64_t t0 = word && word == t_profiler_handoff_word && !g_session_clock
                            ? t_profiler_handoff_ticks
                            : line_ticks();
    const HookSample sample = sample_begin(r, t0);
    line_hook(r, file_id, line, t0);
    t_profiler_handoff_ticks = t0;
    t_profiler_handoff_word = next;
    sample_end(r, sample);
    return t0;
}

ProfileLineRecord* profiler_resume_record(ProfilerThreadRecord* r, uint32_t file_id,
                                          uint32_t line) {
    return g_state.mode & PROFILE_LINES ? line_record(r, file_id, line) : nullptr;
}

ProfileLineRecord* profiler_line_record(ProfilerThreadRecord* r, uint32_t file_id, uint32_t line) {
    return r ? line_record(r, file_id, line) : nullptr;
}

ProfileLineRecord** profiler_block_lines_make(ProfilerThreadRecord* r, const void* block,
                                              uint64_t generation, uint32_t count) {
    // The block's own table where its set holds one (of another generation
    // or size), else an empty one, else the older of the two: the set's
    // second, while its first becomes the second.
    ProfilerBlockLines* const set = r->block_lines + profiler_block_set(block);
    if (set[0].block != block && (set[1].block == block || set[0].block)) std::swap(set[0], set[1]);
    ProfilerBlockLines& b = set[0];
    auto* records = static_cast<ProfileLineRecord**>(
        b.count >= count && b.records ? b.records : std::realloc(b.records, count * sizeof(void*)));
    if (!records) {
        std::free(b.records);
        b = ProfilerBlockLines{};
        return nullptr;
    }
    std::memset(static_cast<void*>(records), 0, count * sizeof(void*));
    b = ProfilerBlockLines{block, generation, records, count};
    return records;
}

void profiler_line_hits(uint32_t file_id, uint32_t line, const char* word, uint64_t n) {
    ProfilerThreadRecord* r = t_profiler_fast_record;
    if (!r || !n) return;
    ProfilerLineSlot& s =
        r->line_slots[(reinterpret_cast<uintptr_t>(word) >> 2) & (PROFILER_LINE_SLOTS - 1)];
    if (s.word == word && s.file_id == file_id && s.line == line) {
        s.record->hits += n;
        return;
    }
    if (ProfileLineRecord* l = line_record(r, file_id, line)) {
        l->hits += n;
        if (word) s = ProfilerLineSlot{word, file_id, line, l};
    }
}

void profiler_line_hit_sampled(ProfilerThreadRecord* r, ProfileLineRecord* l) {
    const uint64_t start = ticks();
    profiler_line_hit(r, l);
    add_sample(r, ticks() - start);
}

void profiler_line_switch_sampled(ProfilerThreadRecord* r, ProfileLineRecord* l) {
    const uint64_t start = ticks();
    profiler_line_switch(r, l);
    add_sample(r, ticks() - start);
}

void profiler_line_slot(ProfilerThreadRecord* r, uint32_t file_id, uint32_t line,
                        const char* word) {
    const bool sampled = (r->hooks & (OVERHEAD_SAMPLE - 1)) == 0;
    const uint64_t start = sampled ? ticks() : 0;
    t_profiler_handoff_word = nullptr;
    line_hook(r, file_id, line, line_ticks());
    ProfileLineRecord* l = r->pending_record;
    if (word && l && l->file_id == file_id && l->line == line)
        r->line_slots[(reinterpret_cast<uintptr_t>(word) >> 2) & (PROFILER_LINE_SLOTS - 1)] =
            ProfilerLineSlot{word, file_id, line, l};
    if (sampled) add_sample(r, ticks() - start);
}

void profiler_proc_enter(const char* name, uint32_t file_id, uint32_t line) {
    ProfilerThreadRecord* r = hook_record();
    if (!r) return;
    t_profiler_handoff_word = nullptr;
    uint64_t t;
    proc_enter_hook(r, name, file_id, line, &t);
}

uint64_t profiler_proc_enter_word(const char* name, uint32_t file_id, uint32_t line,
                                  const char* next) {
    ProfilerThreadRecord* r = hook_record();
    if (!r) return hook_ticks();
    t_profiler_handoff_word =
        proc_enter_hook(r, name, file_id, line, &t_profiler_handoff_ticks) ? next : nullptr;
    return t_profiler_handoff_ticks;
}

uint64_t profiler_proc_leave() {
    ProfilerThreadRecord* r = hook_record();
    const uint64_t t = hook_ticks();
    if (!r) return t;
    const HookSample sample = sample_begin(r, t);
    if (r->overflow > 0) {
        --r->overflow;
    } else if (r->depth > 0) {
        // Read in place, field by field: a copy of the frame that its entry
        // wrote just before stalls on the stores.
        const ProfilerFrame& f = r->stack[--r->depth];
        const uint64_t elapsed = (f.ticked ? profiler_call_end_now(1) : t) - f.start;
        if (f.proc) {
            f.proc->cumulative_ns += elapsed;
            f.proc->self_ns += profiler_self_ticks(elapsed, f.child_ns);
            --f.proc->current_nesting;
        }
        if (f.edge) f.edge->cumulative_ns += elapsed;
        if (r->depth > 0) r->stack[r->depth - 1].child_ns += elapsed;
    }
    sample_end(r, sample);
    return t;
}

void profiler_leaf_site_keep(ProfilerThreadRecord* r, const void* site, uint64_t generation,
                             const char* name, uint32_t file_id, uint32_t end_file,
                             ProfileLineRecord* const* lines, uint32_t count, uint32_t intrinsic) {
    if (!r || count < 1 || count > uint32_t(PROFILER_LEAF_LINES) ||
        !(g_state.mode & PROFILE_PROCEDURES) || r->overflow > 0)
        return;
    const ProfilerEntryCache& c = r->last_procedure;
    uint32_t caller_hash;
    const char* caller;
    current_caller(r, &caller_hash, &caller);
    if (!c.proc || !c.edge || c.caller_hash != caller_hash || !same_name(c.proc->name, name))
        return;
    ProfilerLeafSite s{site,   generation, caller_hash, file_id, end_file, count,
                       c.proc, c.edge,     {},          0,       nullptr,  nullptr};
    for (uint32_t k = 0; k < count; ++k)
        if (!(s.lines[k] = lines[k])) return;
    if (intrinsic && (g_state.mode & PROFILE_INTRINSICS)) {
        // (The callee's call of it, which has left the callee's frame:
        // the kept records are of the intrinsic called from the callee.)
        if (r->timed_opcode != intrinsic || r->timed_caller != c.callee_hash || !r->timed_proc ||
            !r->timed_edge || r->timed_open)
            return;
        s.intrinsic = r->timed_proc;
        s.intrinsic_edge = r->timed_edge;
    }
    // (The set's first way takes the site; the site it held moves to the
    // second, whose own is put out, its deferred calls added first.)
    ProfilerLeafSite* const set = r->leaf_sites + profiler_site_set(site);
    if (set[0].site != site) {
        profiler_leaf_site_fold(set[1]);
        set[1] = set[0];
    } else {
        profiler_leaf_site_fold(set[0]);
    }
    set[0] = s;
}

void profiler_leaf_site_fold(ProfilerLeafSite& s) {
    const uint64_t n = s.deferred;
    if (!n) return;
    s.deferred = 0;
    s.proc->calls += n;
    if (s.proc->deepest_nesting < 1) s.proc->deepest_nesting = 1;
    s.edge->calls += n;
    for (uint32_t k = 0; k < s.count; ++k) s.lines[k]->hits += n;
    if (s.intrinsic) {
        s.intrinsic->calls += n;
        s.intrinsic_edge->calls += n;
    }
}

void profiler_call_site_keep(const void* site, uint64_t generation, uint64_t record,
                             const char* name, int32_t depth) {
    ProfilerThreadRecord* const r = profiler_counts_alone() ? t_profiler_fast_record : nullptr;
    if (!r || depth < 0 || depth >= PROFILER_STACK_DEPTH || r->depth != depth + 1 ||
        !(g_state.mode & PROFILE_PROCEDURES))
        return;
    const ProfilerEntryCache& c = r->last_procedure;
    const ProfilerFrame& f = r->stack[depth];
    const uint32_t caller_hash = depth > 0 ? r->stack[depth - 1].callee_hash : 0;
    if (!c.proc || !c.edge || f.proc != c.proc || f.edge != c.edge ||
        f.callee_hash != c.callee_hash || c.caller_hash != caller_hash ||
        !same_name(c.proc->name, name))
        return;
    // (As a leaf site is kept: the set's first way, its site moved on.)
    ProfilerCallSite* const set = r->call_sites + profiler_site_set(site);
    if (set[0].site != site) set[1] = set[0];
    set[0] = ProfilerCallSite{site, generation, record, caller_hash, c.callee_hash, c.proc, c.edge};
}

namespace {
// One more call of the intrinsic name from the running procedure, into *proc
// and *edge (either null when its record could not be made).
void count_builtin(ProfilerThreadRecord* r, const char* name, ProfileProcRecord** proc,
                   ProfileEdgeRecord** edge) {
    uint32_t h;
    cached_entry(r, r->last_intrinsic, name, false, &h, proc, edge);
    if (*edge) ++(*edge)->calls;
    if (ProfileProcRecord* p = *proc) {
        ++p->calls;
        if (p->file_id == 0 && p->line == 0) p->file_id = PROFILER_NO_FILE;
    }
}
} // namespace

void profiler_builtin_enter(const char* name) {
    ProfilerThreadRecord* r = hook_record();
    if (!r) return;
    t_profiler_builtin_open = true;
    t_intrinsic.start = hook_ticks();
    count_builtin(r, name, &t_intrinsic.proc, &t_intrinsic.edge);
}

// (Of the profiled runners alone: in their section.)
ORVIK_PROFILED_TEXT void profiler_builtin_enter_keeping(ProfilerThreadRecord* held,
                                                        uint32_t opcode, const char* name) {
    profiler_builtin_enter(name);
    ProfilerThreadRecord* const r = t_session == g_state.session ? t_record : nullptr;
    if (!held || r != held || !t_profiler_builtin_open || !t_intrinsic.proc || !t_intrinsic.edge)
        return;
    // (The call kept until now stays as the other one.)
    if (r->timed_proc) {
        r->timed_other_opcode = r->timed_opcode;
        r->timed_other_caller = r->timed_caller;
        r->timed_other_proc = r->timed_proc;
        r->timed_other_edge = r->timed_edge;
    }
    const char* caller;
    current_caller(r, &r->timed_caller, &caller);
    r->timed_opcode = opcode;
    r->timed_proc = t_intrinsic.proc;
    r->timed_edge = t_intrinsic.edge;
}

ORVIK_PROFILED_TEXT bool profiler_builtin_enter_other(ProfilerThreadRecord* r, uint32_t opcode) {
    const int32_t depth = r->depth;
    const uint32_t caller = depth > 0 ? r->stack[depth - 1].callee_hash : 0;
    if (r->timed_open || r->timed_other_opcode != opcode || r->timed_other_caller != caller ||
        !r->timed_other_proc || !r->timed_other_edge)
        return false;
    std::swap(r->timed_opcode, r->timed_other_opcode);
    std::swap(r->timed_caller, r->timed_other_caller);
    std::swap(r->timed_proc, r->timed_other_proc);
    std::swap(r->timed_edge, r->timed_other_edge);
    return profiler_builtin_enter_held(r, opcode);
}

void profiler_builtin_count(const char* name) {
    ProfilerThreadRecord* r = hook_record();
    if (!r) return;
    // The name is an entry of the intrinsic table, whose text never changes:
    // the thread's last counted name, from the same caller in the thread's
    // record (its own for each session), is found again by its address alone.
    uint32_t caller_hash;
    const char* caller;
    current_caller(r, &caller_hash, &caller);
    if (r->counted_name == name && r->counted_caller == caller_hash && r->counted_proc &&
        r->counted_edge) {
        ++r->counted_proc->calls;
        ++r->counted_edge->calls;
        return;
    }
    ProfileProcRecord* p;
    ProfileEdgeRecord* e;
    count_builtin(r, name, &p, &e);
    r->counted_name = name;
    r->counted_caller = caller_hash;
    r->counted_proc = p && e ? p : nullptr;
    r->counted_edge = e;
}

void profiler_builtin_leave() {
    if (!t_profiler_builtin_open) return;
    t_profiler_builtin_open = false;
    // Only the thread's record of this session; a leave registers none.
    ProfilerThreadRecord* r = t_session == g_state.session ? t_record : nullptr;
    if (!r) return;
    const uint64_t elapsed = hook_ticks() - t_intrinsic.start;
    if (r->depth > 0) r->stack[r->depth - 1].child_ns += elapsed;
    if (t_intrinsic.edge) t_intrinsic.edge->cumulative_ns += elapsed;
    if (ProfileProcRecord* p = t_intrinsic.proc) {
        p->cumulative_ns += elapsed;
        p->self_ns += elapsed;
    }
}

const char* opcode_intrinsic_name(uint32_t opcode) {
    constexpr uint32_t first = PROFILER_FIRST_INTRINSIC, last = PROFILER_LAST_INTRINSIC;
    constexpr int FUNCTION_STRENGTH = 90;
    static const std::array<const char*, last - first + 1> names = [] {
        std::array<const char*, last - first + 1> t{};
        for (uint32_t i = 0; i < IntrinsicTableCount; ++i) {
            const NameCodeEntry& e = IntrinsicTable[i];
            const auto op = uint32_t(intrinsic_opcode(e));
            if (intrinsic_strength(e) != FUNCTION_STRENGTH || op < first || op > last) continue;
            if (!t[op - first] && e.name && *e.name) t[op - first] = e.name;
        }
        return t;
    }();
    return opcode >= first && opcode <= last ? names[opcode - first] : nullptr;
}

uint64_t profiler_ticks() {
    return ticks();
}

double collector_clock_at(uint64_t t) {
    return double(int64_t(t - g_clock_base)) * g_clock_rate;
}

double collector_clock() {
    return collector_clock_at(ticks());
}

void collector_clock_reset() {
    choose_ticks();
    g_clock_rate = g_profiler_counter_ticks ? counter_microseconds_per_tick() : 0.001;
    g_clock_base = ticks();
}

FILE* g_collector_discarded = nullptr;

void collector_discard_stream(FILE* stream) {
    g_collector_discarded = stream;
}

void collector_write_file_table(FILE* stream, SourceFileList* files) {
    if (!collector_keeps_records(stream) || !files) return;
    pthread_mutex_lock(&files->mutex);
    for (const SourceFileNode* n = files->first; n; n = n->next)
        std::fprintf(stream, "! file %u %.1023s\n", n->id, n->name);
    pthread_mutex_unlock(&files->mutex);
}

namespace {
// One record line "K fields time\n" written with one fwrite, so that the
// records of several threads never mix within a line. The time is printed
// as "%1.0f" prints it (rounded to the nearest whole number, a half to the
// even one), by to_chars, which is many times faster than the formatted
// printing on the path of every line.
class RecordLine {
  public:
    explicit RecordLine(char kind) {
        buf_[0] = kind;
        buf_[1] = ' ';
        end_ = buf_ + 2;
    }
    RecordLine& text(const char* s) {
        const size_t n = strnlen(s, size_t(buf_ + sizeof buf_ - end_) - 64);
        std::memcpy(end_, s, n);
        end_ += n;
        *end_++ = ' ';
        return *this;
    }
    RecordLine& number(uint32_t v) {
        end_ = std::to_chars(end_, buf_ + sizeof buf_, v).ptr;
        *end_++ = ' ';
        return *this;
    }
    void write_at(FILE* stream, uint64_t t) {
        end_ = std::to_chars(end_, buf_ + sizeof buf_ - 1,
                             int64_t(std::nearbyint(collector_clock_at(t))))
                   .ptr;
        *end_++ = '\n';
        std::fwrite(buf_, 1, size_t(end_ - buf_), stream);
    }

  private:
    char buf_[256];
    char* end_;
};
} // namespace

void collector_write_enter(FILE* stream, const char* name, uint64_t t) {
    if (collector_keeps_records(stream)) RecordLine('+').text(name).write_at(stream, t);
}

void collector_write_leave(FILE* stream, const char* name, uint64_t t) {
    if (collector_keeps_records(stream)) RecordLine('-').text(name).write_at(stream, t);
}

void collector_write_line(FILE* stream, uint32_t file_id, uint32_t line, uint64_t t) {
    if (collector_keeps_records(stream))
        RecordLine('.').number(file_id).number(line).write_at(stream, t);
}
