// The parallel sorts of conc_sort.h over oneTBB's parallel_sort. Every sort
// compares through one class key, which makes the NaN classes a strict weak
// order: a plain `<` treats a NaN as equal to everything, which breaks the
// sort's contract and can make it read outside the range.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include <tbb/parallel_sort.h>
#include <tbb/task_arena.h>

#include "conc_sort.h"

namespace {

std::atomic<int> g_max_threads{0};

constexpr uint64_t SIGN = 0x8000000000000000ull;
constexpr uint64_t EXPONENT = 0x7FF0000000000000ull;

// Ascending keys: 0 for a plain NaN, 1 for any other NaN, and for a number
// its bits mapped so that unsigned order is numeric order (negatives
// reversed); the least number, -Inf, maps above 1. -0 maps just below +0,
// which refines their equality.
inline uint64_t class_key(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    if ((b & ~SIGN) > EXPONENT) return ((b >> 48) & 0x7FFF) == 0x7FF8 ? 0 : 1;
    return (b & SIGN) ? ~b : (b | SIGN);
}

int threads_outside_workers() {
    const int n = g_max_threads.load(std::memory_order_relaxed);
    if (n > 0) return n;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw ? int(hw) : 1;
}

// Below this many elements the sort stays on the calling thread.
constexpr int64_t SERIAL_BELOW = 1 << 14;

template <class T, class Less> void sort_range(T* first, int64_t n, Less less) {
    if (n < 2) return;
    if (n < SERIAL_BELOW) {
        std::sort(first, first + n, less);
        return;
    }
    // On a worker of a pool the sort shares that arena's threads; elsewhere
    // it gets an arena of the engine's size.
    if (tbb::this_task_arena::current_thread_index() != tbb::task_arena::not_initialized) {
        tbb::parallel_sort(first, first + n, less);
        return;
    }
    const int threads = threads_outside_workers();
    if (threads <= 1) {
        std::sort(first, first + n, less);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] { tbb::parallel_sort(first, first + n, less); });
}

bool record_less(const tbbSortRecord& a, const tbbSortRecord& b) {
    return class_key(a.value) < class_key(b.value);
}

} // namespace

extern "C" {

// The NaN flag only informs: the class key orders every value whatever it says.
void tbb_sort(double* values, int64_t n, int) {
    sort_range(values, n, [](double a, double b) { return class_key(a) < class_key(b); });
}

void tbb_sort_struct(tbbSortRecord* records, int64_t n, int) {
    sort_range(records, n, record_less);
}

void tbb_sort_struct_robust(tbbSortRecord* records, int64_t n, int) {
    if (n >= 2) std::stable_sort(records, records + n, record_less);
}

void tbb_sort_set_max_threads(int n) {
    g_max_threads.store(n < 1 ? 1 : n, std::memory_order_relaxed);
}

int tbb_sort_max_threads(void) {
    return threads_outside_workers();
}

} // extern "C"
