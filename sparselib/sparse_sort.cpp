// Heapsorts with companions and the list normalisers of the sparse library.
#include "sparse_sort.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int DESCENDING = 2;

// a belongs after b in the requested order.
inline bool after(uint64_t a, uint64_t b, bool desc) {
    // Strict in both directions: equal keys do not belong after each other, so a list with ties
    // still passes as already in order.
    return desc ? a < b : a > b;
}

// Sift-down over a max-heap (ascending order) or a min-heap (descending):
// the child taken is the larger (smaller), the right one on a tie, and the
// sift stops only when the sifted key strictly beats that child.
template <class Swap> void sift(uint64_t* keys, uint64_t start, uint64_t n, bool desc, Swap swap) {
    // Both subtrees below start must already be heaps. Each key swap is repeated on the companions
    // through swap(root, child). For ascending keys 1, 3, 3 the tie picks child 2, giving 3, 3, 1.
    uint64_t root = start;
    for (;;) {
        uint64_t child = 2 * root + 1;
        if (child >= n) return;
        if (child + 1 < n && !after(keys[child], keys[child + 1], desc)) ++child;
        if (after(keys[root], keys[child], desc)) return;
        std::swap(keys[root], keys[child]);
        swap(root, child);
        root = child;
    }
}

// Ascending 2, 3, 1 fails the order check, becomes the heap 3, 2, 1, and then has its top moved to
// the end in turn until 1, 2, 3 remains.
template <class Swap> void heap_sort(uint64_t n, uint64_t* keys, bool desc, Swap swap) {
    // Besides saving work, this keeps n - 1 below from wrapping to a huge value when n is 0.
    if (n < 2) return;
    uint64_t k = 1;
    while (k < n && !after(keys[k - 1], keys[k], desc)) ++k;
    if (k == n) return;
    // Starts at the last node that has a child and works back to the root, so both subtrees are
    // heaps by the time a node is sifted. The decrement inside the test lets the unsigned s reach
    // 0 and stop.
    for (uint64_t s = n / 2; s-- > 0;) sift(keys, s, n, desc, swap);
    // The top of the heap is the key that belongs last. It goes to end, and the sift then covers
    // just the first end keys, leaving the finished tail alone.
    for (uint64_t end = n - 1; end >= 1; --end) {
        std::swap(keys[0], keys[end]);
        swap(uint64_t{0}, end);
        sift(keys, 0, end, desc, swap);
    }
}

// Lets the key-only routines share the templates; it also serves as the move callback of
// unique_runs.
struct NoCompanion {
    void operator()(uint64_t, uint64_t) const {}
};

template <class T> struct OneCompanion {
    T* a;
    void operator()(uint64_t i, uint64_t j) const { std::swap(a[i], a[j]); }
};

struct TwoCompanions {
    uint64_t* a;
    double* b;
    void operator()(uint64_t i, uint64_t j) const {
        std::swap(a[i], a[j]);
        std::swap(b[i], b[j]);
    }
};

} // namespace

void heap_sort_keys(uint64_t n, uint64_t* keys, int order) {
    heap_sort(n, keys, order == DESCENDING, NoCompanion{});
}

void heap_sift_keys(uint64_t* keys, uint64_t start, uint64_t n, int order) {
    sift(keys, start, n, order == DESCENDING, NoCompanion{});
}

void heap_argsort_keys(uint64_t n, uint64_t* keys, uint64_t* positions, int order) {
    // Must come before the sort, which returns early on a list already in order and would
    // otherwise leave positions unset.
    for (uint64_t i = 0; i < n; ++i) positions[i] = i;
    heap_sort(n, keys, order == DESCENDING, OneCompanion<uint64_t>{positions});
}

void heap_sift_keys_pair(uint64_t* keys, uint64_t* companion, uint64_t start, uint64_t n,
                         int order) {
    sift(keys, start, n, order == DESCENDING, OneCompanion<uint64_t>{companion});
}

void heap_sort_keys_value(uint64_t n, double* values, uint64_t* keys, int order) {
    heap_sort(n, keys, order == DESCENDING, OneCompanion<double>{values});
}

void heap_sift_keys_value(double* values, uint64_t* keys, uint64_t start, uint64_t n, int order) {
    sift(keys, start, n, order == DESCENDING, OneCompanion<double>{values});
}

void heap_sort_keys_index_value(uint64_t n, void* first, double* second, uint64_t* keys,
                                int order) {
    heap_sort(n, keys, order == DESCENDING, TwoCompanions{static_cast<uint64_t*>(first), second});
}

void heap_sift_keys_index_value(void* first, double* second, uint64_t* keys, uint64_t start,
                                uint64_t n, int order) {
    sift(keys, start, n, order == DESCENDING, TwoCompanions{static_cast<uint64_t*>(first), second});
}

namespace {

// Keeps the first entry of every run of equal keys; move(to, from) carries the
// companions. Removed entries are swapped behind the kept ones.
template <class Move> uint64_t unique_runs(uint64_t n, uint64_t* keys, Move move) {
    // Works on sorted keys, where equal ones are adjacent. Keys 1, 1, 2, 2, 3 become 1, 2, 3, 2, 1
    // with 3 returned. The early return is needed because kept starts at 1.
    if (n == 0) return 0;
    uint64_t kept = 1;
    for (uint64_t k = 1; k < n; ++k) {
        if (keys[k] == keys[kept - 1]) continue;
        if (k != kept) {
            std::swap(keys[kept], keys[k]);
            move(kept, k);
        }
        ++kept;
    }
    return kept;
}

} // namespace

void sort_unique_keys(uint64_t* count, uint64_t* keys, int order) {
    heap_sort_keys(*count, keys, order);
    *count = unique_runs(*count, keys, NoCompanion{});
}

void argsort_unique_keys(uint64_t* count, uint64_t* keys, uint64_t* positions, int order) {
    // The position kept for a repeated key need not be its lowest, as the sort is not stable:
    // ascending keys 2, 1, 1 give keys 1, 2 with positions 2, 0.
    heap_argsort_keys(*count, keys, positions, order);
    *count = unique_runs(*count, keys, OneCompanion<uint64_t>{positions});
}

void sort_merge_real_list(uint64_t* count, double* values, uint64_t* keys, int order) {
    uint64_t n = *count;
    // An empty list has no first run, and run + 1 would report one entry.
    if (n == 0) return;
    heap_sort_keys_value(n, values, keys, order);
    uint64_t run = 0;
    for (uint64_t k = 1; k < n; ++k) {
        // Adding a zero changes nothing, so this branch also drops zero entries whose key differs
        // from the run's. Keys 0, 4, 4, 6 with values 0, 2, 3, 0 end as keys 0, 4 with values 0,
        // 5. Since run stays below k, no unread entry is overwritten.
        if (keys[k] == keys[run] || values[k] == 0.0) {
            values[run] += values[k];
            continue;
        }
        ++run;
        keys[run] = keys[k];
        values[run] = values[k];
    }
    *count = run + 1;
}

void sort_merge_complex_list(uint64_t* count, double* re, double* im, uint64_t* keys, int order) {
    uint64_t n = *count;
    if (n == 0) return;
    heap_sort_keys_index_value(n, re, im, keys, order);
    uint64_t run = 0;
    for (uint64_t k = 1; k < n; ++k) {
        // An entry is dropped as zero when both parts are; one with a single zero part still
        // starts its own run.
        if (keys[k] == keys[run] || (re[k] == 0.0 && im[k] == 0.0)) {
            re[run] += re[k];
            im[run] += im[k];
            continue;
        }
        ++run;
        keys[run] = keys[k];
        re[run] = re[k];
        im[run] = im[k];
    }
    *count = run + 1;
}

int sparse_vector_dot(uint64_t* nx, double* x, uint64_t* ix, uint64_t* ny, double* y, uint64_t* iy,
                      double* result) {
    // The walk below needs both index lists ascending and free of repeats, which these calls
    // establish by rewriting the caller's arrays.
    sort_merge_real_list(nx, x, ix, 1);
    sort_merge_real_list(ny, y, iy, 1);
    double sum = 0.0;
    uint64_t a = 0, b = 0;
    // The side with the smaller index advances, and a match advances both. Indices 1, 4 with
    // values 2, 3 against indices 4, 9 with values 5, 7 meet at 4 and give 15. An empty list gives
    // 0.
    while (a < *nx && b < *ny) {
        if (ix[a] < iy[b]) {
            ++a;
        } else if (iy[b] < ix[a]) {
            ++b;
        } else {
            sum += x[a++] * y[b++];
        }
    }
    *result = sum;
    return 0;
}

int sparse_vector_pow(uint64_t* n, double* values, uint64_t* indices, double p) {
    // Merging has to come first, because powers do not distribute over sums: 2 and 3 at one index
    // with p = 2 give 25, not 4 + 9. Indices without an entry stay absent, even for p = 0, where
    // stored values become 1.
    sort_merge_real_list(n, values, indices, 1);
    for (uint64_t k = 0; k < *n; ++k) values[k] = std::pow(values[k], p);
    return 0;
}

int sp_sparse_vector_dot(uint64_t* nx, double* x, uint64_t* ix, uint64_t* ny, double* y,
                         uint64_t* iy, double* result) {
    return sparse_vector_dot(nx, x, ix, ny, y, iy, result);
}

int sp_sparse_vector_pow(uint64_t* n, double* values, uint64_t* indices, double p) {
    return sparse_vector_pow(n, values, indices, p);
}
