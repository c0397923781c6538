// Dense linear algebra of the engine: the engine's own multiply kernels with
// their size-based choice, the "*" operator, the matrix-vector services, the
// complex layout conversions for the BLAS, and the transposes.
//
// Matrices are row-major; a complex matrix holds all real parts, then all
// imaginary parts.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// ---- Multiply kernels: R (m x n) = A (m x k) * B (k x n) ----
//
// Every element is summed from +0.0 one product at a time in ascending order
// (the blocked kernel per depth block, the partial sums added into R in block
// order), so results are reproducible to the bit. No kernel allocates its
// result or fails: a scratch buffer that cannot be had means the triple loop.
// R never overlaps A or B.

// Method codes of matmul_dispatch; every other value is the gather kernel.
enum MatmulMethod : uint32_t {
    MATMUL_AUTO = 0,
    MATMUL_NAIVE = 1,
    MATMUL_GATHER_COLUMNS = 2,
    MATMUL_GATHER_TILES = 3,
    MATMUL_BLOCKED = 4,
};

// Index of each tuning value in WorkspaceInfo::matmul_tuning.
constexpr int MATMUL_TILE_WIDTH = 0;   // columns of B per pass of the tiled kernel
constexpr int MATMUL_COLUMN_BLOCK = 1; // columns of B per block of the blocked kernel
constexpr int MATMUL_DEPTH_BLOCK = 2;  // rows of B per block of the blocked kernel

// Gather buffers up to this many doubles live on the kernel's stack.
constexpr uint64_t MATMUL_STACK_DOUBLES = 4080;

void matmul_dispatch(WorkspaceInfo* ws, const double* a, const double* b, double* r, uint64_t m,
                     uint64_t k, uint64_t n, uint32_t method);
void matmul_auto(WorkspaceInfo* ws, const double* a, const double* b, double* r, uint64_t m,
                 uint64_t k, uint64_t n);
void matmul_naive(const double* a, const double* b, double* r, uint64_t m, uint64_t k, uint64_t n);
void matmul_gather_columns(const double* a, const double* b, double* r, uint64_t m, uint64_t k,
                           uint64_t n);
void matmul_gather_tiles(const double* a, const double* b, double* r, uint64_t m, uint64_t k,
                         uint64_t n, uint64_t tile_width);
void matmul_blocked(const double* a, const double* b, double* r, uint64_t m, uint64_t k, uint64_t n,
                    uint64_t column_block, uint64_t depth_block);
void matmul_kernel_gather(const double* a, const double* b, double* r, uint64_t m, uint64_t k,
                          uint64_t n);
// matmul_naive over the data of three slots: m = rows of A, k = cols of A,
// n = cols of B; R must hold m * n doubles. ws is not used.
void matmul_naive_values(WorkspaceInfo* ws, const ValueDescriptor* a, const ValueDescriptor* b,
                         ValueDescriptor* r);
// The kernel that matmul_auto picks for these sizes (its method code).
uint32_t matmul_auto_choice(uint64_t m, uint64_t k, uint64_t n);
// 1 when matmul_kernel_gather gathers for these sizes, 0 when it loops.
int matmul_kernel_gather_gathers(uint64_t m, uint64_t k, uint64_t n);

// ---- Matrix-vector services ----

// y (m) = A (m x n) x (n); y need not be initialised.
void dgemv_small(const double* a, int64_t m, int64_t n, const double* x, double* y);
// y (n) += A' x for the real MAT in a_slot (m x n) and the m doubles of
// x_slot's data; callers pass y zero-filled.
void matrix_vector_product(const ValueDescriptor* a_slot, const ValueDescriptor* x_slot, double* y);

// ---- Complex layout for the BLAS ----

// Split blocks (rows x cols row-major real parts, imaginary parts or null for
// zeros) to interleaved pairs: mode 'T' column-major (element (i, j) to pair
// j * rows + i), mode 'H' the same with every imaginary part's sign bit
// flipped (a real source still gives +0.0), any other mode ('N') in the same
// row-major order. Nothing is written when rows or cols is below 1.
void complex_split_to_interleaved(char mode, const double* real, const double* imag, double* out,
                                  int64_t rows, int64_t cols);
// Interleaved pairs, read as a row-major rows x cols matrix, back to split
// blocks at out (real) and out + rows * cols (imaginary): mode 'T' the
// cols x rows transpose (pair i * cols + j to element j * rows + i), mode 'H'
// the same conjugated, any other mode ('N') keeps the order. Source and
// destination must not overlap.
void complex_interleaved_to_split(char mode, double* out, const double* src, int64_t rows,
                                  int64_t cols);

// ---- Transposition helpers ----

// target (cols x rows) = source (rows x cols)'; a vector is copied as it is.
void transpose_real(const double* source, int64_t rows, int64_t cols, double* target);
// The same for the 16-byte entries of a string array; a vector's entries are
// moved (the two may then overlap).
void transpose_entries(const StringArrayEntry* source, int64_t rows, int64_t cols,
                       StringArrayEntry* target);
// Flips the sign of every element that is not +0 or -0 (NaNs included).
void negate_nonzero(double* data, uint64_t n);

// ---- The "*" operator ----

// MULT: the stack handler of the two operands at top - 1 (left) and top.
// The floor of the frame is the count field of stack slot 0. Returns top - 1,
// or the negative result of raise_error.
int op_mult(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            int top);
// Result descriptors of rows(A) x cols(B). alloc_product_result: uninitialised,
// complex when either operand is; 0, or non-zero after posting 37 (more than
// 2^53 words) or 30 through ctx. alloc_zero_product_result: real and
// zero-filled; 0 or 30 (not posted).
int alloc_product_result(ExecContext* ctx, const ValueDescriptor* a, const ValueDescriptor* b,
                         ValueDescriptor* result);
int alloc_zero_product_result(const ValueDescriptor* a, const ValueDescriptor* b,
                              ValueDescriptor* result);

// ---- Intrinsics of the standard handler shape ----
//
// frame_base points at the index of the current frame's base slot (the first
// field of the executer's frame record): operands lie strictly above it.

// MULMETHOD: mulmethod(A, B, method), the product by a chosen kernel.
int intrinsic_mulmethod(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const uint32_t* frame_base, int top);
// TRANSPOSE ("'", conjugating) and DTRANSPOSE (".'"), in place on the top slot.
int intrinsic_transpose(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const uint32_t* frame_base, int top);
int intrinsic_dtranspose(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const uint32_t* frame_base, int top);
// Replaces the sparse matrix of a non-empty SPARSEMAT slot by its transpose
// (conjugated when complex and conjugate is set, as for "'"; ".'" clears it);
// 0, or an engine error number with the slot as it was.
int sparse_transpose(ValueDescriptor* slot, bool conjugate = true);

// ---- The "/" operator and its solve kernels ----

// DIV: b / A for b at top - 1 and A at top; the solution replaces b. Returns
// top - 1, or the negative result of raise_error. Singular systems (48) and
// normal equations that are not positive definite (121) leave the missing
// value 41 or 40 in b's slot when trapping is on.
int op_div(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top);
// The forms with an N-dimensional operand (b or A an ARRAY) and with a sparse
// A under a dense b; 0 or an engine error number, the result in b's slot.
int arraydivide(ExecContext* ctx, ValueDescriptor* left, ValueDescriptor* right);
int div_dense_sparse(ExecContext* ctx, ValueDescriptor* left, ValueDescriptor* right);

// Crout LU of the column-major n x n a (element (r, c) at c * n + r) with
// rows kept in place and perm (n entries) naming the row that plays row i:
// A(perm, :) = L U, L with its diagonal, U with a unit diagonal. Writes the
// determinant and clears *det_flag. 0; 1 at the first pivot below tol (its
// magnitude then the determinant); -1 for n = 1 and a NaN element.
int crout_lu(double* a, uint64_t* perm, int64_t n, int pivoting, double* det, uint32_t* det_flag,
             double tol);
// Picks the first largest |a(perm[i], j)| of rows j .. n-1 into place j.
void crout_pivot_search(int64_t n, int64_t j, uint64_t* perm, const double* column, int* parity);
// Sum over t < k of a[perm[t]] * b[t * stride], from t = 0 up.
double crout_dot(int64_t k, int64_t stride, const uint64_t* perm, const double* a,
                 const double* b);
// Sum over i < n of x[i * incx] * y[i * incy], from i = 0 up.
double dot_strided(int64_t n, int64_t incx, int64_t incy, const double* x, const double* y);
// x = A^-1 rhs with the factor of crout_lu, for m right-hand sides of n
// values each, stored one after another.
void crout_solve(const double* factor, const double* rhs, double* x, const uint64_t* perm,
                 int64_t n, int64_t m);
void crout_solve_one(const double* factor, const double* rhs, double* x, const uint64_t* perm,
                     int64_t n);
// true when a diagonal element of the Crout factor is exactly zero.
bool crout_has_zero_pivot(const double* factor, const uint64_t* perm, int64_t n);
// Transposes the n x n a in place.
void transpose_square_inplace(double* a, int64_t n);

// The scratch result of a square solve: a MAT of left's shape (complex when
// either operand is), fresh data. 0, or the negative result of raise_error
// after 37 (more than 2^53 words) or 30, raised with left_index + 1.
int div_alloc_result(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const ValueDescriptor* left, const ValueDescriptor* right,
                     ValueDescriptor* scratch, int left_index);
// b (n x m) / A (n x n), both real, with the scratch of div_alloc_result: the
// solution replaces b and A's data are freed. 0, 30 or 48. The caller frees
// scratch->data when it is still set.
int div_solve_multi_real(ExecContext* ctx, ValueDescriptor* b, ValueDescriptor* a,
                         ValueDescriptor* scratch);
// The complex system A X = B of split blocks (a null imaginary block is
// zero): 0 with a new split n x m result in *result, > 0 singular, -1 out of
// memory.
int div_zgesv(const double* ar, const double* br, const double* ai, const double* bi, int64_t n,
              int64_t m, double** result);
// Solves the Hermitian positive definite a X = b (interleaved, column-major)
// in place; 0, or -1 when the factorisation fails.
int div_zposv(double* a, int64_t n, double* b, int64_t m);

// Own blocked LU of W = A' (A row-major n x n, W(i, j) = a[j * n + i]) with
// partial pivoting (pivots 0-based): -1 when complete, else the column of the
// first zero pivot.
int64_t lu_factor_blocked(double* a, int64_t n, int64_t* pivots, int64_t nb);
// Solves the row-major A x = b in place through lu_factor_blocked: 0, or 1 at
// a zero pivot with b unchanged.
int64_t lu_solve_blocked(double* a, double* b, int64_t n, int64_t* pivots, int64_t nb);
// LAPACK dgesv for one right-hand side; a column-major. Returns INFO.
int64_t dgesv_one_rhs(double* a, double* b, int64_t n, int64_t* pivots);

// Own Cholesky of the row-major n x n a (diagonal and strictly lower triangle
// read, L left there): 0, or 1 when a pivot falls below ctx->chol_tol. Stores
// the determinant in ctx->last_determinant on success.
int chol_factor_own(ExecContext* ctx, double* a, int64_t n);
// b (n x k, row-major) := A^-1 b with the factor of chol_factor_own; work
// holds n doubles, needed when n >= 2 and k >= 2.
void chol_solve_own(const double* factor, int64_t n, double* b, int64_t k, double* work);
// y := alpha x + y, as the reference daxpy.
void blas_daxpy(int64_t n, const double* x, int64_t incx, double* y, int64_t incy, double alpha);

// out (a x b) = A'B for the real row-major r x a A and r x b B, each element
// from +0 with its products in ascending row order: by dot products down the
// columns, or by one rank-one update per row (the same bits).
void matmul_at_b_dot(const double* A, const double* B, double* out, int64_t r, int64_t a,
                     int64_t b);
void matmul_at_b_rank1(const double* A, const double* B, double* out, int64_t r, int64_t a,
                       int64_t b);
// R (m x n) = A B by row updates: R(i, j) += B(p, j) A(i, p) for p ascending.
void matmul_row_updates(const double* A, const double* B, double* R, int64_t m, int64_t k,
                        int64_t n);
// y (m) = A x for the row-major m x n A through the BLAS; 0.
int matvec_rowmajor(const double* A, int64_t m, int64_t n, const double* x, double* y);
// out (c x c) = X'X for the real r x c matrix in x.
void moment_real(const ValueDescriptor* x, double* out);
// out (a x b) = A'B for the real r x a and r x b matrices.
void crossprod_real(const ValueDescriptor* a, const ValueDescriptor* b, double* out);
// P (a x b) = A^H B for interleaved column-major A (r x a) and B (r x b).
void crossprod_complex_conj(const double* A, int64_t a, int64_t r, const double* B, int64_t b,
                            double* P);
// P = A^T B without conjugation, the same arguments.
void crossprod_complex_trans(const double* A, int64_t a, int64_t r, const double* B, int64_t b,
                             double* P);
// P (a x b) = A'B of row-major A (r x a, count elements) and B (r x b) by
// the gather kernel on a transposed copy of A; 1 when the copy cannot be
// allocated (P untouched), else 0.
int crossprod_real_kernel(const double* A, const double* B, uint64_t count, int64_t r, int64_t a,
                          int64_t b, double* P);
// Column-order products P = alpha op(A) op(B), m = p2, k = p3, n = p4
// (interleaved pairs for the z forms, op 'C' the conjugate transpose):
// dgemm_tn A'B, dgemm_nn AB, dgemm_nt_scaled alpha AB', zgemm_nn AB,
// zgemm_cn A^H B, zgemm_nc_scaled alpha A B^H. dgemm_nt_transposed writes
// AB' transposed (p4 x p2); 1 when its temporary cannot be allocated.
void dgemm_tn(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4, double* P);
void dgemm_nn(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4, double* P);
void dgemm_nt_scaled(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4,
                     double* P, double alpha);
int dgemm_nt_transposed(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4,
                        double* P);
void zgemm_nn(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4, double* P);
void zgemm_cn(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4, double* P);
void zgemm_nc_scaled(const double* A, const double* B, int64_t p2, int64_t p3, int64_t p4,
                     double* P, double alpha_re, double alpha_im);
