// The eigenvalue orderings of the Schur forms (schur, qz, lapgschur): their
// codes and keywords, the selection predicates that LAPACK calls back, and
// the LAPACK callers of the real and complex Schur form that schur and
// sylvester share.
#pragma once

#include <cstdint>

#include "mkl_lapack_geneig.h"
#include "mkl_lapack_schur.h"

enum SchurOrdering : int {
    SCHUR_UNORDERED = 0,
    SCHUR_UDI = 1, // inside the unit disk
    SCHUR_UDO = 2, // outside the unit disk
    SCHUR_LHP = 3, // left half plane
    SCHUR_RHP = 4, // right half plane
    SCHUR_REF = 5, // real
    SCHUR_CEF = 6, // complex
};

// The code of a keyword: its first three characters, in any case, name one
// of udi, udo, lhp, rhp, ref, cef; 0 when they name none (or it is shorter).
int schur_ordering_code(const char* text);

// The predicates of an ordering (null for an ordering outside 1..6). Every
// comparison is strict, so that a boundary value and a NaN select nothing;
// ref and cef compare with the process-wide eigen_select_tolerance.
mkl::DgeesSelect schur_real_predicate(int ordering);
mkl::ZgeesSelect schur_complex_predicate(int ordering);

// The predicates of the generalised Schur form for an ordering, with
// lambda = alpha / beta; an infinite eigenvalue (beta 0) is never selected
// by the complex ones. The complex half-plane tests compare with the
// tolerance, not with 0.
mkl::DggesSelect gschur_real_predicate(int ordering);
mkl::ZggesSelect gschur_complex_predicate(int ordering);

// Marker of an allocation failure in the LAPACK callers below.
constexpr int64_t SCHUR_NO_MEMORY = 2147483647;

// The real Schur form of the column-major n x n a (overwritten) by dgees,
// sorted by the ordering; LAPACK's info, or SCHUR_NO_MEMORY. On success *vs
// is a new column-major n x n matrix of Schur vectors (the caller frees it);
// on failure it is null.
int64_t schur_dgees(int64_t n, double* a, double** vs, int ordering);
// The same for the interleaved complex a by zgees; an ordering outside 0..6
// is SCHUR_NO_MEMORY.
int64_t schur_zgees(int64_t n, double* a, double** vs, int ordering);
