// Parallel sorts of the concurrent-containers layer: doubles in place and
// records of (value, unused word, position) by their value, over oneTBB;
// records of unsigned words, and (key, payload) pairs by their key.
//
// The order is the engine's numeric order, made a strict weak order: plain
// NaNs (upper 16 bits, sign cleared, 0x7FF8) first, then every other NaN
// (missing values included) all equal, then the numbers ascending, with +0
// and -0 equal. The order of equal values is unspecified (but for the
// stable sorts).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The record sorted by tbb_sort_struct: its value, a word the sorts carry
// along untouched, and a position.
typedef struct {
    double value;
    uint64_t unused;
    uint64_t position;
} tbbSortRecord;

// Sorts n doubles in place; n below 2 does nothing. nan_flag says whether the
// caller saw a quiet NaN or missing value; the order is the same either way.
void tbb_sort(double* values, int64_t n, int nan_flag);
// tbb_sort of a copy: sorted (n doubles apart from values) receives values in
// the same order as tbb_sort would leave them; values are not changed.
void tbb_sort_into(const double* values, double* sorted, int64_t n);
// Sorts n records by their value, each record moving whole; flags is 0.
void tbb_sort_struct(tbbSortRecord* records, int64_t n, int flags);
// As tbb_sort_struct, but stable: records of equal value keep their order.
void tbb_sort_struct_robust(tbbSortRecord* records, int64_t n, int flags);

// Sorts n records of `width` unsigned 64-bit words (1 to 8) in the
// lexicographic order of their words, first word first, each record moving
// whole; records of equal words are alike, so the result is the one order.
// Returns 1, or 0 when width is out of range or scratch memory could not be
// had (the records are then as they were).
int tbb_sort_words(uint64_t* records, int64_t n, int width);

// Sorts n pairs of (key, payload) words by key, pairs of equal keys keeping
// their order (stable). 1, or 0 when scratch memory could not be had (the
// pairs are then as they were).
int tbb_sort_key_pairs(uint64_t* pairs, int64_t n);

// The most threads a sort started outside a oneTBB worker uses (the engine's
// thread setting); below 1 means one. A sort started on a worker (a task of a
// thread pool) runs within the arena it is in, sharing its threads.
void tbb_sort_set_max_threads(int n);
int tbb_sort_max_threads(void);

#ifdef __cplusplus
}
#endif
