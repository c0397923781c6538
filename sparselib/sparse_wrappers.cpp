// The element-wise wrappers, generated from the operation lists of
// sparse_wrappers.h: each passes its arguments on with its operation function.
#include "sparse_wrappers.h"

// Defines the exported element-wise functions of the library, nearly all by token pasting: an
// operation name op yields a function such as sp_ew_op_ss, which hands sp_op_op to a shared engine
// routine. Letters give the operand order, s for sparse and d for dense. Descriptor forms unpack a
// sparseDenseOperand and call the plain form, and forms with _2 call the form without it, so
// control runs from descriptor to plain form to engine. The sp_all_ forms store 1.0 in *out before
// the engine runs. Nothing here keeps state, and the callee's status is returned unchanged. The
// apply forms at the end take the operation from the caller.
#define SPARSE_DEFINE_REAL(op)                                                                     \
    int sp_ew_##op##_ss(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T) {                       \
        return sparse_ew_ss(A, B, T, sp_op_##op);                                                  \
    }                                                                                              \
    int sp_ew_##op##_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,         \
                        sparseMatrix* T) {                                                         \
        return sparse_ew_sd(A, data, rows, cols, T, sp_op_##op);                                   \
    }                                                                                              \
    int sp_ew_##op##_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,         \
                        sparseMatrix* T) {                                                         \
        return sparse_ew_ds(data, rows, cols, B, T, sp_op_##op);                                   \
    }                                                                                              \
    int sp_ew_dense_##op##_ss(sparseMatrix* A, sparseMatrix* B, double* out) {                     \
        return sparse_ew_dense_ss(A, B, out, sp_op_##op);                                          \
    }                                                                                              \
    int sp_ew_dense_##op##_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,   \
                              double* out) {                                                       \
        return sparse_ew_dense_sd(A, data, rows, cols, out, sp_op_##op);                           \
    }                                                                                              \
    int sp_ew_dense_##op##_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,   \
                              double* out) {                                                       \
        return sparse_ew_dense_ds(data, rows, cols, B, out, sp_op_##op);                           \
    }                                                                                              \
    int sp_ew_##op##_sd_desc(sparseMatrix* A, sparseMatrix* T, sparseDenseOperand M) {             \
        return sp_ew_##op##_sd(A, M.data, M.rows, M.cols, T);                                      \
    }                                                                                              \
    int sp_ew_##op##_ds_desc(sparseMatrix* B, sparseMatrix* T, sparseDenseOperand M) {             \
        return sp_ew_##op##_ds(M.data, M.rows, M.cols, B, T);                                      \
    }
// One expansion gives eight functions for a listed name, so an entry foo needs a matching
// sp_op_foo that the real engine calls accept. The macros further down call functions defined by
// this expansion, for example the dense_ss form, and must therefore stay after it unless the
// header declares them. Descriptor forms with a dense result are left to the arithmetic and
// comparison macros because their signatures differ: arithmetic writes to a second descriptor,
// comparisons to a plain double pointer.
SPARSE_EW_ALL_OPS(SPARSE_DEFINE_REAL)

#define SPARSE_DEFINE_REAL_ARITH(op)                                                               \
    int sp_ew_dense_##op##_ss_desc(sparseMatrix* A, sparseMatrix* B, sparseDenseOperand R) {       \
        return sp_ew_dense_##op##_ss(A, B, R.data);                                                \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_desc(sparseMatrix* A, void*, sparseDenseOperand M,                   \
                                   sparseDenseOperand R) {                                         \
        return sp_ew_dense_##op##_sd(A, M.data, M.rows, M.cols, R.data);                           \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_desc(sparseMatrix* B, void*, sparseDenseOperand M,                   \
                                   sparseDenseOperand R) {                                         \
        return sp_ew_dense_##op##_ds(M.data, M.rows, M.cols, B, R.data);                           \
    }
SPARSE_EW_ARITH(SPARSE_DEFINE_REAL_ARITH)

#define SPARSE_DEFINE_REAL_SECOND(op)                                                              \
    int sp_ew_##op##_ss_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T) {                     \
        return sp_ew_##op##_ss(A, B, T);                                                           \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_2(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols, \
                                double* out) {                                                     \
        return sp_ew_dense_##op##_sd(A, data, rows, cols, out);                                    \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_2(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B, \
                                double* out) {                                                     \
        return sp_ew_dense_##op##_ds(data, rows, cols, B, out);                                    \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_2_desc(sparseMatrix* A, void*, sparseDenseOperand M,                 \
                                     sparseDenseOperand R) {                                       \
        return sp_ew_dense_##op##_sd_2(A, M.data, M.rows, M.cols, R.data);                         \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_2_desc(sparseMatrix* B, void*, sparseDenseOperand M,                 \
                                     sparseDenseOperand R) {                                       \
        return sp_ew_dense_##op##_ds_2(M.data, M.rows, M.cols, B, R.data);                         \
    }
SPARSE_EW_BASIC(SPARSE_DEFINE_REAL_SECOND)

#define SPARSE_DEFINE_REAL_NEW(op)                                                                 \
    int sp_ew_##op##_sd_new(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,     \
                            sparseMatrix** T) {                                                    \
        return sparse_ew_scalar_new(A, data, rows, cols, sp_op_##op, 0, T);                        \
    }                                                                                              \
    int sp_ew_##op##_ds_new(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,     \
                            sparseMatrix** T) {                                                    \
        return sparse_ew_scalar_new(B, data, rows, cols, sp_op_##op, 1, T);                        \
    }
SPARSE_EW_ARITH(SPARSE_DEFINE_REAL_NEW)

#define SPARSE_DEFINE_REAL_CMP(op)                                                                 \
    int sp_all_##op##_ss(sparseMatrix* A, sparseMatrix* B, double* out) {                          \
        if (out) *out = 1.0;                                                                       \
        return sparse_all_ss(A, B, out, sp_op_##op);                                               \
    }                                                                                              \
    int sp_all_##op##_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,        \
                         double* out) {                                                            \
        if (out) *out = 1.0;                                                                       \
        return sparse_all_sd(A, data, rows, cols, out, sp_op_##op);                                \
    }                                                                                              \
    int sp_all_##op##_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,        \
                         double* out) {                                                            \
        if (out) *out = 1.0;                                                                       \
        return sparse_all_ds(data, rows, cols, B, out, sp_op_##op);                                \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_desc(sparseMatrix* A, double* out, sparseDenseOperand M) {           \
        return sp_ew_dense_##op##_sd(A, M.data, M.rows, M.cols, out);                              \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_desc(sparseMatrix* B, double* out, sparseDenseOperand M) {           \
        return sp_ew_dense_##op##_ds(M.data, M.rows, M.cols, B, out);                              \
    }                                                                                              \
    int sp_all_##op##_sd_desc(sparseMatrix* A, double* out, sparseDenseOperand M) {                \
        return sp_all_##op##_sd(A, M.data, M.rows, M.cols, out);                                   \
    }                                                                                              \
    int sp_all_##op##_ds_desc(sparseMatrix* B, double* out, sparseDenseOperand M) {                \
        return sp_all_##op##_ds(M.data, M.rows, M.cols, B, out);                                   \
    }
SPARSE_EW_CMP(SPARSE_DEFINE_REAL_CMP)

#define SPARSE_DEFINE_COMPLEX_ARITH(op)                                                            \
    int sp_ew_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T) {                  \
        return sparse_ew_ss_cplx(A, B, T, sp_op_##op##_cplx);                                      \
    }                                                                                              \
    int sp_ew_dense_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out_re,               \
                                   double* out_im) {                                               \
        return sparse_ew_dense_ss_cplx(A, B, out_re, out_im, sp_op_##op##_cplx);                   \
    }
SPARSE_EW_ARITH(SPARSE_DEFINE_COMPLEX_ARITH)

// Comparisons of complex operands have real results.
#define SPARSE_DEFINE_COMPLEX_CMP(op)                                                              \
    int sp_ew_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T) {                  \
        return sparse_ew_real_ss_cplx(A, B, T, sp_op_##op##_cplx);                                 \
    }                                                                                              \
    int sp_ew_dense_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out) {                \
        return sparse_ew_dense_real_ss_cplx(A, B, out, sp_op_##op##_cplx);                         \
    }                                                                                              \
    int sp_all_##op##_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out) {                     \
        if (out) *out = 1.0;                                                                       \
        return sparse_all_ss_cplx(A, B, out, sp_op_##op##_cplx);                                   \
    }
SPARSE_EW_CMP(SPARSE_DEFINE_COMPLEX_CMP)

// A complex descriptor's imaginary block follows its real block.
#define SPARSE_DEFINE_COMPLEX_SD_ARITH(op)                                                         \
    int sp_ew_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,   \
                             uint64_t cols, sparseMatrix* T) {                                     \
        return sparse_ew_sd_cplx(A, re, im, rows, cols, T, sp_op_##op##_cplx);                     \
    }                                                                                              \
    int sp_ew_##op##_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,     \
                             sparseMatrix* B, sparseMatrix* T) {                                   \
        return sparse_ew_ds_cplx(re, im, rows, cols, B, T, sp_op_##op##_cplx);                     \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im,            \
                                   uint64_t rows, uint64_t cols, double* out_re, double* out_im) { \
        return sparse_ew_dense_sd_cplx(A, re, im, rows, cols, out_re, out_im, sp_op_##op##_cplx);  \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_cplx(const double* re, const double* im, uint64_t rows,              \
                                   uint64_t cols, sparseMatrix* B, double* out_re,                 \
                                   double* out_im) {                                               \
        return sparse_ew_dense_ds_cplx(re, im, rows, cols, B, out_re, out_im, sp_op_##op##_cplx);  \
    }                                                                                              \
    int sp_ew_##op##_sd_cplx_desc(sparseMatrix* A, sparseMatrix* T, sparseDenseOperand M) {        \
        return sp_ew_##op##_sd_cplx(A, M.data, M.data + M.rows * M.cols, M.rows, M.cols, T);       \
    }                                                                                              \
    int sp_ew_##op##_ds_cplx_desc(sparseMatrix* B, sparseMatrix* T, sparseDenseOperand M) {        \
        return sp_ew_##op##_ds_cplx(M.data, M.data + M.rows * M.cols, M.rows, M.cols, B, T);       \
    }                                                                                              \
    int sp_ew_dense_##op##_ss_cplx_desc(sparseMatrix* A, sparseMatrix* B, sparseDenseOperand R) {  \
        return sp_ew_dense_##op##_ss_cplx(A, B, R.data, R.data + R.rows * R.cols);                 \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_cplx_desc(sparseMatrix* A, void*, sparseDenseOperand M,              \
                                        sparseDenseOperand R) {                                    \
        return sp_ew_dense_##op##_sd_cplx(A, M.data, M.data + M.rows * M.cols, M.rows, M.cols,     \
                                          R.data, R.data + R.rows * R.cols);                       \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_cplx_desc(sparseMatrix* B, void*, sparseDenseOperand M,              \
                                        sparseDenseOperand R) {                                    \
        return sp_ew_dense_##op##_ds_cplx(M.data, M.data + M.rows * M.cols, M.rows, M.cols, B,     \
                                          R.data, R.data + R.rows * R.cols);                       \
    }
SPARSE_EW_ARITH(SPARSE_DEFINE_COMPLEX_SD_ARITH)

#define SPARSE_DEFINE_COMPLEX_SD_CMP(op)                                                           \
    int sp_ew_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,   \
                             uint64_t cols, sparseMatrix* T) {                                     \
        return sparse_ew_real_sd_cplx(A, re, im, rows, cols, T, sp_op_##op##_cplx);                \
    }                                                                                              \
    int sp_ew_##op##_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,     \
                             sparseMatrix* B, sparseMatrix* T) {                                   \
        return sparse_ew_real_ds_cplx(re, im, rows, cols, B, T, sp_op_##op##_cplx);                \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im,            \
                                   uint64_t rows, uint64_t cols, double* out) {                    \
        return sparse_ew_dense_real_sd_cplx(A, re, im, rows, cols, out, sp_op_##op##_cplx);        \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_cplx(const double* re, const double* im, uint64_t rows,              \
                                   uint64_t cols, sparseMatrix* B, double* out) {                  \
        return sparse_ew_dense_real_ds_cplx(re, im, rows, cols, B, out, sp_op_##op##_cplx);        \
    }                                                                                              \
    int sp_all_##op##_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,  \
                              uint64_t cols, double* out) {                                        \
        if (out) *out = 1.0;                                                                       \
        return sparse_all_sd_cplx(A, re, im, rows, cols, out, sp_op_##op##_cplx);                  \
    }                                                                                              \
    int sp_all_##op##_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,    \
                              sparseMatrix* B, double* out) {                                      \
        if (out) *out = 1.0;                                                                       \
        return sparse_all_ds_cplx(re, im, rows, cols, B, out, sp_op_##op##_cplx);                  \
    }                                                                                              \
    int sp_ew_##op##_sd_cplx_desc(sparseMatrix* A, sparseMatrix* T, sparseDenseOperand M) {        \
        return sp_ew_##op##_sd_cplx(A, M.data, M.data + M.rows * M.cols, M.rows, M.cols, T);       \
    }                                                                                              \
    int sp_ew_##op##_ds_cplx_desc(sparseMatrix* B, sparseMatrix* T, sparseDenseOperand M) {        \
        return sp_ew_##op##_ds_cplx(M.data, M.data + M.rows * M.cols, M.rows, M.cols, B, T);       \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_cplx_desc(sparseMatrix* A, double* out, sparseDenseOperand M) {      \
        return sp_ew_dense_##op##_sd_cplx(A, M.data, M.data + M.rows * M.cols, M.rows, M.cols,     \
                                          out);                                                    \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_cplx_desc(sparseMatrix* B, double* out, sparseDenseOperand M) {      \
        return sp_ew_dense_##op##_ds_cplx(M.data, M.data + M.rows * M.cols, M.rows, M.cols, B,     \
                                          out);                                                    \
    }                                                                                              \
    int sp_all_##op##_sd_cplx_desc(sparseMatrix* A, double* out, sparseDenseOperand M) {           \
        return sp_all_##op##_sd_cplx(A, M.data, M.data + M.rows * M.cols, M.rows, M.cols, out);    \
    }                                                                                              \
    int sp_all_##op##_ds_cplx_desc(sparseMatrix* B, double* out, sparseDenseOperand M) {           \
        return sp_all_##op##_ds_cplx(M.data, M.data + M.rows * M.cols, M.rows, M.cols, B, out);    \
    }
SPARSE_EW_CMP(SPARSE_DEFINE_COMPLEX_SD_CMP)

#define SPARSE_DEFINE_COMPLEX_SECOND(op)                                                           \
    int sp_ew_##op##_ss_cplx_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T) {                \
        return sp_ew_##op##_ss_cplx(A, B, T);                                                      \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_cplx_2(sparseMatrix* A, const double* re, const double* im,          \
                                     uint64_t rows, uint64_t cols, double* out_re,                 \
                                     double* out_im) {                                             \
        return sp_ew_dense_##op##_sd_cplx(A, re, im, rows, cols, out_re, out_im);                  \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_cplx_2(const double* re, const double* im, uint64_t rows,            \
                                     uint64_t cols, sparseMatrix* B, double* out_re,               \
                                     double* out_im) {                                             \
        return sp_ew_dense_##op##_ds_cplx(re, im, rows, cols, B, out_re, out_im);                  \
    }                                                                                              \
    int sp_ew_dense_##op##_sd_cplx_2_desc(sparseMatrix* A, void*, sparseDenseOperand M,            \
                                          sparseDenseOperand R) {                                  \
        return sp_ew_dense_##op##_sd_cplx_2(A, M.data, M.data + M.rows * M.cols, M.rows, M.cols,   \
                                            R.data, R.data + R.rows * R.cols);                     \
    }                                                                                              \
    int sp_ew_dense_##op##_ds_cplx_2_desc(sparseMatrix* B, void*, sparseDenseOperand M,            \
                                          sparseDenseOperand R) {                                  \
        return sp_ew_dense_##op##_ds_cplx_2(M.data, M.data + M.rows * M.cols, M.rows, M.cols, B,   \
                                            R.data, R.data + R.rows * R.cols);                     \
    }
SPARSE_EW_BASIC(SPARSE_DEFINE_COMPLEX_SECOND)

// The caller's operation: real forms.
int sp_ew_apply_ss(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwRealFn op) {
    // Same engine routine as the generated sp_ew_..._ss forms, with op in the place of sp_op_...,
    // so a change in that routine affects the fixed operations and the caller's own alike.
    return sparse_ew_ss(A, B, T, op);
}
// Second entry with the same signature as sp_ew_apply_ss, matching the _ss_2 forms generated for
// the basic operations.
int sp_ew_apply_ss_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwRealFn op) {
    // Goes through the first entry instead of the engine, so both names keep giving the same
    // result if sp_ew_apply_ss changes.
    return sp_ew_apply_ss(A, B, T, op);
}
// The dense right operand comes as a bare pointer with its shape. The descriptor form
// sp_ew_apply_sd_desc ends up here too, so work added at this point covers both ways of passing
// the matrix.
int sp_ew_apply_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,
                   sparseMatrix* T, EwRealFn op) {
    // The shape travels with the pointer and nothing is compared with A at this level. A mismatch
    // can show up only through the status that the engine returns.
    return sparse_ew_sd(A, data, rows, cols, T, op);
}
// Mirror of sp_ew_apply_sd with the dense matrix on the left. The two are not interchangeable for
// an operation that depends on operand order: with a dense 5 and a sparse 2, a difference is 3 one
// way round and -3 the other.
int sp_ew_apply_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,
                   sparseMatrix* T, EwRealFn op) {
    // Dense arguments stay ahead of B here, while sp_ew_apply_sd puts them after A. Each order
    // belongs to its own engine routine.
    return sparse_ew_ds(data, rows, cols, B, T, op);
}
// Result goes to a plain array instead of a sparseMatrix. No length is passed with out, so the
// caller has to provide a buffer large enough for the result.
int sp_ew_dense_apply_ss(sparseMatrix* A, sparseMatrix* B, double* out, EwRealFn op) {
    // out is passed on as it came, without the initial store of 1.0 that the sp_all_ forms make,
    // because here it is the start of a result array and not a single verdict.
    return sparse_ew_dense_ss(A, B, out, op);
}
// rows and cols describe the input array data, not out. The output buffer has no shape of its own
// in this signature, which is why the descriptor form below drops the shape of its result
// descriptor.
int sp_ew_dense_apply_sd(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,
                         double* out, EwRealFn op) {
    // data and out are handed over as two separate pointers; no temporary copy is made in between,
    // so whatever the engine writes lands directly in the caller's array.
    return sparse_ew_dense_sd(A, data, rows, cols, out, op);
}
// Dense operand on the left, result in a plain array. Three other entries come through here: the
// _ds_2 form, the _ds_desc form and, by way of _ds_2, the _ds_2_desc form.
int sp_ew_dense_apply_ds(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,
                         double* out, EwRealFn op) {
    // The input block of pointer, rows and cols leads the argument list, and out follows B. data
    // and out are both double pointers, so the compiler would catch a swap only because data is
    // const.
    return sparse_ew_dense_ds(data, rows, cols, B, out, op);
}
// Counterpart for a caller's operation of the generated sp_ew_dense_..._sd_2 forms; it takes the
// same arguments as sp_ew_dense_apply_sd.
int sp_ew_dense_apply_sd_2(sparseMatrix* A, const double* data, uint64_t rows, uint64_t cols,
                           double* out, EwRealFn op) {
    // Forwarding to the first entry keeps a single place where the engine routine for this operand
    // order is chosen.
    return sp_ew_dense_apply_sd(A, data, rows, cols, out, op);
}
// The dense-left partner of the entry above, kept separate so that the operand order is still
// visible in the name.
int sp_ew_dense_apply_ds_2(const double* data, uint64_t rows, uint64_t cols, sparseMatrix* B,
                           double* out, EwRealFn op) {
    // Has to call the _ds entry and not _sd: going to the other one would need the arguments
    // rearranged and would exchange the operands of op.
    return sp_ew_dense_apply_ds(data, rows, cols, B, out, op);
}
// The descriptor is passed by value, so the pointer and shape are copied for this call, while the
// elements behind M.data remain the caller's and must stay valid until it returns.
int sp_ew_apply_sd_desc(sparseMatrix* A, sparseMatrix* T, EwRealFn op, sparseDenseOperand M) {
    // Parameters are put back in the plain form's order. The descriptor comes last in this
    // signature, but its three fields belong between A and T.
    return sp_ew_apply_sd(A, M.data, M.rows, M.cols, T, op);
}
// The sparse operand is the first parameter in this signature even though it is the right-hand
// operand of the operation; the _ds part of the name decides the order, not the position of B.
int sp_ew_apply_ds_desc(sparseMatrix* B, sparseMatrix* T, EwRealFn op, sparseDenseOperand M) {
    // M moves in front of B here, which restores dense-left order. A 2 by 3 descriptor arrives as
    // M.data, 2, 3, B.
    return sp_ew_apply_ds(M.data, M.rows, M.cols, B, T, op);
}
// Both inputs are sparse, so the one descriptor stands for the result. Elements are written
// through R.data; the copied descriptor itself brings nothing back to the caller.
int sp_ew_dense_apply_ss_desc(sparseMatrix* A, sparseMatrix* B, EwRealFn op, sparseDenseOperand R) {
    // R.rows and R.cols are not passed on, so the callee cannot tell how large the buffer is. The
    // caller must size it for the result, whatever shape the descriptor states.
    return sp_ew_dense_apply_ss(A, B, R.data, op);
}
// Two descriptors of the same type follow each other, input first and result second. The compiler
// cannot notice if they are exchanged, and the call would then write into the input's storage.
int sp_ew_dense_apply_sd_desc(sparseMatrix* A, EwRealFn op, sparseDenseOperand M,
                              sparseDenseOperand R) {
    // M contributes pointer and shape, R its pointer alone. With M as 3 by 4, the callee learns 3
    // and 4 from M and nothing about the dimensions held in R.
    return sp_ew_dense_apply_sd(A, M.data, M.rows, M.cols, R.data, op);
}
// Unlike the generated descriptor forms with the same kind of result, which have an unnamed void
// pointer after the sparse matrix, the apply forms have op in that position.
int sp_ew_dense_apply_ds_desc(sparseMatrix* B, EwRealFn op, sparseDenseOperand M,
                              sparseDenseOperand R) {
    // The result pointer follows B in the plain form, so the fields of M and R end up on either
    // side of the sparse matrix.
    return sp_ew_dense_apply_ds(M.data, M.rows, M.cols, B, R.data, op);
}
// Last link of the longest chain among the real forms: this calls the _sd_2 entry, which calls the
// plain _sd entry, which calls the engine. A change in any of those reaches callers of this
// function.
int sp_ew_dense_apply_sd_2_desc(sparseMatrix* A, EwRealFn op, sparseDenseOperand M,
                                sparseDenseOperand R) {
    // Targets the _2 entry and not the plain one, so that a change made to the _2 form also holds
    // for its descriptor form.
    return sp_ew_dense_apply_sd_2(A, M.data, M.rows, M.cols, R.data, op);
}
// Same chain as the entry above for a dense left operand. M is again the input and R the result,
// in spite of B being the first parameter.
int sp_ew_dense_apply_ds_2_desc(sparseMatrix* B, EwRealFn op, sparseDenseOperand M,
                                sparseDenseOperand R) {
    // As in the other real descriptor forms with a dense result, the shape comes from M and the
    // dimensions in R are ignored.
    return sp_ew_dense_apply_ds_2(M.data, M.rows, M.cols, B, R.data, op);
}

// The caller's operation: complex forms. A complex descriptor's imaginary
// block follows its real block.
int sp_ew_apply_ss_cplx(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn op) {
    // Uses the engine routine of the complex arithmetic operations, which yields complex results.
    // The generated comparisons go to sparse_ew_real_ss_cplx instead, so a caller's operation
    // given here is treated as arithmetic even if it computes a yes or no answer.
    return sparse_ew_ss_cplx(A, B, T, op);
}
// Complex partner of sp_ew_apply_ss_2, with the operation type as the difference in the signature.
int sp_ew_apply_ss_cplx_2(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwComplexFn op) {
    // One step of forwarding, so the choice between the complex and the real-result engine routine
    // is made in sp_ew_apply_ss_cplx alone.
    return sp_ew_apply_ss_cplx(A, B, T, op);
}
// Real and imaginary parts come as two separate arrays, not as interleaved pairs. They need not
// lie next to each other at this level; adjacency is a rule of the descriptor forms only.
int sp_ew_apply_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                        uint64_t cols, sparseMatrix* T, EwComplexFn op) {
    // One rows and cols pair serves both arrays, so re and im must have the same shape and element
    // order.
    return sparse_ew_sd_cplx(A, re, im, rows, cols, T, op);
}
// The dense left operand takes four arguments here, re, im, rows and cols, and B comes after them,
// as in the real form with its three.
int sp_ew_apply_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                        sparseMatrix* B, sparseMatrix* T, EwComplexFn op) {
    // re must stay ahead of im. Both are const double pointers, so an exchange would compile and
    // turn a value 1 + 2i into 2 + 1i.
    return sparse_ew_ds_cplx(re, im, rows, cols, B, T, op);
}
// Two output arrays are needed because the result of op is complex. The generated complex
// comparisons with a dense result take a single out array instead.
int sp_ew_dense_apply_ss_cplx(sparseMatrix* A, sparseMatrix* B, double* out_re, double* out_im,
                              EwComplexFn op) {
    // Both output pointers are passed unchanged, so the caller is free to use two unrelated
    // buffers or two halves of one block, as the descriptor form does.
    return sparse_ew_dense_ss_cplx(A, B, out_re, out_im, op);
}
// Four double pointers pass through this signature, two const for the input and two writable for
// the result. The shape between them belongs to the input pair.
int sp_ew_dense_apply_sd_cplx(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                              uint64_t cols, double* out_re, double* out_im, EwComplexFn op) {
    // Neither output array is cleared or preset before the call; what they hold afterwards depends
    // on the engine routine and op.
    return sparse_ew_dense_sd_cplx(A, re, im, rows, cols, out_re, out_im, op);
}
// Dense-left version of the complex form with a dense result. Its _2 and descriptor forms all
// arrive here, so the engine routine for this case is named in one place for a caller's operation.
int sp_ew_dense_apply_ds_cplx(const double* re, const double* im, uint64_t rows, uint64_t cols,
                              sparseMatrix* B, double* out_re, double* out_im, EwComplexFn op) {
    // Output pointers come after B and op is last, the same pattern as in the real dense-left call
    // with one more pointer on each side.
    return sparse_ew_dense_ds_cplx(re, im, rows, cols, B, out_re, out_im, op);
}
// Takes the same arguments as sp_ew_dense_apply_sd_cplx, and serves as the target of the
// _sd_cplx_2_desc form near the end.
int sp_ew_dense_apply_sd_cplx_2(sparseMatrix* A, const double* re, const double* im, uint64_t rows,
                                uint64_t cols, double* out_re, double* out_im, EwComplexFn op) {
    // All eight arguments go on in the same order, so the two entries can differ only if this line
    // is changed.
    return sp_ew_dense_apply_sd_cplx(A, re, im, rows, cols, out_re, out_im, op);
}
// Dense-left partner of the entry above; the generated basic operations have the same pair of _2
// forms.
int sp_ew_dense_apply_ds_cplx_2(const double* re, const double* im, uint64_t rows, uint64_t cols,
                                sparseMatrix* B, double* out_re, double* out_im, EwComplexFn op) {
    // B stays between the input shape and the output pointers, as the dense-left signature
    // requires.
    return sp_ew_dense_apply_ds_cplx(re, im, rows, cols, B, out_re, out_im, op);
}
// A complex descriptor has one data pointer for two blocks, so it must hold twice rows times cols
// doubles. A 3 by 4 operand needs 24: elements 0 to 11 are real parts and 12 to 23 imaginary
// parts.
int sp_ew_apply_sd_cplx_desc(sparseMatrix* A, sparseMatrix* T, EwComplexFn op,
                             sparseDenseOperand M) {
    // The offset is in doubles, not bytes. Since it is the whole element count, it is the same for
    // row-wise and column-wise storage, but it leaves no room for padding between the blocks.
    return sp_ew_apply_sd_cplx(A, M.data, M.data + M.rows * M.cols, M.rows, M.cols, T, op);
}
// Sparse matrix first in the signature, dense operand first in the operation, as in the real
// sp_ew_apply_ds_desc.
int sp_ew_apply_ds_cplx_desc(sparseMatrix* B, sparseMatrix* T, EwComplexFn op,
                             sparseDenseOperand M) {
    // Splits M into the pair that the plain form expects. For a 2 by 5 descriptor, im points 10
    // elements past re; for one with no rows or no columns, both pointers are equal and there are
    // no elements to read.
    return sp_ew_apply_ds_cplx(M.data, M.data + M.rows * M.cols, M.rows, M.cols, B, T, op);
}
// In contrast to the real form, the dimensions of R matter here: they fix where the imaginary
// results go. They must match the shape of the result, or the imaginary block starts at the wrong
// element.
int sp_ew_dense_apply_ss_cplx_desc(sparseMatrix* A, sparseMatrix* B, EwComplexFn op,
                                   sparseDenseOperand R) {
    // For a 2 by 3 result, real parts start at R.data and imaginary parts at R.data + 6. If R
    // stated 2 by 2, the second block would start at element 4 and overlap the last two real
    // parts.
    return sp_ew_dense_apply_ss_cplx(A, B, R.data, R.data + R.rows * R.cols, op);
}
// Both descriptors use the layout of a real block followed by an imaginary block, so input and
// result each need storage for twice their element count.
int sp_ew_dense_apply_sd_cplx_desc(sparseMatrix* A, EwComplexFn op, sparseDenseOperand M,
                                   sparseDenseOperand R) {
    // Each split uses the descriptor's own dimensions: M places the input's imaginary block and R
    // that of the result. R's shape is used for this pointer and then dropped, since the plain
    // form receives just M.rows and M.cols.
    return sp_ew_dense_apply_sd_cplx(A, M.data, M.data + M.rows * M.cols, M.rows, M.cols, R.data,
                                     R.data + R.rows * R.cols, op);
}
// M is the left operand and R the result, although the sparse right operand is listed first. The
// descriptors share a type, so their order has to be kept by the caller.
int sp_ew_dense_apply_ds_cplx_desc(sparseMatrix* B, EwComplexFn op, sparseDenseOperand M,
                                   sparseDenseOperand R) {
    // Six values describe the two dense matrices: re, im, rows and cols from M ahead of B, then
    // the two output pointers from R after it.
    return sp_ew_dense_apply_ds_cplx(M.data, M.data + M.rows * M.cols, M.rows, M.cols, B, R.data,
                                     R.data + R.rows * R.cols, op);
}
// Descriptor form of the _2 entry, reaching the engine in three further calls: the _sd_cplx_2
// form, the plain _sd_cplx form and the engine routine.
int sp_ew_dense_apply_sd_cplx_2_desc(sparseMatrix* A, EwComplexFn op, sparseDenseOperand M,
                                     sparseDenseOperand R) {
    // The blocks are split here and not further down, because the entries below work with separate
    // real and imaginary pointers and know nothing of descriptors.
    return sp_ew_dense_apply_sd_cplx_2(A, M.data, M.data + M.rows * M.cols, M.rows, M.cols, R.data,
                                       R.data + R.rows * R.cols, op);
}
// Completes the set for a caller's operation, with the same argument order as its sparse-left
// partner above: sparse matrix, op, input, result.
int sp_ew_dense_apply_ds_cplx_2_desc(sparseMatrix* B, EwComplexFn op, sparseDenseOperand M,
                                     sparseDenseOperand R) {
    // Any change to the block layout of complex descriptors has to be made here and in the other
    // complex descriptor forms together, the generated ones included, as each works out the
    // imaginary pointer for itself.
    return sp_ew_dense_apply_ds_cplx_2(M.data, M.data + M.rows * M.cols, M.rows, M.cols, B, R.data,
                                       R.data + R.rows * R.cols, op);
}
