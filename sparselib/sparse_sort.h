// In-place heapsorts over 64-bit unsigned keys carrying zero, one or two
// companion arrays, and the routines that normalise a list on top of them
// (sort, then merge equal keys or drop repeated keys).
//
// Order code 2 sorts descending, any other code ascending. Lists already in
// order are left untouched, companions included. The sorts are not stable.
#pragma once

#include <cstdint>

void heap_sort_keys(uint64_t n, uint64_t* keys, int order);
void heap_sift_keys(uint64_t* keys, uint64_t start, uint64_t n, int order);
// Sets positions to 0 ... n-1, then sorts the keys carrying the positions.
void heap_argsort_keys(uint64_t n, uint64_t* keys, uint64_t* positions, int order);
void heap_sift_keys_pair(uint64_t* keys, uint64_t* companion, uint64_t start, uint64_t n,
                         int order);
void heap_sort_keys_value(uint64_t n, double* values, uint64_t* keys, int order);
void heap_sift_keys_value(double* values, uint64_t* keys, uint64_t start, uint64_t n, int order);
// The first companion is moved as 8-byte words without interpretation.
void heap_sort_keys_index_value(uint64_t n, void* first, double* second, uint64_t* keys, int order);
void heap_sift_keys_index_value(void* first, double* second, uint64_t* keys, uint64_t start,
                                uint64_t n, int order);

// Sorts, then keeps the first entry of every run of equal keys; *count becomes
// the number of runs. Removed entries end up behind the new count.
void sort_unique_keys(uint64_t* count, uint64_t* keys, int order);
void argsort_unique_keys(uint64_t* count, uint64_t* keys, uint64_t* positions, int order);
// Sorts by key, then adds every entry that repeats the current run's key or
// whose value is exactly zero into the run's first entry. The first entry is
// kept even when zero, and a run summing to zero stays as one entry.
void sort_merge_real_list(uint64_t* count, double* values, uint64_t* keys, int order);
void sort_merge_complex_list(uint64_t* count, double* re, double* im, uint64_t* keys, int order);

// Normalises both lists (their counts lowered), then *result := the sum of
// x_k * y_k over the indices they share. Status 0.
int sparse_vector_dot(uint64_t* nx, double* x, uint64_t* ix, uint64_t* ny, double* y, uint64_t* iy,
                      double* result);
// Normalises the list, then raises every kept value to the power p. Status 0.
int sparse_vector_pow(uint64_t* n, double* values, uint64_t* indices, double p);
int sp_sparse_vector_dot(uint64_t* nx, double* x, uint64_t* ix, uint64_t* ny, double* y,
                         uint64_t* iy, double* result);
int sp_sparse_vector_pow(uint64_t* n, double* values, uint64_t* indices, double p);
