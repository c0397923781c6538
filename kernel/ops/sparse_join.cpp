// The joins "|" and "~" of two sparse matrices that both hold values: a new
// matrix with the left's entries over (beside) the right's, complex when
// either is, a real operand standing in as its complex copy.
#include "ops/ops_common.h"
#include "ops/sparse_operands.h"
#include "sparse_api.h"
#include "sparse_transform.h"
#include "sparse_value.h"

namespace {

// The Sparse BLAS code of an operand taken as it is.
constexpr int NO_TRANSPOSE = 111;

// The shapes have been checked (equal columns for a vertical join, equal
// rows for a horizontal one); on failure both slots are unchanged.
int join(ValueDescriptor* left, ValueDescriptor* right, bool vertical) {
    ops::SparseOperand l(left), r(right);
    const bool complex = l.complex || r.complex;
    const uint64_t rows = vertical ? l.rows + r.rows : l.rows;
    const uint64_t cols = vertical ? l.cols : l.cols + r.cols;
    if (complex) {
        if (int rc = l.make_complex()) return rc;
        if (int rc = r.make_complex()) return rc;
    }
    sparseMatrix* R = complex ? sp_begin_complex(rows, cols) : sp_begin_real(rows, cols);
    if (!R) return ERR_NO_MEMORY;
    int st;
    if (!complex) {
        // The vertical join leaves the result finished as its left operand is.
        st = vertical ? sparse_join_vertical_real(l.matrix(), r.matrix(), R)
                      : sparse_join_horizontal_real(l.matrix(), r.matrix(), R);
        if (!st && !vertical) st = sparse_end_result(R);
    } else {
        st = vertical ? sparse_join_vertical_complex(NO_TRANSPOSE, l.matrix(), NO_TRANSPOSE,
                                                     r.matrix(), R, 1.0, 0.0, 1.0, 0.0)
                      : sparse_join_horizontal_complex(NO_TRANSPOSE, l.matrix(), NO_TRANSPOSE,
                                                       r.matrix(), R, 1.0, 0.0, 1.0, 0.0);
        if (!st) st = sparse_end_result(R);
    }
    if (st) {
        sp_destroy(R);
        return sparse_status_to_error(st);
    }
    if (value_owns_data(right)) sparse_value_free(right);
    if (value_owns_data(left)) sparse_value_free(left);
    left->type &= ~tw::NOT_OWNED;
    if (complex) left->type |= tw::COMPLEX;
    left->data = R;
    left->rows = int64_t(rows);
    left->cols = int64_t(cols);
    return 0;
}

} // namespace

int vcat_sparse(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    return join(left, right, true);
}
int hcat_sparse(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    return join(left, right, false);
}
