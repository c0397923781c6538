// The operators' stack handlers and relational drivers, private to the
// operators' area (the executer reaches them through ops_handlers.h): the
// unary operators and power, the comparisons, the concatenations, the
// logical operators, and the string operators and "%".
//
// Stack handlers (op_negate, op_fact, op_dotnot, op_not, op_dotpower, ...)
// take the workspace, the executer context (for the file and line of the
// errors they post; may be null), the operand stack, the run's freed-address
// table holder and the index of the top slot. The floor of the current frame
// is the executer's, kept in the count field of stack slot 0. They return the
// index of the result slot, or the negative value of raise_error after an
// error (ERROR_ALREADY_POSTED when they posted the message themselves).
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

#include "broadcast.h"
#include "elementwise.h"
#include "two_arg_frame.h"

// ---- Stack handlers ----

int op_negate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top); // NEGATE, unary minus
int op_fact(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            int top); // FACT, "!"
int op_dotnot(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top); // DOTNOT, ".not"
int op_not(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top); // NOT, "not"
// DOTPOWER and POWER: a real ARRAY base with one exponent here, every other
// pair through dotpower_kernel.
int op_dotpower(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top);
int dotpower_kernel(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);

// Replaces each of the n elements by the factorial of its value rounded half
// up: 0, or 1 at the first element below zero (the elements before it already
// replaced). NaN and missing elements are left as they are.
int factorial_inplace(double* x, int64_t n);

// ---- Extremes ----

// maxv(a, b) and minv(a, b) (MAXV, MINV): the larger or smaller element of
// every broadcast pair, a missing element giving way to the other, complex
// elements compared by modulus, ties to the right operand.
int intrinsic_maxv(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int intrinsic_minv(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);

// ---- Add-subtract chain ----

// PLUSMINUS_CHAIN: the count word n and n - 1 operator words (PLUS adds the
// term, any other word subtracts it) follow the opcode; the n topmost slots
// are the terms and the lowest receives the result. *cursor is moved past
// the n words first.
int op_addsub_chain(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, const uint32_t** cursor, int top);

// gdtfastcat(c1, ..., cn, n) (GDTFASTCAT): n real-part columns of equal
// length joined into one real matrix; the frame's floor is *frame_base.
int intrinsic_gdtfastcat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const uint32_t* frame_base, int top);

// move(x) (MOVE): the result takes over the block of the variable x pushed
// right before the word (*cursor is just past it) and x is emptied; any
// other argument is returned as it is.
int intrinsic_move(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, const char** cursor);

// ---- Direct products ----

// ".*." (KP): the Kronecker product; "*~" (HDP): row i of the result is the
// Kronecker product of row i of each operand (equal row counts, else 36).
// Scalars and strings are 1 x 1 matrices; other non-matrices are 165.
int op_kp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
          int top);
int op_hdp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top);

// ---- Comparisons ----
//
// Every comparison first drops the dataframe metadata of both operands, so no
// result is a dataframe. An element is compared by its real part; the
// equality and inequality families also look at imaginary parts. A pair of
// missing elements is decided by the workspace's settings missing_equal_result
// (equality and the non-strict orderings) and missing_unequal_value (/=).
//
// Dot forms (.==, .<, .<=, .>, .>=) are two-operand drivers in the manner of
// op_plus: the result is a real 1.0/0.0 MAT of the broadcast shape (two
// SCALARs give a SCALAR), written into an owned operand block of exactly the
// result's size when the shape allows it.
//
// Whole forms (==, <, <=, >, >=, /=) are two-operand drivers that leave one
// inline SCALAR in the left slot: 1.0 when the relation holds for every pair
// the shapes bring together, else 0.0, found at the first failing pair. On
// success both operands' owned blocks are freed.

// Relational kernels: the arithmetic kernels' arguments after the workspace
// (read for the missing-pair settings). Dot kernels write one real double per
// result element into out, which may be the block of the operand walked in
// step with the result; whole kernels return 1.0 or 0.0.
using RelationalOneManyKernel = void (*)(const WorkspaceInfo* ws, double* out, const double* left,
                                         const double* right, int64_t n, int64_t left_imag,
                                         int64_t right_imag);
using RelationalMatVecKernel = void (*)(const WorkspaceInfo* ws, double* out, const double* left,
                                        const double* right, int64_t rows, int64_t cols,
                                        int row_flag, int64_t left_imag, int64_t right_imag);
using RelationalOuterKernel = void (*)(const WorkspaceInfo* ws, double* out, const double* left,
                                       const double* right, int64_t left_len, int64_t right_len,
                                       int64_t left_imag, int64_t right_imag);

int op_doteq(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // DOTEQ, DOTEQF
int op_dotlt(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // DOTLT, DOTLTF
int op_dotlte(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // DOTLTE, DOTLTEF
int op_dotgt(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // DOTGT, DOTGTF
int op_dotgte(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // DOTGTE, DOTGTEF

int op_eq(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // EQ, EQF
int op_ne(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // NE, NEF, NEC
int op_lt(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // LT, LTF
int op_lte(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // LTE, LTEF
int op_gt(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // GT, GTF
int op_gte(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // GTE, GTEF

// The sparse-result comparisons ".speq", ".spne", ".splt", ".sple", ".spgt"
// and ".spge": a real sparse 0/1 matrix of the broadcast shape; one operand
// must be sparse, the other a SCALAR, a MAT or a SPARSEMAT.
int op_spdoteqf(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // SPDOTEQF
int op_spdotnef(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // SPDOTNEF
int op_spdotltf(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // SPDOTLTF
int op_spdotltef(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // SPDOTLTEF
int op_spdotgtf(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // SPDOTGTF
int op_spdotgtef(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // SPDOTGTEF

// Dot-form kernels: the seven of .== (with imaginary offsets); those of .<=
// and the row and column kernels of .< and .>= read real parts only.
void doteq_kernel_scalar_matrix(const WorkspaceInfo* ws, double* out, const double* one,
                                const double* many, int64_t n, int64_t one_imag, int64_t many_imag);
void doteq_kernel_matrix_scalar(const WorkspaceInfo* ws, double* out, const double* many,
                                const double* one, int64_t n, int64_t many_imag, int64_t one_imag);
void doteq_kernel_matrix_vector(const WorkspaceInfo* ws, double* out, const double* matrix,
                                const double* vector, int64_t rows, int64_t cols, int right_is_row,
                                int64_t matrix_imag, int64_t vector_imag);
void doteq_kernel_vector_matrix(const WorkspaceInfo* ws, double* out, const double* vector,
                                const double* matrix, int64_t rows, int64_t cols, int left_is_row,
                                int64_t vector_imag, int64_t matrix_imag);
void doteq_kernel_same_shape(const WorkspaceInfo* ws, double* out, const double* left,
                             const double* right, int64_t n, int64_t left_imag, int64_t right_imag);
void doteq_kernel_column_row(const WorkspaceInfo* ws, double* out, const double* column,
                             const double* row, int64_t column_len, int64_t row_len,
                             int64_t left_imag, int64_t right_imag);
void doteq_kernel_row_column(const WorkspaceInfo* ws, double* out, const double* row,
                             const double* column, int64_t row_len, int64_t column_len,
                             int64_t left_imag, int64_t right_imag);

void dotlte_kernel_scalar_matrix(const WorkspaceInfo* ws, double* out, const double* one,
                                 const double* many, int64_t n);
void dotlte_kernel_matrix_scalar(const WorkspaceInfo* ws, double* out, const double* many,
                                 const double* one, int64_t n);
void dotlte_kernel_matrix_vector(const WorkspaceInfo* ws, double* out, const double* matrix,
                                 const double* vector, int64_t rows, int64_t cols,
                                 int right_is_row);
void dotlte_kernel_vector_matrix(const WorkspaceInfo* ws, double* out, const double* vector,
                                 const double* matrix, int64_t rows, int64_t cols, int left_is_row);
void dotlte_kernel_same_shape(const WorkspaceInfo* ws, double* out, const double* left,
                              const double* right, int64_t n);
void dotlte_kernel_column_row(const WorkspaceInfo* ws, double* out, const double* column,
                              const double* row, int64_t column_len, int64_t row_len);
void dotlte_kernel_row_column(const WorkspaceInfo* ws, double* out, const double* row,
                              const double* column, int64_t row_len, int64_t column_len);
void dotlt_kernel_matrix_vector(double* out, const double* matrix, const double* vector,
                                int64_t rows, int64_t cols, int right_is_row);
void dotlt_kernel_vector_matrix(double* out, const double* vector, const double* matrix,
                                int64_t rows, int64_t cols, int left_is_row);
void dotgte_kernel_matrix_vector(const WorkspaceInfo* ws, double* out, const double* matrix,
                                 const double* vector, int64_t rows, int64_t cols,
                                 int right_is_row);
void dotgte_kernel_vector_matrix(const WorkspaceInfo* ws, double* out, const double* vector,
                                 const double* matrix, int64_t rows, int64_t cols, int left_is_row);

// Whole-form kernels: 1.0 when every pair of the shape holds, else 0.0; no
// pair at all gives 1.0. Those of == and /= take imaginary offsets.
double eq_kernel_scalar_matrix(const WorkspaceInfo* ws, const double* one, const double* many,
                               int64_t n, int64_t one_imag, int64_t many_imag);
double eq_kernel_matrix_scalar(const WorkspaceInfo* ws, const double* many, const double* one,
                               int64_t n, int64_t many_imag, int64_t one_imag);
double eq_kernel_matrix_vector(const WorkspaceInfo* ws, const double* matrix, const double* vector,
                               int64_t rows, int64_t cols, int right_is_row, int64_t matrix_imag,
                               int64_t vector_imag);
double eq_kernel_vector_matrix(const WorkspaceInfo* ws, const double* vector, const double* matrix,
                               int64_t rows, int64_t cols, int left_is_row, int64_t vector_imag,
                               int64_t matrix_imag);
double eq_kernel_same_shape(const WorkspaceInfo* ws, const double* left, const double* right,
                            int64_t n, int64_t left_imag, int64_t right_imag);
double eq_kernel_column_row(const WorkspaceInfo* ws, const double* column, const double* row,
                            int64_t column_len, int64_t row_len, int64_t left_imag,
                            int64_t right_imag);
double eq_kernel_row_column(const WorkspaceInfo* ws, const double* row, const double* column,
                            int64_t row_len, int64_t column_len, int64_t left_imag,
                            int64_t right_imag);

double ne_kernel_scalar_matrix(const WorkspaceInfo* ws, const double* one, const double* many,
                               int64_t n, int64_t one_imag, int64_t many_imag);
double ne_kernel_matrix_scalar(const WorkspaceInfo* ws, const double* many, const double* one,
                               int64_t n, int64_t many_imag, int64_t one_imag);
double ne_kernel_matrix_vector(const WorkspaceInfo* ws, const double* matrix, const double* vector,
                               int64_t rows, int64_t cols, int right_is_row, int64_t matrix_imag,
                               int64_t vector_imag);
double ne_kernel_vector_matrix(const WorkspaceInfo* ws, const double* vector, const double* matrix,
                               int64_t rows, int64_t cols, int left_is_row, int64_t vector_imag,
                               int64_t matrix_imag);
double ne_kernel_same_shape(const WorkspaceInfo* ws, const double* left, const double* right,
                            int64_t n, int64_t left_imag, int64_t right_imag);
double ne_kernel_column_row(const WorkspaceInfo* ws, const double* column, const double* row,
                            int64_t column_len, int64_t row_len, int64_t left_imag,
                            int64_t right_imag);
double ne_kernel_row_column(const WorkspaceInfo* ws, const double* row, const double* column,
                            int64_t row_len, int64_t column_len, int64_t left_imag,
                            int64_t right_imag);

double lte_kernel_same_shape(const WorkspaceInfo* ws, const double* left, const double* right,
                             int64_t n);
double lte_kernel_matrix_vector(const WorkspaceInfo* ws, const double* matrix, const double* vector,
                                int64_t rows, int64_t cols, int right_is_row);
double lte_kernel_vector_matrix(const WorkspaceInfo* ws, const double* vector, const double* matrix,
                                int64_t rows, int64_t cols, int left_is_row);
double lte_kernel_column_row(const WorkspaceInfo* ws, const double* column, const double* row,
                             int64_t column_len, int64_t row_len);
double lte_kernel_row_column(const WorkspaceInfo* ws, const double* row, const double* column,
                             int64_t row_len, int64_t column_len);
double lt_kernel_matrix_vector(const double* matrix, const double* vector, int64_t rows,
                               int64_t cols, int right_is_row);
double lt_kernel_vector_matrix(const double* vector, const double* matrix, int64_t rows,
                               int64_t cols, int left_is_row);
double gte_kernel_matrix_vector(const WorkspaceInfo* ws, const double* matrix, const double* vector,
                                uint64_t rows, uint64_t cols, int right_is_row);
double gte_kernel_vector_matrix(const WorkspaceInfo* ws, const double* vector, const double* matrix,
                                uint64_t rows, uint64_t cols, int left_is_row);

// The N-dimensional and sparse forms of the comparisons, reached from the
// drivers once the dense tests have routed the pair there (a SCALAR facing a
// sparse operand has become its 1 x 1 MAT by then). Each returns 0 with the
// result in the left slot, or an engine error number for the caller to raise:
// the dot forms give a real 0/1 array of the broadcast shape
// (compare_dot.cpp, over array_forms.cpp), the whole forms one 0/1 answer
// (compare_whole.cpp).
int doteq_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotlte_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotlt_array(ValueDescriptor* left, ValueDescriptor* right);
int dotgte_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotgt_array(ValueDescriptor* left, ValueDescriptor* right);
int eq_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int ne_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int lte_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int lt_array(ValueDescriptor* left, ValueDescriptor* right);
int gte_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int gt_array(ValueDescriptor* left, ValueDescriptor* right);

// Sparse forms: _sparse_dense takes a sparse left, _dense_sparse a sparse
// right, _sparse_sparse two sparse operands (neither flagged empty). The dot
// forms give a dense 0/1 matrix, the whole forms one answer
// (sparse_compare.cpp).
#define ORVIK_SPARSE_COMPARE_FORMS(name)                                                           \
    int name##_sparse_dense(ValueDescriptor* left, ValueDescriptor* right);                        \
    int name##_dense_sparse(ValueDescriptor* left, ValueDescriptor* right);                        \
    int name##_sparse_sparse(ValueDescriptor* left, ValueDescriptor* right);

ORVIK_SPARSE_COMPARE_FORMS(doteq)
ORVIK_SPARSE_COMPARE_FORMS(dotlte)
ORVIK_SPARSE_COMPARE_FORMS(dotlt)
ORVIK_SPARSE_COMPARE_FORMS(dotgte)
ORVIK_SPARSE_COMPARE_FORMS(dotgt)
ORVIK_SPARSE_COMPARE_FORMS(eq)
ORVIK_SPARSE_COMPARE_FORMS(ne)
ORVIK_SPARSE_COMPARE_FORMS(lte)
ORVIK_SPARSE_COMPARE_FORMS(lt)
ORVIK_SPARSE_COMPARE_FORMS(gte)
ORVIK_SPARSE_COMPARE_FORMS(gt)

// ---- Concatenation ----
//
// Stack handlers in the manner of op_negate: "|" stacks the right operand
// under the left, "~" places it beside the left. Dense matrices (real or
// complex), numbers and strings (as 8-byte character elements) and
// structures of one definition are joined; "~" carries dataframe column
// metadata into the result. The result takes the left slot.
int op_vcat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            int top); // VCAT, "|"
int op_hcat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            int top); // HCAT, "~"
// The forms the executer runs: stores is whether the statement's store
// follows at once, so that `a = a | x` may grow a in place (grow_in_place.h).
int op_vcat_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top, bool stores);
int op_hcat_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top, bool stores);

// The sparse joins of two non-empty sparse operands, each returning 0 or an
// engine error number with the result in the left slot: a sparse matrix
// with the left's entries over (beside) the right's, complex when either is
// (sparse_join.cpp).
int vcat_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int hcat_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);

// ---- Logical operators and element-wise inequality ----
//
// Truth of an element: false only for +0.0 and -0.0; infinities, every NaN
// and every missing value are true. Of a complex operand only the real
// parts are judged.

// Scalar forms "and", "or", "xor", "eqv": stack handlers in the manner of
// op_not over the two top slots. Each operand must be a SCALAR or a 1 x 1
// matrix (error 41, posted with the operator's name in capitals); the left
// slot receives the SCALAR 1.0 or 0.0 and top - 1 is returned.
int op_and(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top); // AND
int op_or(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
          int top); // OR
int op_xor(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top); // XOR
int op_eqv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top); // EQV

// Element-wise forms ".and", ".or", ".xor", ".eqv": two-operand drivers in
// the manner of op_doteq, giving a real 1.0/0.0 result of the broadcast
// shape (two SCALARs give a SCALAR). SCALAR, MAT and ARRAY operands only:
// strings and sparse matrices give 71. Both operands lose their dataframe
// metadata first.
int op_dotand(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // DOTAND
int op_dotor(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);  // DOTOR
int op_dotxor(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // DOTXOR
int op_doteqv(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right); // DOTEQV

// Element-wise inequality "./=", ".ne", ".!=": a two-operand driver like
// op_doteq with the complementary element rule; a pair of missing real parts
// gives the workspace's missing_unequal_value.
int op_dotne(WorkspaceInfo* ws, ValueDescriptor* left,
             ValueDescriptor* right); // DOTNE, DOTNEF, DOTNEC

// The seven shape kernels of "./=", with imaginary offsets as the other
// relational kernels take them.
void dotne_kernel_scalar_matrix(const WorkspaceInfo* ws, double* out, const double* one,
                                const double* many, int64_t n, int64_t one_imag, int64_t many_imag);
void dotne_kernel_matrix_scalar(const WorkspaceInfo* ws, double* out, const double* many,
                                const double* one, int64_t n, int64_t many_imag, int64_t one_imag);
void dotne_kernel_matrix_vector(const WorkspaceInfo* ws, double* out, const double* matrix,
                                const double* vector, int64_t rows, int64_t cols, int right_is_row,
                                int64_t matrix_imag, int64_t vector_imag);
void dotne_kernel_vector_matrix(const WorkspaceInfo* ws, double* out, const double* vector,
                                const double* matrix, int64_t rows, int64_t cols, int left_is_row,
                                int64_t vector_imag, int64_t matrix_imag);
void dotne_kernel_same_shape(const WorkspaceInfo* ws, double* out, const double* left,
                             const double* right, int64_t n, int64_t left_imag, int64_t right_imag);
void dotne_kernel_column_row(const WorkspaceInfo* ws, double* out, const double* column,
                             const double* row, int64_t column_len, int64_t row_len,
                             int64_t left_imag, int64_t right_imag);
void dotne_kernel_row_column(const WorkspaceInfo* ws, double* out, const double* row,
                             const double* column, int64_t row_len, int64_t column_len,
                             int64_t left_imag, int64_t right_imag);

// The N-dimensional and sparse forms of these operators, reached from the
// drivers once the dense tests have routed the pair there (a SCALAR facing a
// sparse operand of "./=" has become its 1 x 1 MAT). Each returns 0 with the
// 0/1 result in the left slot (an array of the broadcast shape, a dense
// matrix for "./=" with a sparse operand), or an engine error number for the
// caller to raise (logic_dot.cpp, dotne.cpp, sparse_compare.cpp).
int dotand_array(ValueDescriptor* left, ValueDescriptor* right);
int dotor_array(ValueDescriptor* left, ValueDescriptor* right);
int dotxor_array(ValueDescriptor* left, ValueDescriptor* right);
int doteqv_array(ValueDescriptor* left, ValueDescriptor* right);
int dotne_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int dotne_sparse_dense(ValueDescriptor* left, ValueDescriptor* right);
int dotne_dense_sparse(ValueDescriptor* left, ValueDescriptor* right);
int dotne_sparse_sparse(ValueDescriptor* left, ValueDescriptor* right);

// ---- String operators and "%" ----
//
// Stack handlers in the manner of op_negate over the two top slots; the
// result takes the left slot and top - 1 is returned. Text forms: a STRING
// counts as 1 x 1, a string array as its rows x columns of texts, a MAT or a
// SCALAR as 8-byte character elements (a text of up to 8 bytes padded with
// zero bytes; of a complex matrix the real block). Shapes broadcast as the
// element functions do.

// "$<", "$>", "$<=", "$>=", "$==", "$/=" and "$!=": one inline SCALAR, 1.0
// when the relation holds for every pair of the broadcast shape (for "$/="
// when every pair differs), found at the first failing pair. Bytes compare
// unsigned, a proper prefix first; a labelled dataframe cell compares by its
// label. SCALAR, MAT, STRING and STRARRAY only (165).
int op_strlt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top); // STRLT
int op_strgt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top); // STRGT
int op_strlte(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top); // STRLTE
int op_strgte(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top); // STRGTE
int op_streq(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top); // STREQ
int op_strne(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top); // STRNE, STRNEC

// ".$<", ".$>", ".$<=", ".$>=", ".$==", ".$/=" and ".$!=": the same pair
// rules, giving a real 0/1 MAT of the broadcast shape (two SCALARs give a
// 1 x 1 MAT). The result is written into an owned real operand block of its
// size when there is one. Both operands lose their dataframe metadata.
int op_dstlt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top); // DSTLT
int op_dstgt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top); // DSTGT
int op_dstlte(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top); // DSTLTE
int op_dstgte(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top); // DSTGTE
int op_dsteq(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top); // DSTEQ
int op_dstne(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top); // DSTNE, DSTNEC

// "$|" stacks the right operand's texts under the left's, "$~" places them
// beside; the result is a string array. Numbers and matrices take part as
// their character elements; an empty matrix on the right leaves the left as
// it is, an empty matrix or string array on the left yields the right.
int op_vcatstrarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top); // VCATSTRARRAY
int op_hcatstrarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top); // HCATSTRARRAY
// Their forms that the executer runs, as op_vcat_store.
int op_vcatstrarray_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top, bool stores);
int op_hcatstrarray_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top, bool stores);

// Turns the slot in place into a string array: a SCALAR into one element of
// all its 8 bytes when its first byte is not zero (else the empty text), a
// MAT into one element per character element, a STRING into one element.
// 0, or 1 after posting 71 (another type) or 30 (out of memory) at the
// context's line; the slot is then a consistent value of its old type.
int string_operand_to_strarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* v);

// "$+": the right operand's text appended to the left's. A character
// matrix or scalar on the left keeps the 8-byte element form (every result
// element cut to 8 bytes); a STRING or string array on the left gives
// full-length texts: a STRING with a STRING or a 1 x 1 real matrix, a string
// array otherwise. A dataframe takes part as the texts of its cells.
int op_stradd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top); // STRADD
// Its form that the executer runs, as op_vcat_store.
int op_stradd_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, bool stores);
// The kernels of "$+" for a left MAT with a right MAT or STRING, and for a
// left STRING with a right STRING or 1 x 1 real MAT: the result goes to slot
// result (the left's), which is returned, or the value of raise_error.
int char_matrix_append(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, ValueDescriptor* left, ValueDescriptor* right,
                       int result);
int string_append(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  ValueDescriptor* left, ValueDescriptor* right, int result);

// "%": the frame's matrix path over mod_rounded; two SCALARs give a 1 x 1
// MAT. SCALAR, STRING (its first 8 bytes) and MAT operands only (165).
int op_modop(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top); // MODOP
