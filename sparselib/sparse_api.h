// The engine-facing layer of the sparse library (sp_...). Most entries forward
// to the library layer unchanged; the f64 forms convert index vectors given as
// doubles (truncated toward zero; negative and NaN values become indices that
// fail the range check) and the complex forms split one value array into its
// real half followed by its imaginary half.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"
#include "sparse_sort.h"

int sp_destroy(sparseMatrix* A);
uint64_t sp_get_property(const sparseMatrix* A, int code);
int sp_set_property(sparseMatrix* A, int code);

sparseMatrix* sp_begin_real(uint64_t rows, uint64_t cols);
sparseMatrix* sp_begin_complex(uint64_t rows, uint64_t cols);
sparseMatrix* sp_begin_block_real(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l);
sparseMatrix* sp_begin_block_complex(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l);
sparseMatrix* sp_begin_varblock_real(uint64_t mb, uint64_t nb, const uint64_t* K,
                                     const uint64_t* L);
sparseMatrix* sp_begin_varblock_complex(uint64_t mb, uint64_t nb, const uint64_t* K,
                                        const uint64_t* L);
int sp_insert_entry_real(sparseMatrix* A, uint64_t i, uint64_t j, double v);
int sp_insert_entry_complex(sparseMatrix* A, uint64_t i, uint64_t j, double re, double im);
int sp_insert_entries_index_real(sparseMatrix* A, uint64_t n, const double* values,
                                 const uint64_t* rows, const uint64_t* cols, int base);
int sp_insert_entries_real(sparseMatrix* A, uint64_t n, const double* values, const double* rows,
                           const double* cols, int base);
int sp_insert_entries_index_presized_real(sparseMatrix* A, uint64_t n, const double* values,
                                          const uint64_t* rows, const uint64_t* cols, int base);
int sp_insert_entries_presized_real(sparseMatrix* A, uint64_t n, const double* values,
                                    const double* rows, const double* cols, int base);
// values: n real parts followed by n imaginary parts.
int sp_insert_entries_index_complex(sparseMatrix* A, uint64_t n, const double* values,
                                    const uint64_t* rows, const uint64_t* cols, int base);
int sp_insert_entries_complex(sparseMatrix* A, uint64_t n, const double* values, const double* rows,
                              const double* cols, int base);
int sp_insert_col_real(sparseMatrix* A, uint64_t j, uint64_t nz, const double* values,
                       const uint64_t* rows, int base);
int sp_insert_row_real(sparseMatrix* A, uint64_t i, uint64_t nz, const double* values,
                       const uint64_t* cols, int base);
// Ends construction with the routine of the matrix's own field.
int sp_end_construction(sparseMatrix* A);
int sp_end_real(sparseMatrix* A);
int sp_end_complex(sparseMatrix* A);

// out: nr x nc row-major doubles; the complex forms write nr*nc real parts
// followed by nr*nc imaginary parts.
int sp_dense_submat_real(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                         const double* cols, uint64_t ncols, double* out);
int sp_dense_submat_index_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                               const uint64_t* cols, uint64_t ncols, double* out);
int sp_dense_submat_complex(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                            const double* cols, uint64_t ncols, double* out);
int sp_dense_submat_index_complex(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                                  const uint64_t* cols, uint64_t ncols, double* out);
int sp_submat_real(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                   const double* cols, uint64_t ncols, sparseMatrix* B);
int sp_submat_index_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                         const uint64_t* cols, uint64_t ncols, sparseMatrix* B);
// *out := a new real matrix of out_rows x out_cols holding the selection,
// as sp_begin_real and sp_submat_real make it; on a failure *out is the
// matrix made (null when none could be), for the caller to destroy.
int sp_submat_new_real(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                       const double* cols, uint64_t ncols, uint64_t out_rows, uint64_t out_cols,
                       sparseMatrix** out);
int sp_submat_complex(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                      const double* cols, uint64_t ncols, sparseMatrix* B);
int sp_submat_index_complex(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                            const uint64_t* cols, uint64_t ncols, sparseMatrix* B);
// Fill arrays of property 253 entries; indices come out as doubles (exact up
// to 2^53). 25 when the index temporaries cannot be had.
int sp_get_nonzeros_real(const sparseMatrix* A, int base, double* values, double* rows,
                         double* cols);
int sp_get_nonzeros_index_real(const sparseMatrix* A, int base, double* values, uint64_t* rows,
                               uint64_t* cols);
// values: n real parts followed by n imaginary parts.
int sp_get_nonzeros_complex(const sparseMatrix* A, int base, uint64_t n, double* values,
                            double* rows, double* cols);
int sp_get_nonzeros_index_complex(const sparseMatrix* A, int base, uint64_t n, double* values,
                                  uint64_t* rows, uint64_t* cols);
int sp_copy_into_real(sparseMatrix* B, const sparseMatrix* A);
int sp_copy_op_real(int op, const sparseMatrix* A, sparseMatrix* B);
int sp_transpose_real(int op, sparseMatrix* A);
// Y (n x m, m = cols of A) := rows of X times A: Y[k][j] is the dot product of
// X[k][0 .. n-1] with rows 0 .. n-1 of column j of A. The third argument is
// not read.
int sp_dense_times_sparse_real(const double* X, uint64_t n, uint64_t unused, sparseMatrix* A,
                               double* Y);
int sp_dense_times_sparse_complex(const double* Xre, const double* Xim, uint64_t n, uint64_t unused,
                                  sparseMatrix* A, double* Yre, double* Yim);
