// The matrix product "*" with sparse operands: a sparse matrix times a sparse
// matrix (sparse result), a sparse matrix times a dense column or matrix and
// a dense matrix times a sparse one (dense results); a single element on
// either side is the element-wise product.
#include <cstdlib>

#include "elementwise.h"
#include "ops/ops_common.h"
#include "ops/sparse_operands.h"
#include "ops/sparse_product.h"
#include "sparse_products.h"
#include "sparse_value.h"

namespace {

// A sparse m x k matrix times a dense k x n block: a new dense m x n MAT in
// the left slot.
int times_dense(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    ops::SparseOperand a(left), b(right);
    if (b.rows != a.cols) return ERR_INCOMPATIBLE_DIMENSIONS;
    const uint64_t m = a.rows, n = b.cols, mn = m * n;
    const bool complex = a.complex || b.complex;
    if (complex) {
        if (int rc = a.make_complex()) return rc;
        if (int rc = b.make_complex()) return rc;
    }
    const uint64_t words = complex ? 2 * mn : mn;
    auto* out = static_cast<double*>(malloc((words > 0 ? words : 1) * sizeof(double)));
    if (!out) return ERR_NO_MEMORY;
    int st;
    if (n == 1)
        st = complex ? sp_times_vector_complex(a.matrix(), b.re, b.im, out, out + m)
                     : sp_times_vector_real(a.matrix(), b.re, out);
    else
        st = complex ? sp_times_matrix_complex(a.matrix(), b.re, b.im, n, n, out, out + mn)
                     : sp_times_matrix_real(a.matrix(), b.re, n, out);
    if (st) {
        free(out);
        return sparse_status_to_error(st);
    }
    ops::release_operand(nullptr, left);
    ops::release_operand(ws, right);
    left->type = MAT | (complex ? tw::COMPLEX : 0);
    left->data = out;
    left->count = words;
    left->rows = int64_t(m);
    left->cols = int64_t(n);
    return 0;
}

// Two sparse matrices whose inner orders agree: a sparse result.
int times_sparse(ValueDescriptor* left, ValueDescriptor* right) {
    ops::SparseOperand a(left), b(right);
    const bool complex = a.complex || b.complex;
    if (complex) {
        if (int rc = a.make_complex()) return rc;
        if (int rc = b.make_complex()) return rc;
    }
    sparseMatrix* R = complex ? sp_begin_complex(a.rows, b.cols) : sp_begin_real(a.rows, b.cols);
    if (!R) return ERR_NO_MEMORY;
    int st = complex ? sp_multiply_complex(a.matrix(), b.matrix(), R)
                     : sp_multiply_real(a.matrix(), b.matrix(), R);
    // A product without a nonzero leaves R new, which the complex end refuses:
    // it is still a finished matrix, of zeros.
    if (!st && sparse_get_state(R) == SPARSE_STATE_NEW) sparse_set_state(R, SPARSE_STATE_OPEN);
    if (!st) st = sparse_end_result(R);
    if (st) {
        sp_destroy(R);
        return sparse_status_to_error(st);
    }
    ops::release_operand(nullptr, left);
    ops::release_operand(nullptr, right);
    left->type = (left->type & ~(tw::NOT_OWNED | tw::COMPLEX)) | (complex ? tw::COMPLEX : 0);
    left->data = R;
    left->count = ops::SPARSE_SLOT_WORDS;
    left->cols = int64_t(b.cols);
    return 0;
}

// A dense m x k block times a sparse k x n matrix: row i of the result is
// A' times row i of the block, a new dense m x n MAT in the left slot.
int dense_times_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    ops::SparseOperand d(left), a(right);
    if (d.cols != a.rows) return ERR_INCOMPATIBLE_DIMENSIONS;
    const uint64_t m = d.rows, k = d.cols, n = a.cols, mn = m * n;
    const bool complex = a.complex || d.complex;
    if (complex) {
        if (int rc = a.make_complex()) return rc;
        if (int rc = d.make_complex()) return rc;
    }
    const uint64_t words = complex ? 2 * mn : mn;
    auto* out = static_cast<double*>(calloc(words > 0 ? words : 1, sizeof(double)));
    if (!out) return ERR_NO_MEMORY;
    int st = 0;
    for (uint64_t i = 0; i < m && !st; ++i)
        st = complex ? sparse_times_vector_complex(SPARSE_TRANSPOSE, a.matrix(), d.re + i * k,
                                                   d.im + i * k, 1, out + i * n, out + mn + i * n,
                                                   1, 1.0, 0.0)
                     : sparse_times_vector_alpha_real(SPARSE_TRANSPOSE, a.matrix(), d.re + i * k, 1,
                                                      out + i * n, 1, 1.0);
    if (st) {
        free(out);
        return sparse_status_to_error(st);
    }
    ops::release_operand(ws, left);
    ops::release_operand(nullptr, right);
    left->type = MAT | (complex ? tw::COMPLEX : 0);
    left->data = out;
    left->count = words;
    left->rows = int64_t(m);
    left->cols = int64_t(n);
    return 0;
}

bool one_element(const ValueDescriptor* v) {
    return v->rows * v->cols == 1;
}

} // namespace

int sparse_matrix_product(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    const uint32_t rt = type_code(right);
    if (type_code(left) != SPARSEMAT) {
        // A dense matrix of more than one element times a sparse one.
        if (right->type & tw::EMPTY) return ERR_NOT_INITIALIZED;
        if (one_element(right) || one_element(left)) return dotmult_dense_sparse(ws, left, right);
        return dense_times_sparse(ws, left, right);
    }
    if (left->type & tw::EMPTY) return ERR_NOT_INITIALIZED;
    switch (rt) {
    case SPARSEMAT:
        if (right->type & tw::EMPTY) return ERR_NOT_INITIALIZED;
        if (one_element(left) || one_element(right)) return dotmult_sparse_sparse(left, right);
        if (left->cols != right->rows) return ERR_INCOMPATIBLE_DIMENSIONS;
        return times_sparse(left, right);
    case SCALAR:
        return dotmult_sparse_scalar(left, right);
    case MAT:
        if (one_element(left) || one_element(right)) return dotmult_sparse_dense(ws, left, right);
        return times_dense(ws, left, right);
    default:
        return ERR_TYPE_MISMATCH;
    }
}
