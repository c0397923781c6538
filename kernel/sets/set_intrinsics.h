// The sorting-index and set intrinsics, all handlers with context: (ws,
// ctx, operand stack, freed table, top); each leaves its result in its first
// argument's slot (unique: the argument list's marker slot) and returns that
// slot's index, or the negative result of raise_error.
#pragma once

#include <cstddef>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// sortind(x), sortindc(x): the 1-based rows of a column in ascending
// numeric (sortind) or character-element (sortindc) order.
int intrinsic_sortind(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_sortindc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
// rankindx(x, flag): the rank 1 .. n of every element (ties take distinct
// ranks); uniqindx(x, flag): the element number of one occurrence of every
// distinct key, in key order. A nonzero flag selects the numeric order.
int intrinsic_rankindx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
int intrinsic_uniqindx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top);
// sorthc(x, c), sorthcc(x, c): the rows of x ordered by column c with the
// row heap sort, numerically or by character elements.
int intrinsic_sorthc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_sorthcc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
// unique(x [, flag]), union(v1, v2, flag): the sorted distinct elements.
int intrinsic_unique(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
int intrinsic_union(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
// indcv(needle, haystack): positions of character elements, case-blind.
// indnv(needle, haystack [, sorted]): positions of numbers (a scan, sorted
// copies, or one walk over columns promised sorted). findsequence(x [,
// value]): the starts and ends (one past) of the runs of value in x. A miss
// is the missing value of a lone dot.
int intrinsic_indcv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_indnv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_findsequence(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top);
// 0 when the n bytes at a and b are equal (n = 0: 0), else 1; the _nocase
// form maps every byte through toupper first.
int bytes_differ(const void* a, const void* b, size_t n);
int bytes_differ_nocase(const void* a, const void* b, size_t n);
// modec(x): the most frequent value of every column (a scalar for one
// column). __aggregate(x, method [, column, skip_miss_check]): one row per
// distinct key of the group column, the keys first, then the statistic of
// every other column within the group.
int intrinsic_modec(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_internal_aggregate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 tbbAddressHash* holder, int top);
// trim and trimr (x, t, b): x without its first t and last b rows.
int intrinsic_trim(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
// upper(x), lower(x): ASCII letters converted in place; a dataframe's
// category labels. The copy functions return a converted heap copy of a
// text (null when out of memory).
int intrinsic_upper(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_lower(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
char* string_upper_copy(const char* text);
char* string_lower_copy(const char* text);
// sortindmc(x, flags), uniqindmc(x, flags): the rows of x in the order of
// all its columns (flag 0 character, 3 character case-blind, others
// numeric), every row or the first of each distinct key. keymatchmc(a, b,
// flags): the row pairs of two tables sorted by the same keys whose keys
// match, as two columns of row numbers.
int intrinsic_sortindmc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
int intrinsic_uniqindmc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
int intrinsic_keymatchmc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top);
// reclassify(data, from, to): the elements of data found in from replaced by
// the elements of to in the same places, numbers and texts either way.
int intrinsic_reclassify(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top);
// parse(str, delim): the tokens of a text as 8-byte character cells, without
// those matching a delimiter. typecv(names): the type code of each named
// global, or the missing value.
int intrinsic_parse(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
int intrinsic_typecv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
