// The key orders, the index heap sort and the run compaction shared by the
// sorting-index and set intrinsics, and the preparation of a key column.
//
// A double is classed by h, its upper 16 bits with the sign cleared: h =
// 0x7FF8 is an indefinite NaN, h > 0x7FF0 is NaN-class (missing values and
// every other quiet NaN, the indefinite one included), the rest is ordinary.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

using KeyComparator = int (*)(const void*, const void*);

// Numeric order: indefinite NaNs, then the other NaN-class values, then
// numbers from -inf to +inf. -1, 0 or 1.
int compare_numeric_key(const void* a, const void* b);
// Character elements: NaN-class first, then the 8 bytes as unsigned bytes
// in memory order (case-sensitive).
int compare_char_key(const void* a, const void* b);

// Heap sort of keys[1..n] with positions[1..n] moving along; both arrays are
// addressed from their first element here (element 1 is keys[0]). Not
// stable: equal keys end in the order this exact sift sequence produces,
// which the index intrinsics' results for ties depend on. Returns 1.
int heap_sort_with_index(double* keys, int64_t* positions, int64_t n, KeyComparator cmp);

// The order in which heap_sort_with_index leaves n keys, without running it
// over the keys: order[k] receives the 0-based place of the key that the
// heap sort puts k-th, equal keys included. The keys are sorted by a
// parallel radix sort of their order words; where no two are equal that is
// the order, else the heap sort runs over the rank of each key's run and its
// place, packed into one word, which moves equal keys exactly as the keys
// would move. False, with order unset, for a comparator other than the two
// above, a numeric key that is a NaN the class test takes as ordinary (it
// compares equal to every key), n of 2^32 or more, or too little memory.
bool heap_sort_order(const double* keys, int64_t n, KeyComparator cmp, int64_t* order);
// heap_sort_order with the heap of a long column built on this many threads
// (heap_sort_order takes the engine's setting).
bool heap_sort_order_on(const double* keys, int64_t n, KeyComparator cmp, int64_t* order,
                        int threads);
// The heap size in bytes from which heap_sort_order's sort-down keeps
// several sifts in flight (a heap larger than the caches); returns the size
// in force before. For tests, which also take the other way on short heaps.
int64_t heap_sort_set_interleave_from(int64_t bytes);

// The ranks of an order of n places (a permutation of 0 .. n-1):
// ranks[order[k]] = k + 1; on the engine's threads for a long order.
void ranks_of_order(const int64_t* order, int64_t n, double* ranks);

// heap_sort_with_index's result through heap_sort_order, or through
// heap_sort_with_index itself where that cannot be had. Returns 1.
int sort_with_index_as_heap(double* keys, int64_t* positions, int64_t n, KeyComparator cmp);

// For n sorted values and their positions, the position (as a double) of
// the first element of each run of equal values goes into values[0 ..
// count-1]; returns count. Neighbours are equal when both are NaN-class, or
// the first is not and they are equal as doubles (0 equals -0).
int64_t first_index_of_runs(double* values, const int64_t* positions, int64_t n);
// Compacts n sorted values in place, keeping the first of each run (the same
// equality); returns the new count.
int64_t unique_sorted_values(double* values, int64_t n);

// The flag argument of rankindx, uniqindx, unique and union: a SCALAR or the
// first element of a MAT, truncated to 32 bits (a NaN reads as nonzero).
// False when the slot holds another type.
bool read_order_flag(const ValueDescriptor* flag, bool* numeric);

// Makes x a real key column that owns its data: complex values lose
// negligible imaginary parts (43 otherwise), column metadata is released
// when drop_metadata is set, borrowed data is copied (30). 0 or the error.
int own_real_keys(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* x, bool drop_metadata);
