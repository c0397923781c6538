// The engine's own level-1 kernels with a fixed order of operations: the dot
// product in the order of the reference DDOT and the Euclidean norm by the
// four-phase scaled method of LINPACK's DNRM2.
#pragma once

#include <cstdint>

// The sum of the n products x * y in step order from 0.0; a negative stride
// starts at element (n - 1) |stride| and walks back. 0 for n <= 0.
double vector_dot(int64_t n, const double* x, int64_t incx, const double* y, int64_t incy);
// The Euclidean norm of n elements at stride inc (at least 1), without
// overflow or destructive underflow; 0 for n < 1.
double vector_norm2(int64_t n, const double* x, int64_t inc);
