// Element-wise products of two sparse matrices and the minima and maxima of
// every row or column (complex values compared by modulus).
#pragma once

#include "sparse_matrix.h"

// C := A .* B: B is placed into C (new or open), then multiplied by A in place.
int sparse_elementwise_product_real(sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C);
int sparse_elementwise_product_complex(sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C);

// out: one value per column (col forms) or per row (row forms); a line that
// its stored entries do not fill holds an implicit zero.
int sparse_col_min_real(sparseMatrix* A, double* out);
int sparse_col_max_real(sparseMatrix* A, double* out);
int sparse_row_min_real(sparseMatrix* A, double* out);
int sparse_row_max_real(sparseMatrix* A, double* out);
int sparse_col_min_complex(sparseMatrix* A, double* out_re, double* out_im);
int sparse_col_max_complex(sparseMatrix* A, double* out_re, double* out_im);
int sparse_row_min_complex(sparseMatrix* A, double* out_re, double* out_im);
int sparse_row_max_complex(sparseMatrix* A, double* out_re, double* out_im);

int sp_elementwise_product_real(sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C);
int sp_elementwise_product_complex(sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C);
int sp_col_min_real(sparseMatrix* A, double* out);
int sp_col_max_real(sparseMatrix* A, double* out);
int sp_row_min_real(sparseMatrix* A, double* out);
int sp_row_max_real(sparseMatrix* A, double* out);
int sp_col_min_complex(sparseMatrix* A, double* out_re, double* out_im);
int sp_col_max_complex(sparseMatrix* A, double* out_re, double* out_im);
int sp_row_min_complex(sparseMatrix* A, double* out_re, double* out_im);
int sp_row_max_complex(sparseMatrix* A, double* out_re, double* out_im);
