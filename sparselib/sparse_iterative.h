// Iterative solvers of real sparse systems A x = b: conjugate gradient and
// biconjugate gradient without preconditioner. b holds n doubles on entry
// and the solution on status 0. The convergence test is absolute: no
// residual element greater than eps in magnitude; a residual holding a NaN
// fails it and ends the solve with 478.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"

// Conjugate gradient: the residual is tested after each of the first
// maxit + 2 iterations. Status 0, 1 (A null), 12 (b null), 25, 478 or a
// product status.
int sp_conjgrad_real(sparseMatrix* A, double* b, int32_t maxit, double eps);
// Biconjugate gradient: tested after each of the first maxit + 1 iterations;
// 477 when an iteration leaves the residual exactly as it was.
int sp_biconjgrad_real(sparseMatrix* A, double* b, int32_t maxit, double eps);
