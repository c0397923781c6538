// Direct factorisations and solves of sparse matrices: LU through SuperLU
// (real factors, real and complex solves) and the own Cholesky and LDL'
// factorisations, with the conversions between sparseMatrix and the
// compressed-column forms they take. The callers hold superlu_lock around the
// slu_ routines and cholesky_lock around sparse_ldl_factor and
// sparse_chol_factor. Statuses are sparseStatus values; A is valid and square.
#pragma once

#include <cstdint>

#include "csc_factor.h"
#include "sparse_matrix.h"

// One column of a matrix in compressed-column form, rows ascending and each
// position once: every structure is expanded to its full pattern (symmetric
// and hermitian mirrors, triangular diagonal blocks), entries of equal
// position are summed. im is null for a real matrix.
struct sparseColumns {
    uint64_t rows = 0;
    uint64_t cols = 0;
    uint64_t* colptr = nullptr; // cols + 1
    uint64_t* rowidx = nullptr;
    double* re = nullptr;
    double* im = nullptr;
};
int sparse_to_columns(const sparseMatrix* A, sparseColumns* out);
void sparse_columns_free(sparseColumns* c);

// A valid general real matrix from rows in any column order: row r holds the
// entries at rowptr[r] .. rowptr[r + 1] - 1, which are sorted and merged as
// the end of construction would. Null when memory runs out.
sparseMatrix* sparse_from_rows_real(uint64_t rows, uint64_t cols, const uint64_t* rowptr,
                                    const uint64_t* colidx, const double* values);

// L = Pr' L_s with explicit unit diagonal, U = U_s Pc' with sorted rows, so
// that L U = A. Status 0, 7 (a size of 2^31 or more), 25 (memory) or 41 (a
// zero pivot or an argument SuperLU rejected).
int slu_factor_real(const sparseMatrix* A, sparseMatrix** L, sparseMatrix** U, int mode);
// B: n x nrhs doubles by columns, overwritten with X on status 0 and left as
// it was otherwise.
int slu_solve_real(const sparseMatrix* A, double* B, uint64_t nrhs);
int slu_solve_complex(const sparseMatrix* A, double* Bre, double* Bim, uint64_t nrhs);

// The own factorisations: L unit lower triangular with D diagonal (one stored
// entry per row, zeros included), or the Cholesky factor F (lower triangle).
int sparse_to_csc_record(const sparseMatrix* A, cscMatrix** out);
int sparse_ldl_factor(const sparseMatrix* A, sparseMatrix** L, sparseMatrix** D);
int sparse_chol_factor(const sparseMatrix* A, sparseMatrix** F);

// One-based compressed rows of A for the direct solver, from its full pattern
// (sorted, merged, structures expanded). upper keeps only the entries whose
// column is not less than their row. complex gives interleaved pairs (a real
// matrix with imaginary parts 0). 0, 7 or 25.
struct sparseCsr {
    int64_t* ia = nullptr; // rows + 1
    int64_t* ja = nullptr;
    double* a = nullptr;
};
int csr_from_sparse(const sparseMatrix* A, bool upper, bool complex, sparseCsr* out);
void sparse_csr_free(sparseCsr* c);
