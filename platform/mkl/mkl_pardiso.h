// The direct sparse solver entry as the engine calls it, with 64-bit integers,
// over SuiteSparse (UMFPACK for unsymmetric and complex systems, CHOLMOD for
// symmetric ones, UMFPACK's symmetric strategy when CHOLMOD finds the matrix
// not positive definite). Matrices come as one-based compressed rows.
#pragma once

#include <cstdint>

namespace mkl {

// Matrix types: 11 real unsymmetric, 13 complex unsymmetric (a holds
// interleaved pairs), -2 real symmetric indefinite (only the upper triangle
// with the diagonal is given). Phases: 11 symbolic, 22 numeric, 33 solve (b
// read, x written, column after column), -1 release. pt holds the factor
// objects between phases and is released on every failure and by phase -1.
// error: 0, -2 out of memory, -3 any other failure, -4 a singular matrix.
void PARDISO(void** pt, const int64_t* maxfct, const int64_t* mnum, const int64_t* mtype,
             const int64_t* phase, const int64_t* n, const void* a, const int64_t* ia,
             const int64_t* ja, int64_t* perm, const int64_t* nrhs, int64_t* iparm,
             const int64_t* msglvl, void* b, void* x, int64_t* error);

} // namespace mkl
