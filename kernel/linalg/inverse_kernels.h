// The real inverse and determinant kernels behind inv, det and linsolve: the
// engine's own blocked inverse, the LAPACK inverse, and the determinant LU.
#pragma once

#include <cstdint>

#include "exec_context.h"

// Inverts the row-major n x n a in place with its own blocked LU (block
// width nb); pivots holds n entries of work. 0 (det, when given, the
// determinant), 1 at an exactly zero pivot (det := 0, a partly factored),
// -30 when the work area cannot be had (nothing written).
int lu_inverse_blocked(double* a, int64_t n, int64_t* pivots, int64_t nb, double* det);

// Inverts the row-major n x n a in place through LAPACK dgetrf and dgetri.
// 0; the positive LAPACK status at an exactly zero pivot; -30 out of memory;
// -76 when LAPACK refuses the call. The determinant goes to
// ctx->last_determinant unless the pivots cannot be allocated.
int64_t inverse_dgetri(ExecContext* ctx, double* a, int64_t n);

// The determinant of the row-major n x n a (overwritten) by LU with row
// pivoting on its transpose; a pivot of magnitude at most tol makes it 0.
// work holds n doubles, pivots n entries. The product is kept as a
// mantissa in [1, 10) and a decimal exponent, so that it neither overflows
// nor underflows before the end: 10^e with e >= 308 is +-Inf, e < -307 is 0.
double det_lu_kernel(double* a, int64_t n, int64_t* pivots, double tol);
