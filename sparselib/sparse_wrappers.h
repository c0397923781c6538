// The element-wise wrappers: fixed-name entry points, each binding one
// operation function to one dispatch entry, generated from the lists below
// (operation x result kind x operand kinds x field). The operators reach the
// sparse library's element-wise layer only through them.
//
// Names: sp_ew_ (sparse result T), sp_ew_dense_ (dense result), sp_all_
// (whole-matrix test into one double, set to 1.0 first); then the operation
// (apply: the caller's operation as the last argument); then the kinds ss,
// sd or ds (left operand first); _cplx for complex operands; _2 for a second
// entry point; _desc for dense operands and results given as
// sparseDenseOperand values.
#pragma once

#include <cstdint>

#include "sparse_ew.h"
#include "sparse_matrix.h"
#include "sparse_ops.h"
#include "sparse_products.h"

// The four operations with second entry points, and all six arithmetic ones.
#define SPARSE_EW_BASIC(X) X(add) X(sub) X(mul) X(div)
// Adds min and max to the four basic operations. They are kept out of SPARSE_EW_BASIC because the
// _2 declarations are expanded over that list, so sp_ew_min_ss and sp_ew_max_ss have no _2
// counterpart. X must name a one-parameter macro that pastes its argument:
// SPARSE_EW_ARITH(SPARSE_DECLARE_REAL_NEW) gives sp_ew_add_sd_new through sp_ew_max_ds_new, 12
// declarations.
#define SPARSE_EW_ARITH(X) SPARSE_EW_BASIC(X) X(min) X(max)
// Comparisons form their own list because their signatures differ. A dense complex comparison
// writes a single out where dense complex arithmetic writes out_re and out_im, and the sp_all_
// tests are declared from this list alone. An operation placed in both lists would get two
// different declarations of names such as sp_ew_dense_eq_ss_cplx.
#define SPARSE_EW_CMP(X) X(eq) X(ne) X(gt) X(ge) X(lt) X(le)
// Joins both lists, 12 operations in all. The preprocessor rescans the result and expands the
// inner lists in turn. A list macro is not expanded again inside its own expansion, so a declaring
// macro passed as X must not use one of these lists itself.
#define SPARSE_EW_ALL_OPS(X) SPARSE_EW_ARITH(X) SPARSE_EW_CMP(X)

// ---- Real operands: every operation ----
#define SPARSE_DECLARE_REAL(op)                                                                    \
    int sp_ew_##op##_ss(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T);                        \
    int sp_ew_##op##_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,         \
                        sparseMatrix* T);                                                          \
    int sp_ew_##op##_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,         \
                        sparseMatrix* T);                                                          \
    int sp_ew_dense_##op##_ss(sparseMatrix* A, sparseMatrix* B, double* out);                      \
    int sp_ew_dense_##op##_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,   \
                              double* out);                                                        \
    int sp_ew_dense_##op##_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,   \
                              double* out);                                                        \
    int sp_ew_##op##_sd_desc(sparseMatrix* A, sparseMatrix* T, sparseDenseOperand M);              \
    int sp_ew_##op##_ds_desc(sparseMatrix* B, sparseMatrix* T, sparseDenseOperand M);
// Each of the 12 operations gets 8 declarations, 96 in total, which bring their own semicolons.
// The descriptor forms take the sparse operand first for both orders, so sp_ew_div_sd_desc and
// sp_ew_div_ds_desc have the same parameter types and the name alone tells which operand is on the
// left. With a sparse element 2 and a dense element 8, sd means 2 / 8 = 0.25 and ds means 8 / 2 =
// 4.
SPARSE_EW_ALL_OPS(SPARSE_DECLARE_REAL)

// Descriptor forms of the dense results.
#define SPARSE_DECLARE_REAL_ARITH(op)                                                              \
    int sp_ew_dense_##op##_ss_desc(sparseMatrix* A, sparseMatrix* B, sparseDenseOperand R);        \
    int sp_ew_dense_##op##_sd_desc(sparseMatrix* A, void* unused, sparseDenseOperand M,            \
                                   sparseDenseOperand R);                                          \
    int sp_ew_dense_##op##_ds_desc(sparseMatrix* B, void* unused, sparseDenseOperand M,            \
                                   sparseDenseOperand R);
SPARSE_EW_ARITH(SPARSE_DECLARE_REAL_ARITH)

// Second entry points: of the sparse ss forms and of the dense sd and ds
// forms, with the descriptor forms of the dense ones.
#define SPARSE_DECLARE_REAL_SECOND(op)                                                             \
    int sp_ew_##op##_ss_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T);                      \
    int sp_ew_dense_##op##_sd_2(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols, \
                                double* out);                                                      \
    int sp_ew_dense_##op##_ds_2(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B, \
                                double* out);                                                      \
    int sp_ew_dense_##op##_sd_2_desc(sparseMatrix* A, void* unused, sparseDenseOperand M,          \
                                     sparseDenseOperand R);                                        \
    int sp_ew_dense_##op##_ds_2_desc(sparseMatrix* B, void* unused, sparseDenseOperand M,          \
                                     sparseDenseOperand R);
SPARSE_EW_BASIC(SPARSE_DECLARE_REAL_SECOND)

// A sparse matrix with a dense scalar into a new matrix made with its rows
// flat (sparse_ew_scalar_new): *T null when that form does not apply, and
// the sd or ds entry into a begun target is called instead.
#define SPARSE_DECLARE_REAL_NEW(op)                                                                \
    int sp_ew_##op##_sd_new(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,     \
                            sparseMatrix** T);                                                     \
    int sp_ew_##op##_ds_new(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,     \
                            sparseMatrix** T);
SPARSE_EW_ARITH(SPARSE_DECLARE_REAL_NEW)

// Comparisons: whole-matrix tests and the descriptor forms of the comparisons.
#define SPARSE_DECLARE_REAL_CMP(op)                                                                \
    int sp_all_##op##_ss(sparseMatrix* A, sparseMatrix* B, double* out);                           \
    int sp_all_##op##_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,        \
                         double* out);                                                             \
    int sp_all_##op##_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,        \
                         double* out);                                                             \
    int sp_ew_dense_##op##_sd_desc(sparseMatrix* A, double* out, sparseDenseOperand M);            \
    int sp_ew_dense_##op##_ds_desc(sparseMatrix* B, double* out, sparseDenseOperand M);            \
    int sp_all_##op##_sd_desc(sparseMatrix* A, double* out, sparseDenseOperand M);                 \
    int sp_all_##op##_ds_desc(sparseMatrix* B, double* out, sparseDenseOperand M);
SPARSE_EW_CMP(SPARSE_DECLARE_REAL_CMP)

// ---- Complex sparse with complex sparse ----
#define SPARSE_DECLARE_COMPLEX_ARITH(op)                                                           \
    int sp_ew_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T);                   \
    int sp_ew_dense_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out_re,               \
                                   double* out_im);
SPARSE_EW_ARITH(SPARSE_DECLARE_COMPLEX_ARITH)
#define SPARSE_DECLARE_COMPLEX_CMP(op)                                                             \
    int sp_ew_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T);                   \
    int sp_ew_dense_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out);                 \
    int sp_all_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out);
SPARSE_EW_CMP(SPARSE_DECLARE_COMPLEX_CMP)
// ---- Complex sparse with complex dense (re, im of rows x cols) ----
#define SPARSE_DECLARE_COMPLEX_SD_ARITH(op)                                                        \
    int sp_ew_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,   \
                             uint64_t cols, sparseMatrix* T);                                      \
    int sp_ew_##op##_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,     \
                             sparseMatrix* B, sparseMatrix* T);                                    \
    int sp_ew_dense_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im,            \
                                   uint64_t rows, uint64_t cols, double* out_re, double* out_im);  \
    int sp_ew_dense_##op##_ds_cplx(const double* re, const double* im, uint64_t rows,              \
                                   uint64_t cols, sparseMatrix* B, double* out_re,                 \
                                   double* out_im);                                                \
    int sp_ew_##op##_sd_cplx_desc(sparseMatrix* A, sparseMatrix* T, sparseDenseOperand M);         \
    int sp_ew_##op##_ds_cplx_desc(sparseMatrix* B, sparseMatrix* T, sparseDenseOperand M);         \
    int sp_ew_dense_##op##_ss_cplx_desc(sparseMatrix* A, sparseMatrix* B, sparseDenseOperand R);   \
    int sp_ew_dense_##op##_sd_cplx_desc(sparseMatrix* A, void* unused, sparseDenseOperand M,       \
                                        sparseDenseOperand R);                                     \
    int sp_ew_dense_##op##_ds_cplx_desc(sparseMatrix* B, void* unused, sparseDenseOperand M,       \
                                        sparseDenseOperand R);
SPARSE_EW_ARITH(SPARSE_DECLARE_COMPLEX_SD_ARITH)
#define SPARSE_DECLARE_COMPLEX_SD_CMP(op)                                                          \
    int sp_ew_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,   \
                             uint64_t cols, sparseMatrix* T);                                      \
    int sp_ew_##op##_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,     \
                             sparseMatrix* B, sparseMatrix* T);                                    \
    int sp_ew_dense_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im,            \
                                   uint64_t rows, uint64_t cols, double* out);                     \
    int sp_ew_dense_##op##_ds_cplx(const double* re, const double* im, uint64_t rows,              \
                                   uint64_t cols, sparseMatrix* B, double* out);                   \
    int sp_all_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,  \
                              uint64_t cols, double* out);                                         \
    int sp_all_##op##_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,    \
                              sparseMatrix* B, double* out);                                       \
    int sp_ew_##op##_sd_cplx_desc(sparseMatrix* A, sparseMatrix* T, sparseDenseOperand M);         \
    int sp_ew_##op##_ds_cplx_desc(sparseMatrix* B, sparseMatrix* T, sparseDenseOperand M);         \
    int sp_ew_dense_##op##_sd_cplx_desc(sparseMatrix* A, double* out, sparseDenseOperand M);       \
    int sp_ew_dense_##op##_ds_cplx_desc(sparseMatrix* B, double* out, sparseDenseOperand M);       \
    int sp_all_##op##_sd_cplx_desc(sparseMatrix* A, double* out, sparseDenseOperand M);            \
    int sp_all_##op##_ds_cplx_desc(sparseMatrix* B, double* out, sparseDenseOperand M);
SPARSE_EW_CMP(SPARSE_DECLARE_COMPLEX_SD_CMP)

#define SPARSE_DECLARE_COMPLEX_SECOND(op)                                                          \
    int sp_ew_##op##_ss_cplx_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T);                 \
    int sp_ew_dense_##op##_sd_cplx_2(sparseMatrix* A, const double* re, const double* im,          \
                                     uint64_t rows, uint64_t cols, double* out_re,                 \
                                     double* out_im);                                              \
    int sp_ew_dense_##op##_ds_cplx_2(const double* re, const double* im, uint64_t rows,            \
                                     uint64_t cols, sparseMatrix* B, double* out_re,               \
                                     double* out_im);                                              \
    int sp_ew_dense_##op##_sd_cplx_2_desc(sparseMatrix* A, void* unused, sparseDenseOperand M,     \
                                          sparseDenseOperand R);                                   \
    int sp_ew_dense_##op##_ds_cplx_2_desc(sparseMatrix* B, void* unused, sparseDenseOperand M,     \
                                          sparseDenseOperand R);
SPARSE_EW_BASIC(SPARSE_DECLARE_COMPLEX_SECOND)

// ---- The caller's operation ----
// Real: the plain forms, the second entry points and the descriptor forms.
int sp_ew_apply_ss(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwRealFn op);
// Takes the same parameters as sp_ew_apply_ss, so the compiler accepts either name in a call. The
// apply functions carry an operation parameter that the list macros do not have, so they are
// written out by hand, and a form added to one of those macros has to be added here separately.
int sp_ew_apply_ss_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwRealFn op);
// rows and cols describe data, not A. Both are uint64_t: exchanging them compiles, and a negative
// signed value converts to a huge count, -1 becoming 2^64 - 1. The length of data is not passed,
// so it must hold rows * cols doubles, 6 for a 2 x 3 operand.
int sp_ew_apply_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,
                   sparseMatrix* T, EwRealFn op);
// The dense operand comes with its sizes ahead of B because it is the left operand. This matters
// to an operation that is not commutative: a difference with a dense element 5 and a sparse
// element 2 is 5 - 2 = 3 here, and 2 - 5 = -3 through sp_ew_apply_sd.
int sp_ew_apply_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,
                   sparseMatrix* T, EwRealFn op);
// The result goes to storage the caller supplies. out is a plain pointer passed by value, so the
// function cannot hand back an array of its own through it, and no length comes with it: a 3 x 4
// result needs room for 12 doubles before the call.
int sp_ew_dense_apply_ss(sparseMatrix* A, sparseMatrix* B, double* out, EwRealFn op);
int sp_ew_dense_apply_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,
                         double* out, EwRealFn op);
int sp_ew_dense_apply_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,
                         double* out, EwRealFn op);
int sp_ew_dense_apply_sd_2(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,
                           double* out, EwRealFn op);
int sp_ew_dense_apply_ds_2(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,
                           double* out, EwRealFn op);
// The operation is not last in the descriptor forms: it stands after the matrices and before the
// descriptors. A and T are adjacent pointers of one type, so the compiler does not notice if
// operand and target are exchanged.
int sp_ew_apply_sd_desc(sparseMatrix* A, sparseMatrix* T, EwRealFn op, sparseDenseOperand M);
// B leads the list although it is the right operand; M, the left one, is last. The parameter types
// equal those of sp_ew_apply_sd_desc, so going from one operand order to the other means changing
// the name, not the order of the arguments.
int sp_ew_apply_ds_desc(sparseMatrix* B, sparseMatrix* T, EwRealFn op, sparseDenseOperand M);
// Both operands are sparse, so the single descriptor is the result and not an operand, unlike the
// M of sp_ew_apply_sd_desc. R is passed by value: an assignment to the parameter itself does not
// reach the caller.
int sp_ew_dense_apply_ss_desc(sparseMatrix* A, sparseMatrix* B, EwRealFn op, sparseDenseOperand R);
// M is the dense operand and R the result; they have the same type, so the compiler does not check
// their order. The operation takes the second place, where fixed-operation forms such as
// sp_ew_dense_add_sd_desc have their void* unused.
int sp_ew_dense_apply_sd_desc(sparseMatrix* A, EwRealFn op, sparseDenseOperand M,
                              sparseDenseOperand R);
int sp_ew_dense_apply_ds_desc(sparseMatrix* B, EwRealFn op, sparseDenseOperand M,
                              sparseDenseOperand R);
// Has the same parameter types as sp_ew_dense_apply_sd_desc. The real sd and ds descriptor forms
// with a dense result, with and without _2, therefore fit one function pointer type.
int sp_ew_dense_apply_sd_2_desc(sparseMatrix* A, EwRealFn op, sparseDenseOperand M,
                                sparseDenseOperand R);
int sp_ew_dense_apply_ds_2_desc(sparseMatrix* B, EwRealFn op, sparseDenseOperand M,
                                sparseDenseOperand R);
// Complex: the same forms.
int sp_ew_apply_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn op);
int sp_ew_apply_ss_cplx_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn op);
// Complex dense values come as two parallel arrays, not as interleaved pairs: an element 3 + 4i
// has 3 in re and 4 at the same index in im. An array of std::complex<double> has to be split
// before it can be passed. rows and cols cover both arrays, so a 2 x 3 operand has 6 doubles in
// each.
int sp_ew_apply_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                        uint64_t cols, sparseMatrix* T, EwComplexFn op);
// re and im have the same type, so exchanging them compiles and turns 3 + 4i into 4 + 3i. The
// sizes stand before B because they belong to the dense operand.
int sp_ew_apply_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                        sparseMatrix* B, sparseMatrix* T, EwComplexFn op);
// A complex dense result needs two output arrays of the full result size: 3 x 4 takes 12 doubles
// in out_re and 12 in out_im. The caller's operation follows the arithmetic shape here, not that
// of the comparisons with their single out.
int sp_ew_dense_apply_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out_re, double* out_im,
                              EwComplexFn op);
int sp_ew_dense_apply_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                              uint64_t cols, double* out_re, double* out_im, EwComplexFn op);
int sp_ew_dense_apply_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                              sparseMatrix* B, double* out_re, double* out_im, EwComplexFn op);
int sp_ew_dense_apply_sd_cplx_2(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                                uint64_t cols, double* out_re, double* out_im, EwComplexFn op);
int sp_ew_dense_apply_ds_cplx_2(const double* re, const double* im, uint64_t rows, uint64_t cols,
                                sparseMatrix* B, double* out_re, double* out_im, EwComplexFn op);
// The one descriptor M takes the place of re, im, rows and cols, so the seven arguments of
// sp_ew_apply_sd_cplx become four. T moves up to second place and op goes before M.
int sp_ew_apply_sd_cplx_desc(sparseMatrix* A, sparseMatrix* T, EwComplexFn op,
                             sparseDenseOperand M);
int sp_ew_apply_ds_cplx_desc(sparseMatrix* B, sparseMatrix* T, EwComplexFn op,
                             sparseDenseOperand M);
int sp_ew_dense_apply_ss_cplx_desc(sparseMatrix* A, sparseMatrix* B, EwComplexFn op,
                                   sparseDenseOperand R);
// Apart from the type of op, the parameters are those of the real sp_ew_dense_apply_sd_desc. The
// types of M and R do not say that complex values are meant; the _cplx in the name does.
int sp_ew_dense_apply_sd_cplx_desc(sparseMatrix* A, EwComplexFn op, sparseDenseOperand M,
                                   sparseDenseOperand R);
// M is the left operand in spite of its place after B: a quotient with 4i in M and 2 in B is 2i.
int sp_ew_dense_apply_ds_cplx_desc(sparseMatrix* B, EwComplexFn op, sparseDenseOperand M,
                                   sparseDenseOperand R);
int sp_ew_dense_apply_sd_cplx_2_desc(sparseMatrix* A, EwComplexFn op, sparseDenseOperand M,
                                     sparseDenseOperand R);
// Four arguments replace the eight of sp_ew_dense_apply_ds_cplx_2: M covers re, im, rows and cols,
// R covers out_re and out_im, and B moves to the front.
int sp_ew_dense_apply_ds_cplx_2_desc(sparseMatrix* B, EwComplexFn op, sparseDenseOperand M,
                                     sparseDenseOperand R);
