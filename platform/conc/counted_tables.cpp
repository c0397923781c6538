// The counted-value tables and the double-to-integer map of the mode and
// aggregation intrinsics, over oneTBB's concurrent hash map.
#include <cstdlib>
#include <cstring>
#include <new>

#include <tbb/concurrent_hash_map.h>

#include "conc_sets.h"

namespace {

double from_bits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// The engine's numeric order on stored keys: the NaN key first.
bool key_before(uint64_t a, uint64_t b) {
    // A NaN compares false with every number, so without this case the NaN key would tie with all
    // of them. Two NaN keys give false, as a strict order needs.
    const bool an = a == conc_nan_key, bn = b == conc_nan_key;
    if (an || bn) return an && !bn;
    return from_bits(a) < from_bits(b);
}

// Equality is on bits alone, so values meant to share an entry must already have one key from
// conc_key_bits.
struct BitsCompare {
    static size_t hash(uint64_t k) {
        // Multiplying only carries bits upward, so the shifts first bring high bits down: 1.0 and
        // 2.0 have 52 zero low bits, and k >> 47 makes 0x7FE0 and 0x8000 of them.
        return size_t(k ^ (k >> 29) ^ (k >> 47)) * 0x9E3779B97F4A7C15ull;
    }
    static bool equal(uint64_t a, uint64_t b) { return a == b; }
};

using Counts = tbb::concurrent_hash_map<uint64_t, int64_t, BitsCompare>;
using IntMap = tbb::concurrent_hash_map<uint64_t, int32_t, BitsCompare>;

Counts* counts(void* h) {
    return static_cast<Counts*>(h);
}
IntMap* ints(void* h) {
    return static_cast<IntMap*>(h);
}

void* create_counts() {
    return new (std::nothrow) Counts();
}

int insert_count(void* h, double value) {
    try {
        // The accessor keeps the entry write-locked until it goes out of scope, so concurrent
        // inserts of one value lose no count; a new entry starts at 0.
        Counts::accessor a;
        counts(h)->insert(a, conc_key_bits(value));
        ++a->second;
        return 0;
    } catch (...) {
        return -1;
    }
}

// Must not overlap inserts, as walking the map beside them is not safe. Equal counts go to the key
// that sorts first, whatever the map's order: 3.0 and 1.0 seen twice each give 1.0. An empty table
// leaves *mode unwritten.
void mode_of(void* h, double* mode, int32_t* status) {
    *status = 0;
    uint64_t best = 0;
    int64_t best_count = 0;
    for (const auto& e : *counts(h))
        if (e.second > best_count || (e.second == best_count && key_before(e.first, best))) {
            best = e.first;
            best_count = e.second;
        }
    if (best_count > 0) {
        *mode = from_bits(best);
        *status = 1;
    }
}

} // namespace

extern "C" {

tbbDoubleCountedDoubleHash tbbDoubleCountedDoubleHashCreate(void) {
    return create_counts();
}
void tbbDoubleCountedDoubleHashFree(tbbDoubleCountedDoubleHash h) {
    delete counts(h);
}
int tbbDoubleCountedDoubleHashInsert(tbbDoubleCountedDoubleHash h, double value, double) {
    return insert_count(h, value);
}
void tbbDoubleCountedDoubleHashMode(tbbDoubleCountedDoubleHash h, double* mode, int32_t* status) {
    mode_of(h, mode, status);
}

tbbGenericDoubleCountedDoubleHash tbbGenericDoubleCountedDoubleHashCreate(void) {
    return create_counts();
}
void tbbGenericDoubleCountedDoubleHashFree(tbbGenericDoubleCountedDoubleHash h) {
    delete counts(h);
}
int tbbGenericDoubleCountedDoubleHashInsert(tbbGenericDoubleCountedDoubleHash h, double value,
                                            double) {
    return insert_count(h, value);
}
void tbbGenericDoubleCountedDoubleHashMode(tbbGenericDoubleCountedDoubleHash h, double* mode,
                                           int32_t* status) {
    mode_of(h, mode, status);
}
void tbbGenericDoubleCountedDoubleHashClear(tbbGenericDoubleCountedDoubleHash h) {
    counts(h)->clear();
}

tbbGenericDoubleIntHash tbbGenericDoubleIntHashCreate(void) {
    return new (std::nothrow) IntMap();
}
void tbbGenericDoubleIntHashFree(tbbGenericDoubleIntHash h) {
    delete ints(h);
}

// Replaces the value of a key already there: 1 for a new key, 0 for a replaced value, -1 when the
// insert throws.
int tbbGenericDoubleIntHashInsert(tbbGenericDoubleIntHash h, int32_t value, double key) {
    try {
        IntMap::accessor a;
        const bool added = ints(h)->insert(a, conc_key_bits(key));
        a->second = value;
        return added ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

// A missing key gives -1, the same as a stored -1.
int32_t tbbGenericDoubleIntHashValue(tbbGenericDoubleIntHash h, double key) {
    IntMap::const_accessor a;
    return ints(h)->find(a, conc_key_bits(key)) ? a->second : -1;
}

// The caller owns the array and releases it with free; the keys are unsorted. Null with a count of
// 0 means an empty table or no memory.
double* tbbGenericDoubleIntHashKeys(tbbGenericDoubleIntHash h, int64_t* count) {
    *count = 0;
    const size_t n = ints(h)->size();
    if (n == 0) return nullptr;
    auto* keys = static_cast<double*>(std::malloc(n * sizeof(double)));
    if (!keys) return nullptr;
    size_t i = 0;
    for (const auto& e : *ints(h))
        if (i < n) keys[i++] = from_bits(e.first);
    *count = int64_t(i);
    return keys;
}

} // extern "C"
