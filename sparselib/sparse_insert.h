// Presized insertion into a matrix under construction: complex entry lists
// and dense blocks, each destination row list sized once before anything is
// stored.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"

int sparse_insert_entries_index_presized_complex(sparseMatrix* A, uint64_t n, const double* re,
                                                 const double* im, const uint64_t* rows,
                                                 const uint64_t* cols, int base);
int sparse_insert_entries_presized_complex(sparseMatrix* A, uint64_t n, const double* re,
                                           const double* im, const double* rows, const double* cols,
                                           int base);
// Element (i, j) of the r x c row-major block lands at (ro + i*sr, co + j*sc);
// zero elements are skipped.
int sparse_insert_dense_real(sparseMatrix* A, const double* data, uint64_t r, uint64_t c,
                             uint64_t ro, uint64_t co, uint64_t sr, uint64_t sc);
int sparse_insert_dense_complex(sparseMatrix* A, const double* re, const double* im, uint64_t r,
                                uint64_t c, uint64_t ro, uint64_t co, uint64_t sr, uint64_t sc);

// Engine entries: values hold the real parts followed by the imaginary parts.
int sp_insert_entries_index_presized_complex(sparseMatrix* A, uint64_t n, const double* values,
                                             const uint64_t* rows, const uint64_t* cols, int base);
int sp_insert_entries_presized_complex(sparseMatrix* A, uint64_t n, const double* values,
                                       const double* rows, const double* cols, int base);
int sp_insert_dense_real(sparseMatrix* A, const double* data, uint64_t r, uint64_t c, uint64_t ro,
                         uint64_t co, uint64_t sr, uint64_t sc);
int sp_insert_dense_complex(sparseMatrix* A, const double* values, uint64_t r, uint64_t c,
                            uint64_t ro, uint64_t co, uint64_t sr, uint64_t sc);
