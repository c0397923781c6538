// The engine's sort orders and the sorting services built on them, shared by
// the row sorts and by the sorting, set, aggregation and matching intrinsics.
//
// Numeric order: plain NaNs (upper 16 bits, sign cleared, 0x7FF8) first, then
// missing values and every other NaN (all equal), then numbers ascending,
// +0 equal to -0. Character elements (8 bytes of a matrix element) order
// missing values first, then texts by their bytes. Counted strings order by
// their common bytes, then the shorter first. No sort here is stable.
#pragma once

#include <cstdint>

#include "conc.h"
#include "conc_sort.h"
#include "value.h"
#include "workspace.h"

struct ExecContext_struct;

// The value, a word the sorts leave unset, the position.
using SortPositionRecord = tbbSortRecord;

// A text by address and length in bytes (a string array entry whose offset
// has become an address).
struct CountedString {
    const char* text;
    uint64_t length;
};
static_assert(sizeof(CountedString) == 16);

// qsort comparators: negative, 0 or positive.
int compare_doubles_missing_first(const void* a, const void* b);
int compare_char8_missing_first(const void* a, const void* b);
int compare_counted_strings(const void* a, const void* b);

// Sorts n doubles in place in the numeric order through the parallel sort; 0.
int sort_doubles(double* values, int64_t n);
// sort_doubles of a copy: sorted (n doubles apart from values) receives the
// values in the order sort_doubles leaves them; values are not changed.
void sort_doubles_into(const double* values, double* sorted, int64_t n);
// Fills records with the n values and their positions 1 .. n and sorts them
// by value (the robust form keeps equal values in position order); the
// values are not changed.
void sort_with_index(const double* values, int64_t n, SortPositionRecord* records);
void sort_with_index_robust(const double* values, int64_t n, SortPositionRecord* records);
// Sorts n records by value through the parallel record sort.
void sort_position_records(SortPositionRecord* records, int64_t n);
// Replaces the n values by the positions (1 .. n, as doubles) of the values
// in ascending order; 0, or 30 when out of memory (values unchanged).
int sort_index_alloc(double* values, int64_t n);

// The classic heap sort of n elements of the given size; base addresses the
// place one element before the first (elements are numbered 1 .. n). 1 on
// success; 0 when its scratch element cannot be allocated (error 30 is
// posted, the elements are as they were). Fewer than two elements: 1.
int heap_sort(WorkspaceInfo* ws, ExecContext_struct* ctx, void* base, int64_t n, size_t size,
              int (*compare)(const void*, const void*));

// The row sort of __sortc, sortcc and the heap-sorting intrinsics: the data
// in the slot below key_slot (a matrix, string or string array) has its rows
// ordered by the key's column (first element of key_slot, truncated,
// counted from 1), in the numeric order, or the character order when
// char_flag is set (string arrays always compare as strings); heap_flag
// sorts with heap_sort. The result replaces the data; returns top - 1 or the
// negative result of raise_error (105, 165, 58, 30).
int sortc_driver(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int key_slot, int top, int char_flag, int heap_flag);
