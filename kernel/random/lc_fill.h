// The linear-congruential generator's fills and the count check of its
// workspace draws, shared by the workspace and state-vector intrinsics and
// by rndus/rndns, which draw from a seed held in a program variable.
#pragma once

#include <cstdint>

#include "value.h"

// Each fills out[0 .. n-1] by x' = (a x + c) mod 2^32 from the start value x
// (never output itself) and returns the last x produced (x when n < 1):
// uniforms x' 2^-32 on [0, 1), integers x' as doubles, or Kinderman-Ramage
// normals (variant 0 also rejects t < 0 in the method's last region).
uint32_t lc_fill_uniform(double* out, int64_t n, uint32_t x, uint32_t a, uint32_t c);
uint32_t lc_fill_integer(double* out, int64_t n, uint32_t x, uint32_t a, uint32_t c);
uint32_t lc_fill_normal(double* out, int64_t n, uint32_t x, uint32_t a, uint32_t c, int variant);

// Rows and columns of a workspace draw from the operands r and c (a SCALAR
// or a 1 x 1 MAT each, truncated toward zero): 0, or 105 (r flagged as an
// assignment target), 41, 104 (below 1), 37 (more than 2^53 elements).
int lc_workspace_counts(const ValueDescriptor* r, const ValueDescriptor* c, int64_t* rows,
                        int64_t* cols);
