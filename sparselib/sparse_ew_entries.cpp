// The element-wise dispatch entries under the engine-facing layer's names.
#include "sparse_ew_entries.h"

int sparse_ew_ss_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwRealFn op) {
    return sparse_ew_ss(A, B, T, op);
}
int sparse_ew_dense_sd_2(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,
                         double* out, EwRealFn op) {
    return sparse_ew_dense_sd(A, data, rows, cols, out, op);
}
int sparse_ew_dense_ds_2(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,
                         double* out, EwRealFn op) {
    return sparse_ew_dense_ds(data, rows, cols, B, out, op);
}
int sparse_ew_all_ss(sparseMatrix* A, sparseMatrix* B, double* out, EwRealFn op) {
    return sparse_all_ss(A, B, out, op);
}
int sparse_ew_all_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols, double* out,
                     EwRealFn op) {
    return sparse_all_sd(A, data, rows, cols, out, op);
}
int sparse_ew_all_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B, double* out,
                     EwRealFn op) {
    return sparse_all_ds(data, rows, cols, B, out, op);
}

int sparse_ew_ss_cplx_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn op) {
    return sparse_ew_ss_cplx(A, B, T, op);
}
int sparse_ew_dense_sd_cplx_2(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                              uint64_t cols, double* out_re, double* out_im, EwComplexFn op) {
    return sparse_ew_dense_sd_cplx(A, re, im, rows, cols, out_re, out_im, op);
}
int sparse_ew_dense_ds_cplx_2(const double* re, const double* im, uint64_t rows, uint64_t cols,
                              sparseMatrix* B, double* out_re, double* out_im, EwComplexFn op) {
    return sparse_ew_dense_ds_cplx(re, im, rows, cols, B, out_re, out_im, op);
}
int sparse_ew_cmp_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn op) {
    return sparse_ew_real_ss_cplx(A, B, T, op);
}
int sparse_ew_cmp_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                          uint64_t cols, sparseMatrix* T, EwComplexFn op) {
    return sparse_ew_real_sd_cplx(A, re, im, rows, cols, T, op);
}
int sparse_ew_cmp_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                          sparseMatrix* B, sparseMatrix* T, EwComplexFn op) {
    return sparse_ew_real_ds_cplx(re, im, rows, cols, B, T, op);
}
int sparse_ew_dense_cmp_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out, EwComplexFn op) {
    return sparse_ew_dense_real_ss_cplx(A, B, out, op);
}
int sparse_ew_dense_cmp_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                                uint64_t cols, double* out, EwComplexFn op) {
    return sparse_ew_dense_real_sd_cplx(A, re, im, rows, cols, out, op);
}
int sparse_ew_dense_cmp_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                                sparseMatrix* B, double* out, EwComplexFn op) {
    return sparse_ew_dense_real_ds_cplx(re, im, rows, cols, B, out, op);
}
int sparse_ew_all_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out, EwComplexFn op) {
    return sparse_all_ss_cplx(A, B, out, op);
}
int sparse_ew_all_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                          uint64_t cols, double* out, EwComplexFn op) {
    return sparse_all_sd_cplx(A, re, im, rows, cols, out, op);
}
int sparse_ew_all_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                          sparseMatrix* B, double* out, EwComplexFn op) {
    return sparse_all_ds_cplx(re, im, rows, cols, B, out, op);
}

int real_ew_dispatch(sparseMatrix* A, sparseMatrix* B, void* target, uint64_t rows, uint64_t cols,
                     EwRealFn op, int mode) {
    return sparse_ew_dispatch_ss(A, B, target, rows, cols, op, mode);
}
int real_sd_ew_dispatch(sparseMatrix* S, const double* data, uint64_t rows, uint64_t cols,
                        void* target, uint64_t trows, uint64_t tcols, EwRealFn op, int order,
                        int mode) {
    return sparse_ew_dispatch_sd(S, data, rows, cols, target, trows, tcols, op, order, mode);
}
int complex_ew_dispatch(sparseMatrix* A, sparseMatrix* B, void* target, double* target_im,
                        uint64_t rows, uint64_t cols, EwComplexFn op, int mode) {
    return sparse_ew_dispatch_ss_cplx(A, B, target, target_im, rows, cols, op, mode);
}
int complex_sd_ew_dispatch(sparseMatrix* S, const double* re, const double* im, uint64_t rows,
                           uint64_t cols, void* target, double* target_im, uint64_t trows,
                           uint64_t tcols, EwComplexFn op, int order, int mode) {
    return sparse_ew_dispatch_sd_cplx(S, re, im, rows, cols, target, target_im, trows, tcols, op,
                                      order, mode);
}
