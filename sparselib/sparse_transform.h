// Joins, placements, scaled sums, in-place transposition of complex matrices,
// scaling, powers, row and column swaps and the ordering of row lists.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"

// C gets alpha*opA(A) + beta*opB(B); C stays open.
int sparse_add_real(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B, sparseMatrix* C,
                    double alpha, double beta);
int sparse_add_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                       sparseMatrix* C, double alpha_re, double alpha_im, double beta_re,
                       double beta_im);
// C := [A; B] of two general matrices with equal columns; C takes A's state.
int sparse_join_vertical_real(const sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C);
// C gets [A, B].
int sparse_join_horizontal_real(const sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C);
int sparse_join_vertical_op_real(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                                 sparseMatrix* C, double alpha, double beta);
int sparse_join_horizontal_op_real(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                                   sparseMatrix* C, double alpha, double beta);
int sparse_join_vertical_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                                 sparseMatrix* C, double alpha_re, double alpha_im, double beta_re,
                                 double beta_im);
int sparse_join_horizontal_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                                   sparseMatrix* C, double alpha_re, double alpha_im,
                                   double beta_re, double beta_im);
// Inserts A's entries at offset (r0, c0) of C.
int sparse_add_into_real(const sparseMatrix* A, sparseMatrix* C, uint64_t r0, uint64_t c0);

int sparse_scale_real(sparseMatrix* A, double alpha);
int sparse_scale_complex(sparseMatrix* A, double alpha_re, double alpha_im);
int sparse_scale_dense_complex(uint64_t n, double* x_re, double* x_im, double alpha_re,
                               double alpha_im);
int sparse_power_real(sparseMatrix* A, double p);
int sparse_swap_rows_real(sparseMatrix* A, uint64_t i, uint64_t j);
int sparse_swap_rows_complex(sparseMatrix* A, uint64_t i, uint64_t j);
int sparse_swap_cols_real(sparseMatrix* A, uint64_t i, uint64_t j);
int sparse_swap_cols_complex(sparseMatrix* A, uint64_t i, uint64_t j);
// A := op(A) for a complex matrix under construction.
int sparse_transpose_complex(int op, sparseMatrix* A);
int sparse_sort_open_rows_real(sparseMatrix* A);
int sparse_sort_open_rows_complex(sparseMatrix* A);
// Each row list sorted by column; repeated columns stay.
int sparse_order_rows_real(sparseMatrix* A);
int sparse_order_rows_complex(sparseMatrix* A);

int sp_add_real(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B, sparseMatrix* C,
                double alpha, double beta);
int sp_add_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B, sparseMatrix* C,
                   double alpha_re, double alpha_im, double beta_re, double beta_im);
int sp_join_vertical_real(const sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C);
int sp_join_horizontal_real(const sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C);
int sp_join_vertical_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                             sparseMatrix* C, double alpha_re, double alpha_im, double beta_re,
                             double beta_im);
int sp_join_horizontal_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                               sparseMatrix* C, double alpha_re, double alpha_im, double beta_re,
                               double beta_im);
int sp_scale_real(sparseMatrix* A, double alpha);
int sp_scale_complex(sparseMatrix* A, double alpha_re, double alpha_im);
// x: n real parts followed by n imaginary parts.
int sp_scale_dense_complex(uint64_t n, double* x, double alpha_re, double alpha_im);
int sp_power_real(sparseMatrix* A, double p);
int sp_swap_rows_real(sparseMatrix* A, uint64_t i, uint64_t j);
int sp_swap_rows_complex(sparseMatrix* A, uint64_t i, uint64_t j);
int sp_transpose_complex(int op, sparseMatrix* A);
// B receives A, then is transposed in place by op.
int sp_copy_op_complex(int op, const sparseMatrix* A, sparseMatrix* B);
// values: n real parts followed by n imaginary parts.
int sp_insert_col_complex(sparseMatrix* A, uint64_t j, uint64_t n, const double* values,
                          const uint64_t* rows, int base);
int sp_insert_row_complex(sparseMatrix* A, uint64_t i, uint64_t n, const double* values,
                          const uint64_t* cols, int base);
