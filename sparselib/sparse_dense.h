// Dense kernels of the sparse library on sparseDenseOperand records:
// element-wise arithmetic with broadcasting of scalars and vectors, dense
// products, and the extraction of a dense submatrix by index lists.
#pragma once

#include <cstdint>

#include "sparse_products.h"

using DenseElemFn = double (*)(double a, double b);

double elem_add(double a, double b);
double elem_sub(double a, double b);
double elem_mul(double a, double b);
// a / b, except 0 when both are exactly 0.
double elem_div_safe(double a, double b);

// R := op(A, B) element by element, a scalar or vector operand broadcast;
// 12 for missing data, 7 when the shapes do not combine or R has another shape.
int dense_elementwise(DenseElemFn op, const sparseDenseOperand* A, const sparseDenseOperand* B,
                      sparseDenseOperand* R);
int dense_add(const sparseDenseOperand* A, const sparseDenseOperand* B, sparseDenseOperand* R);
int dense_sub(const sparseDenseOperand* A, const sparseDenseOperand* B, sparseDenseOperand* R);
int dense_mul(const sparseDenseOperand* A, const sparseDenseOperand* B, sparseDenseOperand* R);
int dense_div(const sparseDenseOperand* A, const sparseDenseOperand* B, sparseDenseOperand* R);

// y += alpha * op(A) * x (op 111: A, any other code: A transposed).
int dense_gemv(int op, const sparseDenseOperand* A, const double* x, double* y, double alpha);
// R += alpha * op(A) * B.
int dense_gemm(int op, const sparseDenseOperand* A, const sparseDenseOperand* B,
               sparseDenseOperand* R, double alpha);

// The rows and columns of src named by the lists (null: all), sorted and
// without repeats, into dst; indices one-based unless base is 221.
int dense_submatrix_by_index(int base, const uint64_t* rows, uint64_t nrows, const uint64_t* cols,
                             uint64_t ncols, const void* unused, const sparseDenseOperand* src,
                             sparseDenseOperand* dst);
