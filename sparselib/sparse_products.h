// Sparse products (sparse times sparse, sparse times dense vectors and
// matrices), triangular solves, the complex placement and copy, and the
// level-1 and dense helpers that go with them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sparse_matrix.h"

// A dense matrix at the engine-facing entries: row-major; complex data holds
// the real block followed by the imaginary block.
struct sparseDenseOperand {
    uint64_t rows;
    uint64_t cols;
    uint32_t field; // 242 real, 241 complex
    double* data;
};
static_assert(sizeof(sparseDenseOperand) == 32);
static_assert(offsetof(sparseDenseOperand, field) == 16);
static_assert(offsetof(sparseDenseOperand, data) == 24);

// Each row's record and arrays are allocations of their own, so the loads of
// a row's entries wait for the load of its record. A pass over the rows in
// order calls this for row i: it asks for the record ROW_RECORD_AHEAD rows on
// and for the first entries of the row ROW_ARRAYS_AHEAD rows on (whose record
// was asked for earlier), so that both are on their way while row i is
// summed. Only loads are hinted: what the pass computes is unchanged.
// The helpers must be inlined early: a call of its own, judged free of side
// effects, is dropped by GCC together with its prefetches.
constexpr uint64_t ROW_RECORD_AHEAD = 16;
constexpr uint64_t ROW_ARRAYS_AHEAD = 8;
[[gnu::always_inline]] inline void sparse_prefetch_rows_real(const sparseRowTable* t, uint64_t i) {
    void** const lists = sparse_table_lists(t);
    if (i + ROW_RECORD_AHEAD < t->rows) __builtin_prefetch(lists[i + ROW_RECORD_AHEAD]);
    if (i + ROW_ARRAYS_AHEAD < t->rows) {
        const auto* r = static_cast<const sparseRowReal*>(lists[i + ROW_ARRAYS_AHEAD]);
        __builtin_prefetch(r->values);
        __builtin_prefetch(r->columns);
    }
}
[[gnu::always_inline]] inline void sparse_prefetch_rows_complex(const sparseRowTable* t,
                                                                uint64_t i) {
    void** const lists = sparse_table_lists(t);
    if (i + ROW_RECORD_AHEAD < t->rows) __builtin_prefetch(lists[i + ROW_RECORD_AHEAD]);
    if (i + ROW_ARRAYS_AHEAD < t->rows) {
        const auto* r = static_cast<const sparseRowComplex*>(lists[i + ROW_ARRAYS_AHEAD]);
        __builtin_prefetch(r->re);
        __builtin_prefetch(r->im);
        __builtin_prefetch(r->columns);
    }
}

// ---- Library layer ----

// C := A*B into a new C, left open (new when the product has no entry).
int sparse_multiply_real(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C);
int sparse_multiply_complex(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C);

// y := y + op(A)*x, and the forms with alpha and strides.
int sparse_times_vector_real(int op, sparseMatrix* A, const double* x, double* y);
int sparse_times_vector_alpha_real(int op, sparseMatrix* A, const double* x, int64_t incx,
                                   double* y, int64_t incy, double alpha);
// C := C + op(A)*B, B and C row-major with n columns.
int sparse_times_matrix_real(int op, uint64_t n, sparseMatrix* A, const double* B, double* C);
int sparse_times_matrix_alpha_real(int op, uint64_t n, sparseMatrix* A, const double* B, double* C,
                                   double alpha);
int sparse_times_vector_complex(int op, sparseMatrix* A, const double* x_re, const double* x_im,
                                int64_t incx, double* y_re, double* y_im, int64_t incy,
                                double alpha_re, double alpha_im);
int sparse_times_matrix_complex(int op, uint64_t n, sparseMatrix* A, const double* B_re,
                                const double* B_im, uint64_t ldb, double* C_re, double* C_im,
                                uint64_t ldc, double alpha_re, double alpha_im);

// x := op(A)^-1 * x / alpha for a triangular A, in place.
int sparse_solve_triangular_real(int op, sparseMatrix* A, double* x, int64_t incx, double alpha);
int sparse_solve_triangular_dense_real(int op, uint64_t rows, sparseMatrix* A, double* X,
                                       uint64_t cols, double alpha);
int sparse_solve_triangular_complex(int op, sparseMatrix* A, double* x_re, double* x_im,
                                    int64_t incx, double alpha_re, double alpha_im);
int sparse_solve_triangular_dense_complex(int op, uint64_t rows, sparseMatrix* A, double* X_re,
                                          double* X_im, uint64_t cols, double alpha_re,
                                          double alpha_im);

// Inserts alpha*op(A) into C at offset (r0, c0).
int sparse_add_op_into_complex(int op, const sparseMatrix* A, sparseMatrix* C, uint64_t r0,
                               uint64_t c0, double alpha_re, double alpha_im);
int sparse_copy_into_complex(sparseMatrix* B, const sparseMatrix* A);

// A general copy of any valid matrix, every stored position (mirrored and
// diagonal ones included) as an entry; its construction is ended.
int sparse_general_copy(const sparseMatrix* A, sparseMatrix** out);

// Level-1 helpers over a packed list (values v, indices idx) against x with
// stride inc; the complex forms conjugate v under 191.
double sparse_packed_dot_real(uint64_t nz, const double* v, const uint64_t* idx, const double* x,
                              int64_t inc);
void sparse_packed_axpy_real(uint64_t nz, double alpha, const double* v, const uint64_t* idx,
                             double* x, int64_t inc);
void sparse_packed_dot_complex(int conj, uint64_t nz, const double* v_re, const double* v_im,
                               const uint64_t* idx, const double* x_re, const double* x_im,
                               int64_t inc, double* out_re, double* out_im);
void sparse_packed_axpy_complex(uint64_t nz, double alpha_re, double alpha_im, const double* v_re,
                                const double* v_im, const uint64_t* idx, double* x_re, double* x_im,
                                int64_t inc);
// 1 when both rows x cols arrays are equal (no NaN), 0 otherwise, 12 when one is missing.
int sparse_dense_equal(uint64_t rows_a, uint64_t cols_a, const double* a, uint64_t rows_b,
                       uint64_t cols_b, const double* b);
// out := a - b element by element; 12 for a missing array, 7 for other shapes.
int sparse_dense_difference(uint64_t rows_a, uint64_t cols_a, const double* a, uint64_t rows_b,
                            uint64_t cols_b, const double* b, double* out);

// ---- Engine-facing entries ----

int sp_multiply_real(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C);
int sp_multiply_complex(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C);
int sp_times_vector_real(sparseMatrix* A, const double* x, double* y);
int sp_times_vector_complex(sparseMatrix* A, const double* x_re, const double* x_im, double* y_re,
                            double* y_im);
int sp_times_vector_op_real(int op, sparseMatrix* A, const double* x, double* y);
int sp_times_vector_op_complex(int op, sparseMatrix* A, const double* x_re, const double* x_im,
                               double* y_re, double* y_im, double alpha_re, double alpha_im);
int sp_times_matrix_real(sparseMatrix* A, const double* B, uint64_t n, double* C);
int sp_times_matrix_complex(sparseMatrix* A, const double* B_re, const double* B_im, uint64_t ldb,
                            uint64_t n, double* C_re, double* C_im);
int sp_times_dense_real(int op, sparseMatrix* A, const sparseDenseOperand* B,
                        sparseDenseOperand* C);
int sp_times_dense_alpha_real(int op, sparseMatrix* A, const sparseDenseOperand* B,
                              sparseDenseOperand* C, double alpha);
int sp_times_dense_complex(int op, sparseMatrix* A, const sparseDenseOperand* B,
                           sparseDenseOperand* C, double alpha_re, double alpha_im);
int sp_solve_triangular_real(int op, sparseMatrix* A, double* x, double alpha);
int sp_solve_triangular_dense_real(int op, sparseMatrix* A, sparseDenseOperand* X, double alpha);
// x: the real block followed by the imaginary block.
int sp_solve_triangular_complex(int op, sparseMatrix* A, double* x, double alpha_re,
                                double alpha_im);
int sp_solve_triangular_dense_complex(int op, sparseMatrix* A, sparseDenseOperand* X,
                                      double alpha_re, double alpha_im);
int sp_copy_into_complex(sparseMatrix* B, const sparseMatrix* A);
