// The parallel sorts of conc_sort.h over oneTBB's parallel_sort. No sort
// compares doubles with a plain `<`, which treats a NaN as equal to
// everything, breaks the sort's contract and can make it read outside the
// range: doubles are sorted as total-order integer keys, records through
// one class key that makes the NaN classes a strict weak order.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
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

// Runs work(parallel) where the sort belongs: on the calling thread for short
// ranges or a single thread; on a worker of a pool within that arena, sharing
// its threads; elsewhere (an application thread, which holds slot 0 of an
// arena it has joined) in an arena of the engine's size.
template <class Work> void run_sort(int64_t n, Work work) {
    if (n < SERIAL_BELOW) {
        work(false);
        return;
    }
    const int slot = tbb::this_task_arena::current_thread_index();
    if (slot != tbb::task_arena::not_initialized && slot > 0) {
        work(true);
        return;
    }
    const int threads = threads_outside_workers();
    if (threads <= 1) {
        work(false);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] { work(true); });
}

template <class T, class Less> void sort_range(T* first, int64_t n, Less less) {
    if (n < 2) return;
    run_sort(n, [&](bool parallel) {
        if (parallel)
            tbb::parallel_sort(first, first + n, less);
        else
            std::sort(first, first + n, less);
    });
}

// The doubles' own words, read and written as unsigned keys while they are
// sorted; the type may alias the doubles it overlays.
struct __attribute__((may_alias)) Key {
    uint64_t bits;
};
inline bool operator<(Key a, Key b) {
    return a.bits < b.bits;
}

// IEEE total order as unsigned order: negatives reversed below the
// positives. NaNs of either sign end up at the two ends.
inline uint64_t to_total_order(uint64_t b) {
    return (b & SIGN) ? ~b : (b | SIGN);
}
inline uint64_t from_total_order(uint64_t k) {
    return (k & SIGN) ? (k & ~SIGN) : ~k;
}

inline bool is_nan_bits(uint64_t b) {
    return (b & ~SIGN) > EXPONENT;
}
inline bool is_plain_nan_bits(uint64_t b) {
    return ((b >> 48) & 0x7FFF) == 0x7FF8;
}

template <class F> void for_range(bool parallel, int64_t n, F f) {
    if (!parallel) {
        f(0, n);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, SERIAL_BELOW),
                      [&](const tbb::blocked_range<int64_t>& r) { f(r.begin(), r.end()); });
}

// After the total-order sort the negative NaNs lead and the positive ones
// trail; the engine's order wants all of them first, the plain NaNs before
// the others. False when the NaNs' scratch cannot be had.
bool regroup_nans(Key* k, int64_t n) {
    int64_t lead = 0, trail = 0;
    while (lead < n && is_nan_bits(k[lead].bits)) ++lead;
    while (trail < n - lead && is_nan_bits(k[n - 1 - trail].bits)) ++trail;
    if (lead + trail == 0) return true;
    std::vector<uint64_t> nans;
    try {
        nans.reserve(size_t(lead + trail));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int64_t i = 0; i < lead; ++i) nans.push_back(k[i].bits);
    for (int64_t i = n - trail; i < n; ++i) nans.push_back(k[i].bits);
    std::partition(nans.begin(), nans.end(), is_plain_nan_bits);
    std::memmove(k + lead + trail, k + lead, size_t(n - lead - trail) * sizeof(Key));
    for (size_t i = 0; i < nans.size(); ++i) k[i].bits = nans[i];
    return true;
}

bool record_less(const tbbSortRecord& a, const tbbSortRecord& b) {
    return class_key(a.value) < class_key(b.value);
}

} // namespace

extern "C" {

// The NaN flag only informs: the order is the same whatever it says. The
// values are sorted as total-order keys (plain unsigned comparisons), then
// their NaNs are moved to the front.
void tbb_sort(double* values, int64_t n, int) {
    if (n < 2) return;
    Key* k = reinterpret_cast<Key*>(values);
    run_sort(n, [&](bool parallel) {
        for_range(parallel, n, [&](int64_t a, int64_t b) {
            for (int64_t i = a; i < b; ++i) k[i].bits = to_total_order(k[i].bits);
        });
        if (parallel)
            tbb::parallel_sort(k, k + n);
        else
            std::sort(k, k + n);
        for_range(parallel, n, [&](int64_t a, int64_t b) {
            for (int64_t i = a; i < b; ++i) k[i].bits = from_total_order(k[i].bits);
        });
    });
    // Without room to regroup, the comparison sort by classes does it.
    if (!regroup_nans(k, n))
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
