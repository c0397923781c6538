// LAPACK's dgesvd and dgesdd behind one call each, with the workspace query
// and the work array inside, and the singular-value driver that svds,
// svdusv and svdcusv share.
#pragma once

#include <cstdint>

#include "eigen_frame.h"

// dgesvd with lda = m; 0, or 30 when the work array cannot be allocated.
// info receives LAPACK's info (-1 when a count does not fit the library).
int svd_dgesvd(const char* jobu, const char* jobvt, double* a, int64_t m, int64_t n, double* s,
               double* u, int64_t ldu, double* vt, int64_t ldvt, int64_t* info);
// dgesdd with lda = m; iwork holds 8 min(m, n) 64-bit integers.
int svd_dgesdd(const char* jobz, double* a, int64_t m, int64_t n, double* s, double* u, int64_t ldu,
               double* vt, int64_t ldvt, int64_t* iwork, int64_t* info);

// job 0: values; 11: the full u, s, v; 21: the compact u, s, v.
int svd_driver(const eigen::Call& c, int job);
