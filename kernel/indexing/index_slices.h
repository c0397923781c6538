// Direct reads of x[a:b] and x[r, c] from a plain variable, taken by ':' and
// ',' when ']' follows, so that no index operand is built.
#pragma once

#include "indexing.h"

// What the direct forms return when their conditions do not hold: the caller
// then builds the index operand.
constexpr int DIRECT_NOT_TAKEN = 0x7FFFFFFF;

// x[a:b] with the variable's reference at top - 2 and a, b (both >= 1) above
// it: the new top (top - 2), a negative error, or DIRECT_NOT_TAKEN.
int direct_colon_slice(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const FrameBounds* fb, int top, int64_t a, int64_t b);
// x[r, c] with scalar subscripts r and c (truncated) above the reference.
int direct_comma_element(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const FrameBounds* fb, int top, int64_t r, int64_t c);
