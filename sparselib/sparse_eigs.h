// A few eigenvalues and eigenvectors of a real square sparse matrix with
// ARPACK's implicitly restarted Arnoldi method (mode 1, exact shifts), the
// matrix entering only through products A x. ARPACK keeps state of its own
// between its calls, so the callers hold arpack_lock around the driver.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"

// An ARPACK information code that has no message of its own.
constexpr int SPARSE_EIGS_UNREPORTED = 487;

// values: 2 nev doubles (real parts, then imaginary parts). vectors: n x nev
// complex row-major, all real parts then all imaginary parts, zero on entry;
// a complex pair of Ritz values gives the conjugate columns v + iw and v - iw.
// Status 0, 7 (sizes beyond ARPACK's 32-bit integers), 30 (memory), 479-485,
// or SPARSE_EIGS_UNREPORTED. Fewer converged values than nev give 485.
int sp_eigs_arpack(int64_t n, int64_t nev, int64_t ncv, int64_t maxit, const char which[2],
                   sparseMatrix* A, double* values, double* vectors, double tol);
