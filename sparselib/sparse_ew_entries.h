// The element-wise dispatch entries under the names the engine-facing layer
// uses: second entry points, the whole-matrix tests, the comparisons of
// complex operands (real results), and the four shape dispatchers by their
// kind names. Each forwards to the family routine of sparse_ew.h.
#pragma once

#include <cstdint>

#include "sparse_ew.h"

int sparse_ew_ss_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwRealFn op);
int sparse_ew_dense_sd_2(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,
                         double* out, EwRealFn op);
int sparse_ew_dense_ds_2(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,
                         double* out, EwRealFn op);
int sparse_ew_all_ss(sparseMatrix* A, sparseMatrix* B, double* out, EwRealFn op);
int sparse_ew_all_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols, double* out,
                     EwRealFn op);
int sparse_ew_all_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B, double* out,
                     EwRealFn op);

int sparse_ew_ss_cplx_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn op);
int sparse_ew_dense_sd_cplx_2(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                              uint64_t cols, double* out_re, double* out_im, EwComplexFn op);
int sparse_ew_dense_ds_cplx_2(const double* re, const double* im, uint64_t rows, uint64_t cols,
                              sparseMatrix* B, double* out_re, double* out_im, EwComplexFn op);
int sparse_ew_cmp_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn op);
int sparse_ew_cmp_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                          uint64_t cols, sparseMatrix* T, EwComplexFn op);
int sparse_ew_cmp_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                          sparseMatrix* B, sparseMatrix* T, EwComplexFn op);
int sparse_ew_dense_cmp_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out, EwComplexFn op);
int sparse_ew_dense_cmp_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                                uint64_t cols, double* out, EwComplexFn op);
int sparse_ew_dense_cmp_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                                sparseMatrix* B, double* out, EwComplexFn op);
int sparse_ew_all_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out, EwComplexFn op);
int sparse_ew_all_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                          uint64_t cols, double* out, EwComplexFn op);
int sparse_ew_all_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                          sparseMatrix* B, double* out, EwComplexFn op);

// The shape dispatchers; order 1 makes the dense operand the left one.
int real_ew_dispatch(sparseMatrix* A, sparseMatrix* B, void* target, uint64_t rows, uint64_t cols,
                     EwRealFn op, int mode);
int real_sd_ew_dispatch(sparseMatrix* S, const double* data, uint64_t rows, uint64_t cols,
                        void* target, uint64_t trows, uint64_t tcols, EwRealFn op, int order,
                        int mode);
int complex_ew_dispatch(sparseMatrix* A, sparseMatrix* B, void* target, double* target_im,
                        uint64_t rows, uint64_t cols, EwComplexFn op, int mode);
int complex_sd_ew_dispatch(sparseMatrix* S, const double* re, const double* im, uint64_t rows,
                           uint64_t cols, void* target, double* target_im, uint64_t trows,
                           uint64_t tcols, EwComplexFn op, int order, int mode);
