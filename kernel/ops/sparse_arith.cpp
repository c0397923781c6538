// The sparse forms of "+", "-", ".*" and "./": a sparse matrix with another,
// with a dense matrix or with a scalar, in either order. The sparse library
// computes every position; this layer brings the complex kinds together,
// chooses whether the result stays sparse (per family and operand pair) and
// installs it in the left slot.
#include <cstdlib>

#include "elementwise.h"
#include "ops/ops_common.h"
#include "ops/sparse_operands.h"
#include "sparse_value.h"
#include "sparse_wrappers.h"

namespace {

using ops::conforms;
using ops::release_operand;
using ops::SPARSE_SLOT_WORDS;
using ops::SparseOperand;

// The library entries of one operation: sparse results (new matrix T last)
// and dense results (row-major blocks), for real and complex operands; the
// sparse operand of a sparse-dense pair is named first in the entry's name.
struct SparseOperation {
    int (*ss)(sparseMatrix*, sparseMatrix*, sparseMatrix*);
    int (*ss_cplx)(sparseMatrix*, sparseMatrix*, sparseMatrix*);
    int (*dense_ss)(sparseMatrix*, sparseMatrix*, double*);
    int (*dense_ss_cplx)(sparseMatrix*, sparseMatrix*, double*, double*);
    int (*sd)(sparseMatrix*, const double*, uint64_t, uint64_t, sparseMatrix*);
    int (*sd_cplx)(sparseMatrix*, const double*, const double*, uint64_t, uint64_t, sparseMatrix*);
    int (*ds)(const double*, uint64_t, uint64_t, sparseMatrix*, sparseMatrix*);
    int (*ds_cplx)(const double*, const double*, uint64_t, uint64_t, sparseMatrix*, sparseMatrix*);
    int (*dense_sd)(sparseMatrix*, const double*, uint64_t, uint64_t, double*);
    int (*dense_sd_cplx)(sparseMatrix*, const double*, const double*, uint64_t, uint64_t, double*,
                         double*);
    int (*dense_ds)(const double*, uint64_t, uint64_t, sparseMatrix*, double*);
    int (*dense_ds_cplx)(const double*, const double*, uint64_t, uint64_t, sparseMatrix*, double*,
                         double*);
    // A real sparse operand with a scalar into a new matrix made by the
    // library, or no matrix when that form does not apply.
    int (*sd_new)(sparseMatrix*, const double*, uint64_t, uint64_t, sparseMatrix**);
    int (*ds_new)(const double*, uint64_t, uint64_t, sparseMatrix*, sparseMatrix**);
    // Which pairs keep a sparse result: two sparse operands; a sparse left
    // with a dense or scalar right; a dense or scalar left with a sparse right.
    bool sparse_ss, sparse_sd, sparse_ds;
};

#define ORVIK_SPARSE_OPERATION(op, ss, sd, ds)                                                     \
    SparseOperation {                                                                              \
        sp_ew_##op##_ss, sp_ew_##op##_ss_cplx, sp_ew_dense_##op##_ss, sp_ew_dense_##op##_ss_cplx,  \
            sp_ew_##op##_sd, sp_ew_##op##_sd_cplx, sp_ew_##op##_ds, sp_ew_##op##_ds_cplx,          \
            sp_ew_dense_##op##_sd, sp_ew_dense_##op##_sd_cplx, sp_ew_dense_##op##_ds,              \
            sp_ew_dense_##op##_ds_cplx, sp_ew_##op##_sd_new, sp_ew_##op##_ds_new, ss, sd, ds       \
    }

// A sum or difference with a dense operand fills every position, so only two
// sparse operands keep a sparse result; a product keeps the zeros of its
// sparse factor; a quotient by a sparse matrix has 0/0 at every unstored
// position, so only a sparse dividend over a dense divisor stays sparse.
const SparseOperation add_op = ORVIK_SPARSE_OPERATION(add, true, false, false);
const SparseOperation sub_op = ORVIK_SPARSE_OPERATION(sub, true, false, false);
const SparseOperation mul_op = ORVIK_SPARSE_OPERATION(mul, true, true, true);
const SparseOperation div_op = ORVIK_SPARSE_OPERATION(div, false, true, false);
// An extreme with a dense operand fills every position; two sparse operands
// stay sparse.
const SparseOperation max_op = ORVIK_SPARSE_OPERATION(max, true, false, false);
const SparseOperation min_op = ORVIK_SPARSE_OPERATION(min, true, false, false);

// The library call of the pair into a sparse result T.
int run_sparse(const SparseOperation& f, const SparseOperand& l, const SparseOperand& r,
               bool complex, sparseMatrix* T) {
    if (l.sparse && r.sparse)
        return complex ? f.ss_cplx(l.matrix(), r.matrix(), T) : f.ss(l.matrix(), r.matrix(), T);
    if (l.sparse)
        return complex ? f.sd_cplx(l.matrix(), r.re, r.im, r.rows, r.cols, T)
                       : f.sd(l.matrix(), r.re, r.rows, r.cols, T);
    return complex ? f.ds_cplx(l.re, l.im, l.rows, l.cols, r.matrix(), T)
                   : f.ds(l.re, l.rows, l.cols, r.matrix(), T);
}

// The library call of the pair into a dense result (imaginary block im).
int run_dense(const SparseOperation& f, const SparseOperand& l, const SparseOperand& r,
              bool complex, double* re, double* im) {
    if (l.sparse && r.sparse)
        return complex ? f.dense_ss_cplx(l.matrix(), r.matrix(), re, im)
                       : f.dense_ss(l.matrix(), r.matrix(), re);
    if (l.sparse)
        return complex ? f.dense_sd_cplx(l.matrix(), r.re, r.im, r.rows, r.cols, re, im)
                       : f.dense_sd(l.matrix(), r.re, r.rows, r.cols, re);
    return complex ? f.dense_ds_cplx(l.re, l.im, l.rows, l.cols, r.matrix(), re, im)
                   : f.dense_ds(l.re, l.rows, l.cols, r.matrix(), re);
}

int sparse_form(const SparseOperation& f, WorkspaceInfo* ws, ValueDescriptor* left,
                ValueDescriptor* right) {
    SparseOperand l(left), r(right);
    if (!conforms(l.rows, r.rows) || !conforms(l.cols, r.cols)) return ERR_INCOMPATIBLE_DIMENSIONS;
    const uint64_t rows = l.rows > r.rows ? l.rows : r.rows;
    const uint64_t cols = l.cols > r.cols ? l.cols : r.cols;
    const bool complex = l.complex || r.complex;
    if (complex) {
        if (int rc = l.make_complex()) return rc;
        if (int rc = r.make_complex()) return rc;
    }
    const bool sparse_result = l.sparse && r.sparse ? f.sparse_ss
                               : l.sparse           ? f.sparse_sd
                                                    : f.sparse_ds;
    const uint32_t left_flags = type_code(left) == SPARSEMAT
                                    ? left->type & ~(tw::NOT_OWNED | tw::COMPLEX | tw::TYPE_MASK)
                                    : 0;
    if (sparse_result) {
        // A real sparse matrix with a scalar whose rows the library can make
        // flat with the result comes back made; any other result is begun
        // here and filled.
        sparseMatrix* T = nullptr;
        int st = 0;
        if (!complex && l.sparse != r.sparse)
            st = l.sparse ? f.sd_new(l.matrix(), r.re, r.rows, r.cols, &T)
                          : f.ds_new(l.re, l.rows, l.cols, r.matrix(), &T);
        if (st) return sparse_status_to_error(st);
        if (!T) {
            T = complex ? sp_begin_complex(rows, cols) : sp_begin_real(rows, cols);
            if (!T) return ERR_NO_MEMORY;
            st = run_sparse(f, l, r, complex, T);
        }
        if (!st) st = sparse_end_result(T);
        if (st) {
            sp_destroy(T);
            return sparse_status_to_error(st);
        }
        release_operand(ws, left);
        release_operand(ws, right);
        left->type = SPARSEMAT | left_flags | (complex ? tw::COMPLEX : 0);
        left->data = T;
        left->count = SPARSE_SLOT_WORDS;
    } else {
        const uint64_t n = rows * cols;
        const uint64_t words = complex ? 2 * n : n;
        auto* out = static_cast<double*>(malloc((words ? words : 1) * sizeof(double)));
        if (!out) return ERR_NO_MEMORY;
        if (int st = run_dense(f, l, r, complex, out, out + n)) {
            free(out);
            return sparse_status_to_error(st);
        }
        release_operand(ws, left);
        release_operand(ws, right);
        left->type = MAT | (complex ? tw::COMPLEX : 0);
        left->data = out;
        left->count = words;
    }
    left->rows = int64_t(rows);
    left->cols = int64_t(cols);
    return 0;
}

} // namespace

int plus_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(add_op, ws, l, r);
}
int minus_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(sub_op, ws, l, r);
}
int dotmult_sparse_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(mul_op, nullptr, l, r);
}
int dotmult_sparse_scalar(ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(mul_op, nullptr, l, r);
}
int dotmult_scalar_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(mul_op, nullptr, l, r);
}
int dotmult_sparse_dense(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(mul_op, ws, l, r);
}
int dotmult_dense_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(mul_op, ws, l, r);
}
int dotdiv_sparse_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(div_op, nullptr, l, r);
}
int dotdiv_sparse_scalar(ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(div_op, nullptr, l, r);
}
int dotdiv_scalar_sparse(ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(div_op, nullptr, l, r);
}
int dotdiv_sparse_dense(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(div_op, ws, l, r);
}
int dotdiv_dense_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(div_op, ws, l, r);
}
int maxv_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(max_op, ws, l, r);
}
int minv_sparse(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return sparse_form(min_op, ws, l, r);
}
