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
// j * rows + i), mode 'N' in the same row-major order.
void complex_split_to_interleaved(char mode, const double* real, const double* imag, double* out,
                                  int64_t rows, int64_t cols);
// Interleaved pairs back to split blocks at out (real) and out + p * q
// (imaginary): mode 'T' takes src as q x p column-major (pair a + b * q to
// element a * p + b), mode 'N' keeps the order.
void complex_interleaved_to_split(char mode, double* out, const double* src, int64_t p, int64_t q);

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
// (conjugated when complex); 0, or an engine error number with the slot as it was.
int sparse_transpose(ValueDescriptor* slot);
