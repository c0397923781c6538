// Thread-count control and the vector-math mode of the mkl layer, over
// OpenBLAS's thread setting.
//
// Two things OpenBLAS does not do for itself are done here:
// - Each of its threads takes a work buffer of 128 MB as it starts (and the
//   first large call takes one for the calling thread), and retries for
//   ever when the address space has no room for it. Its threads start as
//   the library is loaded, before any code of the program runs, so the
//   count is fitted to the process's address-space limit (RLIMIT_AS and
//   RLIMIT_DATA) in the program's pre-initialisation: the program starts
//   again at once with the fitted count in the environment that the
//   library reads at load, and the environment is put back as it was once
//   the library is loaded. Under a limit every buffer the count needs is
//   then taken at once, while there is room (below), and that count bounds
//   every later setting.
// - Its thread count is one setting for the whole process. A thread's own
//   count (mkl_set_num_threads_local) is in force for the library while
//   any thread has one: the first such thread sets it, the last one to
//   drop its own puts the process's setting back. Meanwhile a change of the
//   process's setting is kept and applied then.
// - Every thread that calls it takes a work buffer of its own for the call:
//   under a limit, the task threads that run at once are as many as a
//   quarter of the address space holds buffers for (mkl_blas_room_enter).
// Under a limit the C library's allocator also keeps to as few arenas as a
// sixteenth of the address space holds: each arena of its own that a thread
// takes reserves 64 MB, and one per task thread on a machine of many
// processors would leave no room for the work buffers.
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "mkl.h"

extern "C" {
void openblas_set_num_threads(int n);
int openblas_get_num_threads(void);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc);
}

namespace mkl {
namespace {
std::atomic<int> g_dynamic{1};
std::atomic<unsigned> g_vml_mode{0};

// What one BLAS thread takes of the address space besides its stack: the
// work buffer of Debian's OpenBLAS for x86-64.
constexpr uint64_t BLAS_BUFFER_BYTES = uint64_t(128) << 20;
// The address space that one of the C library's allocator arenas reserves
// (its heap's largest size on x86-64).
constexpr uint64_t ARENA_BYTES = uint64_t(64) << 20;
// The stack of a new thread when RLIMIT_STACK is unlimited (glibc's default
// for x86-64).
constexpr uint64_t UNLIMITED_STACK_BYTES = uint64_t(32) << 20;

// Set in the pre-initialisation, before any constructor runs, so a plain
// value that needs no construction.
int g_thread_bound = INT_MAX; // the most BLAS threads the address space holds

// The variable that tells the program started again with a fitted count
// what OPENBLAS_NUM_THREADS held before ("-" for nothing).
constexpr char FITTED_MARK[] = "ORVIK_BLAS_FITTED";

std::mutex g_local_mutex;
std::atomic<int> g_local_users{0};     // threads with a count of their own
std::atomic<int> g_process_threads{0}; // the process's setting while they run
thread_local int t_local_threads = 0;

// The address space the process may use: the lower of the two soft limits,
// UINT64_MAX when neither is set.
uint64_t address_space_limit() {
    uint64_t limit = UINT64_MAX;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit r{};
        if (getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
            limit = std::min<uint64_t>(limit, r.rlim_cur);
    }
    return limit;
}

uint64_t thread_stack_bytes() {
    rlimit r{};
    if (getrlimit(RLIMIT_STACK, &r) != 0 || r.rlim_cur == RLIM_INFINITY)
        return UNLIMITED_STACK_BYTES;
    return r.rlim_cur;
}

// The value of a variable in the environment the process was started with:
// before the C library has started, getenv does not read it yet.
const char* start_value(char** envp, const char* name) {
    const size_t length = std::strlen(name);
    for (char** e = envp; e && *e; ++e)
        if (std::strncmp(*e, name, length) == 0 && (*e)[length] == '=') return *e + length + 1;
    return nullptr;
}

// A positive count from the environment, else 0.
int start_count(char** envp, const char* name) {
    const char* text = start_value(envp, name);
    if (!text) return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end != text && n > 0 && n < INT_MAX ? int(n) : 0;
}

// The count OpenBLAS takes at load: the first of its three variables that
// holds one, else one thread per processor the process may run on.
int count_at_load(char** envp) {
    for (const char* name : {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS"})
        if (const int n = start_count(envp, name)) return n;
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(CPU_COUNT(&set), 1) : 1;
}

// Half of the address space for the BLAS threads, the other half for the
// program's own data; at least one thread.
int fitted_bound(uint64_t limit) {
    const uint64_t per_thread = BLAS_BUFFER_BYTES + thread_stack_bytes();
    return int(std::clamp<uint64_t>(limit / 2 / per_thread, 1, INT_MAX));
}

// OpenBLAS reads its count from the environment as it is loaded, and the C
// library takes the environment as the process received it once more when
// it starts, so a count too large for the address space is fitted by
// starting the program again, at once, with the fitted count in its
// environment (and the old value beside it, for after_load to put back).
void fit_threads_to_address_space(int, char** argv, char** envp) {
    const uint64_t limit = address_space_limit();
    if (limit == UINT64_MAX) return;
    g_thread_bound = fitted_bound(limit);
    if (start_value(envp, FITTED_MARK) || count_at_load(envp) <= g_thread_bound) return;
    size_t count = 0;
    while (envp[count]) ++count;
    char** fitted = static_cast<char**>(std::calloc(count + 3, sizeof(char*)));
    if (!fitted) return;
    const char* before = start_value(envp, "OPENBLAS_NUM_THREADS");
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (std::strncmp(envp[i], "OPENBLAS_NUM_THREADS=", 21) != 0) fitted[n++] = envp[i];
    char threads[40];
    std::snprintf(threads, sizeof threads, "OPENBLAS_NUM_THREADS=%d", g_thread_bound);
    const size_t mark_size = sizeof FITTED_MARK + 1 + (before ? std::strlen(before) : 1);
    char* mark = static_cast<char*>(std::malloc(mark_size));
    if (!mark) return;
    std::snprintf(mark, mark_size, "%s=%s", FITTED_MARK, before ? before : "-");
    fitted[n++] = threads;
    fitted[n++] = mark;
    fitted[n] = nullptr;
    execve("/proc/self/exe", argv, fitted);
    // Not started again: the program goes on with the count it has.
    std::free(mark);
    std::free(fitted);
}

// Runs before the constructors of every library, OpenBLAS's included.
[[gnu::used,
  gnu::section(".preinit_array")]] void (*fit_at_start)(int, char**,
                                                        char**) = fit_threads_to_address_space;

// The work buffers of every BLAS thread and of the calling thread, taken
// while the address space has room for them. OpenBLAS's threads take theirs
// as they start, which they do at their own pace after the library is
// loaded, from the buffers it keeps mapped: one the calling thread took and
// gave back may go to a thread that starts later, and the calling thread's
// next large call then maps another, waiting for ever once the program's
// data have taken the room. A product that all the threads share makes
// each of them start and take its buffer, and leaves the calling thread's
// given back: from then on the calls of that many threads map nothing, and
// a program whose data outgrow the limit gets its own out-of-memory error.
// Nothing is taken when the room for them all is not there even now. The
// count the buffers were taken for.
int take_work_buffers() {
    const int threads = std::max(openblas_get_num_threads(), 1);
    const size_t bytes = size_t(threads) * (BLAS_BUFFER_BYTES + (uint64_t(1) << 20));
    void* probe = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return threads;
    munmap(probe, bytes);
    // Large enough for the library to give every thread a part (it
    // multiplies small operands on the calling thread alone).
    const int n = std::max(256, 16 * threads);
    const size_t elements = size_t(n) * size_t(n);
    auto* a = static_cast<double*>(std::calloc(elements, sizeof(double)));
    auto* c = static_cast<double*>(std::calloc(elements, sizeof(double)));
    if (a && c) {
        const double one = 1.0, zero = 0.0;
        dgemm_("N", "N", &n, &n, &n, &one, a, &n, a, &n, &zero, c, &n);
    }
    std::free(a);
    std::free(c);
    return threads;
}

// Runs once the libraries are loaded: the programs that the process starts
// see the environment it was given.
[[gnu::constructor]] void after_load() {
    if (const uint64_t limit = address_space_limit(); limit != UINT64_MAX) {
        // The main arena and as many more as a sixteenth of the limit holds.
        mallopt(M_ARENA_MAX, int(std::min<uint64_t>(1 + limit / 16 / ARENA_BYTES, 64)));
        // A thread that a later, larger setting would start takes its buffer
        // as it starts, when the room may be gone.
        g_thread_bound = std::min(g_thread_bound, take_work_buffers());
    }
    const char* before = std::getenv(FITTED_MARK);
    if (!before) return;
    if (std::strcmp(before, "-") == 0)
        unsetenv("OPENBLAS_NUM_THREADS");
    else
        setenv("OPENBLAS_NUM_THREADS", before, 1);
    unsetenv(FITTED_MARK);
}

int bounded(int n) {
    return std::min(n, g_thread_bound);
}

// The places of task threads in BLAS calls (see mkl_blas_room_enter).
std::mutex g_room_mutex;
std::condition_variable g_room_free;
int g_room_used = 0;
thread_local int t_room_takes = 0;

// The task threads whose work buffers a quarter of the address space holds;
// 0 without a limit.
int room_places() {
    static const int places = [] {
        const uint64_t limit = address_space_limit();
        if (limit == UINT64_MAX) return 0;
        return int(std::clamp<uint64_t>(limit / 4 / (BLAS_BUFFER_BYTES + (uint64_t(1) << 20)), 1,
                                        INT_MAX));
    }();
    return places;
}

void room_take() {
    std::unique_lock<std::mutex> lock(g_room_mutex);
    g_room_free.wait(lock, [] { return g_room_used < room_places(); });
    ++g_room_used;
}

void room_give() {
    {
        const std::lock_guard<std::mutex> lock(g_room_mutex);
        --g_room_used;
    }
    g_room_free.notify_one();
}
} // namespace

void mkl_blas_room_enter() {
    if (room_places() == 0) return;
    if (t_room_takes++ == 0) room_take();
}

void mkl_blas_room_leave() {
    if (room_places() == 0 || t_room_takes == 0) return;
    if (--t_room_takes == 0) room_give();
}

int mkl_blas_room_suspend() {
    const int takes = t_room_takes;
    if (takes > 0) {
        t_room_takes = 0;
        room_give();
    }
    return takes;
}

void mkl_blas_room_resume(int takes) {
    if (takes <= 0) return;
    room_take();
    t_room_takes = takes;
}

void mkl_set_num_threads(int n) {
    if (n < 1) return;
    const std::lock_guard<std::mutex> lock(g_local_mutex);
    if (g_local_users > 0)
        g_process_threads = bounded(n);
    else
        openblas_set_num_threads(bounded(n));
}

int mkl_get_max_threads() {
    if (t_local_threads > 0) return t_local_threads;
    if (g_local_users > 0) return g_process_threads;
    return openblas_get_num_threads();
}

int mkl_set_num_threads_local(int n) {
    const int before = t_local_threads;
    const int wanted = n > 0 ? bounded(n) : 0;
    const std::lock_guard<std::mutex> lock(g_local_mutex);
    if (before == 0 && wanted > 0) {
        if (g_local_users++ == 0) {
            g_process_threads = openblas_get_num_threads();
            openblas_set_num_threads(wanted);
        }
    } else if (before > 0 && wanted == 0) {
        if (--g_local_users == 0) openblas_set_num_threads(g_process_threads);
    }
    t_local_threads = wanted;
    return before;
}

void mkl_set_dynamic(int on) {
    g_dynamic = on ? 1 : 0;
}

int mkl_get_dynamic() {
    return g_dynamic;
}

unsigned vmlSetMode(unsigned mode) {
    return g_vml_mode.exchange(mode);
}

unsigned vmlGetMode() {
    return g_vml_mode;
}

} // namespace mkl
