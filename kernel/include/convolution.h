// The real kernel of `conv`: positions first .. last (counted from 1) of the
// full discrete convolution of the columns of two real matrices.
#pragma once

#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

// out = the sum of x[t - 1] * z[p - t] for t from lo to hi in ascending order
// (terms whose z index is nz or beyond skipped), from +0.
void conv_segment_sum(int64_t p, int64_t lo, int64_t hi, int64_t nz, const double* x,
                      const double* z, double* out);
// Fills the zero-filled output (last - first + 1 rows, max(cz, cx) columns,
// row-major) with the convolutions of Z's and X's columns: a single column
// pairs with every column of the other operand, else column j with column
// j. Z has at least as many rows as X. 1, or the negative result of
// raise_error(index + 1, 30) when a scratch column cannot be had.
int conv_kernel(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                const ValueDescriptor* z_slot, const ValueDescriptor* x_slot, double* output,
                int index, int64_t first, int64_t last);
