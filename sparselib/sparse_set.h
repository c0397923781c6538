// Changing single positions of finished (valid) sparse matrices in place, and
// moving diagonal entries of the rows into a diagonal block.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"

// Base 222 shifts both indices down by one; any other code takes them as given.
int sparse_set_entry_real(sparseMatrix* A, int base, uint64_t i, uint64_t j, double v);
int sparse_set_entry_complex(sparseMatrix* A, int base, uint64_t i, uint64_t j, double re,
                             double im);
// Each position is set on its own; the call returns 0 whatever the settings gave.
int sparse_set_entries_real(sparseMatrix* A, int base, uint64_t n, const double* values,
                            const double* rows, const double* cols);
int sparse_set_entries_complex(sparseMatrix* A, int base, uint64_t n, const double* re,
                               const double* im, const double* rows, const double* cols);

// The first entry of the column gets the value (set_all: later entries of the
// same column get 0); without one, a nonzero value is appended.
int sparse_row_set_first_real(sparseRowReal* row, uint64_t col, double v);
int sparse_row_set_all_real(sparseRowReal* row, uint64_t col, double v);
int sparse_row_set_first_complex(sparseRowComplex* row, uint64_t col, double re, double im);
int sparse_row_set_all_complex(sparseRowComplex* row, uint64_t col, double re, double im);

int sparse_gather_diagonal_real(sparseMatrix* A);
int sparse_gather_diagonal_complex(sparseMatrix* A);

int sp_set_entry_real(sparseMatrix* A, int base, uint64_t i, uint64_t j, double v);
int sp_set_entries_real(sparseMatrix* A, int base, uint64_t n, const double* values,
                        const double* rows, const double* cols);
int sp_set_entry_complex(sparseMatrix* A, int base, uint64_t i, uint64_t j, double re, double im);
// values: n real parts followed by n imaginary parts.
int sp_set_entries_complex(sparseMatrix* A, int base, uint64_t n, const double* values,
                           const double* rows, const double* cols);
