// Broadcasting of the element-wise functions and operators: the shape classes
// of two dense operands, the broadcast check with its loop steps, and the
// shape kernels of the arithmetic operators.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// The seven shape classes of two dense operands.
enum ElementwiseShape : int32_t {
    SHAPE_SCALAR_MATRIX = 0, // left one element, right any shape
    SHAPE_MATRIX_SCALAR = 1, // left vector or matrix, right one element
    SHAPE_MATRIX_VECTOR = 2, // left matrix, right a row as wide or a column as tall
    SHAPE_VECTOR_MATRIX = 3, // left a row or column that fits the right matrix
    SHAPE_SAME_SHAPE = 4,    // equal rows and columns
    SHAPE_COLUMN_ROW = 5,    // left r x 1, right 1 x c: result r x c
    SHAPE_ROW_COLUMN = 6,    // left 1 x c, right r x 1: result r x c
};

// Sorts two dense shapes into their class: 0, 520 for two vectors that fit
// neither as equal shapes nor as a row with a column, 36 for every other
// mismatch. row_flag is the right's row-ness for matrix_vector and the left's
// for vector_matrix, 0 otherwise.
int choose_elementwise_shape(int64_t left_rows, int64_t left_cols, int64_t right_rows,
                             int64_t right_cols, ElementwiseShape* shape, int* row_flag);

// The steps of one broadcast element loop over two operands: after each
// element a position advances by its column step, at the end of a loop row
// by its row adjustment.
struct BroadcastSteps {
    int64_t left_row_adjust;
    int64_t left_col_step;
    int64_t right_row_adjust;
    int64_t right_col_step;
    int64_t loop_rows; // in: max(r1, r2); out: loop rows
    int64_t loop_cols; // in: max(c1, c2); out: elements per loop row
};
static_assert(sizeof(BroadcastSteps) == 48);

// 0 when r1 x c1 and r2 x c2 broadcast (each dimension equal or one of them
// 1) with the six outputs filled; otherwise posts error 36 for the running
// thread (through ctx, which may be null) and returns 36, writing nothing.
// loop_rows and loop_cols hold the result's rows and columns on entry.
uint32_t conform_elementwise(WorkspaceInfo* ws, ExecContext* ctx, int64_t r1, int64_t c1,
                             int64_t r2, int64_t c2, int64_t* left_row_adjust,
                             int64_t* left_col_step, int64_t* right_row_adjust,
                             int64_t* right_col_step, int64_t* loop_rows, int64_t* loop_cols);

// The broadcast check of the three- and four-argument element functions:
// every argument's rows are 1 or the largest row count, its columns 1 or the
// largest column count. rows[k], cols[k]: argument k's shape in source
// order; loop_rows and loop_cols come in as the largest counts and leave as
// the loop's extents, with each argument's steps in row_adjust and col_step.
// Returns 0, or 1 after posting error 36 as a run-time error of the
// statement.
int conform_elementwise3(ExecContext* ctx, const int64_t rows[3], const int64_t cols[3],
                         int64_t row_adjust[3], int64_t col_step[3], int64_t* loop_rows,
                         int64_t* loop_cols);
int conform_elementwise4(ExecContext* ctx, const int64_t rows[4], const int64_t cols[4],
                         int64_t row_adjust[4], int64_t col_step[4], int64_t* loop_rows,
                         int64_t* loop_cols);

// ---- Shape kernels ----
//
// out receives the result's real parts and, when an imaginary offset is not
// 0, its imaginary parts E places further on, E being the result's element
// count (derived from the offsets, so that a call on one slice of an
// N-dimensional operand fills its share of the whole block). An imaginary
// offset is 0 for a real operand, else the operand's whole element count.
// out may be the block of an operand of the result's own shape.

using ElementwiseOneManyKernel = void (*)(double* out, const double* left, const double* right,
                                          int64_t n, int64_t left_imag, int64_t right_imag);
using ElementwiseMatVecKernel = void (*)(double* out, const double* left, const double* right,
                                         int64_t rows, int64_t cols, int row_flag,
                                         int64_t left_imag, int64_t right_imag);
using ElementwiseOuterKernel = void (*)(double* out, const double* left, const double* right,
                                        int64_t left_len, int64_t right_len, int64_t left_imag,
                                        int64_t right_imag);

// The arguments, per kernel of every family:
//   _scalar_matrix (out, one, many, n of the right, ...)
//   _matrix_scalar (out, many, one, n of the left, ...)
//   _matrix_vector (out, matrix, vector, matrix rows, matrix cols, right is a row, ...)
//   _vector_matrix (out, vector, matrix, matrix rows, matrix cols, left is a row, ...)
//   _same_shape    (out, left, right, n, ...)
//   _column_row    (out, column, row, column length r, row length c, ...): r x c
//   _row_column    (out, row, column, row length c, column length r, ...): r x c
#define ORVIK_ELEMENTWISE_KERNELS(name)                                                            \
    void name##_kernel_scalar_matrix(double* out, const double* one, const double* many,           \
                                     int64_t n, int64_t one_imag, int64_t many_imag);              \
    void name##_kernel_matrix_scalar(double* out, const double* many, const double* one,           \
                                     int64_t n, int64_t many_imag, int64_t one_imag);              \
    void name##_kernel_matrix_vector(double* out, const double* matrix, const double* vector,      \
                                     int64_t rows, int64_t cols, int right_is_row,                 \
                                     int64_t matrix_imag, int64_t vector_imag);                    \
    void name##_kernel_vector_matrix(double* out, const double* vector, const double* matrix,      \
                                     int64_t rows, int64_t cols, int left_is_row,                  \
                                     int64_t vector_imag, int64_t matrix_imag);                    \
    void name##_kernel_same_shape(double* out, const double* left, const double* right, int64_t n, \
                                  int64_t left_imag, int64_t right_imag);                          \
    void name##_kernel_column_row(double* out, const double* column, const double* row,            \
                                  int64_t column_len, int64_t row_len, int64_t left_imag,          \
                                  int64_t right_imag);                                             \
    void name##_kernel_row_column(double* out, const double* row, const double* column,            \
                                  int64_t row_len, int64_t column_len, int64_t left_imag,          \
                                  int64_t right_imag);

ORVIK_ELEMENTWISE_KERNELS(plus)
ORVIK_ELEMENTWISE_KERNELS(minus)
ORVIK_ELEMENTWISE_KERNELS(dotmult)
ORVIK_ELEMENTWISE_KERNELS(dotdiv)
