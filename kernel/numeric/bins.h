// The bin rule of counts, countwts and subscat, for them and for the
// histogram procedures: a value belongs to the first break at or above it.
#pragma once

#include <cstdint>

#include "workspace.h"

// 0-based index of a break >= *x found by bisection over v[0 .. n-1], -1
// when *x is above every break; n = 0 gives 0 for a number, -1 for a NaN.
int64_t bin_search(const double* x, const double* v, int64_t n);
// out[0 .. b-1] = how many of x[0 .. nx-1] fall in each bin of the breaks
// v; a linear scan when flag is nonzero or b is below the workspace's
// search threshold (sysstate 23), a binary search otherwise.
void count_into_bins(WorkspaceInfo* ws, const double* x, int64_t nx, const double* v, int64_t b,
                     double* out, int flag);
