// The operands of the sparse operator forms: views, complex copies and
// release.
#include "ops/sparse_operands.h"

#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "sparse_api.h"
#include "sparse_value.h"

namespace ops {

// Borrows the slot's data without copying, so the slot must stay alive and unchanged while the
// view is read.
SparseOperand::SparseOperand(const ValueDescriptor* v) {
    switch (type_code(v)) {
    case SPARSEMAT:
        sparse = true;
        handle_ = static_cast<sparseMatrix*>(v->data);
        break;
    case SCALAR:
        re = &v->inl.d;
        // Returns early to keep the defaults: 1 x 1 and real.
        return;
    default:
        re = static_cast<const double*>(v->data);
        break;
    }
    complex = value_is_complex(v);
    rows = uint64_t(v->rows);
    cols = uint64_t(v->cols);
    // The imaginary block follows the whole real block: for 2 x 3, im starts at re + 6.
    if (!sparse && complex) im = re + rows * cols;
}

// The borrowed data isn't touched, since callers may have released the slot already.
SparseOperand::~SparseOperand() {
    if (copy_) sp_destroy(copy_);
    free(zeros_);
}

int SparseOperand::make_complex() {
    if (complex) return 0;
    if (sparse) return sparse_complex_copy(handle_, rows, cols, &copy_);
    const uint64_t n = rows * cols;
    // At least one element is requested, so a null result means failure even for an empty operand.
    zeros_ = static_cast<double*>(calloc(n > 0 ? n : 1, sizeof(double)));
    if (!zeros_) return ERR_NO_MEMORY;
    im = zeros_;
    return 0;
}

int sparse_complex_copy(sparseMatrix* A, uint64_t rows, uint64_t cols, sparseMatrix** out) {
    const uint64_t e = sp_get_property(A, 253);
    // Four runs of e doubles: real parts, imaginary parts, rows, columns. With e = 3 they start at
    // 0, 3, 6 and 9.
    auto* work = static_cast<double*>(malloc((e > 0 ? 4 * e : 1) * sizeof(double)));
    if (!work) return ERR_NO_MEMORY;
    double* values = work;
    double* rows_of = work + 2 * e;
    double* cols_of = work + 3 * e;
    memset(work + e, 0, e * sizeof(double));
    if (int st = sp_get_nonzeros_real(A, 222, values, rows_of, cols_of)) {
        free(work);
        return sparse_status_to_error(st);
    }
    sparseMatrix* C = sp_begin_complex(rows, cols);
    if (!C) {
        free(work);
        return ERR_NO_MEMORY;
    }
    int st = sp_insert_entries_complex(C, e, values, rows_of, cols_of, 222);
    if (!st) st = sparse_end_result(C);
    free(work);
    if (st) {
        sp_destroy(C);
        return sparse_status_to_error(st);
    }
    *out = C;
    return 0;
}

// Dense v->data keeps its old address after the free, so the caller must overwrite or drop the
// slot.
void release_operand(WorkspaceInfo* ws, ValueDescriptor* v) {
    switch (type_code(v)) {
    case SCALAR:
        return;
    case SPARSEMAT:
        if (value_owns_data(v)) sparse_value_free(v);
        return;
    default:
        if (ws) value_drop_metadata(ws, v);
        if (value_owns_data(v)) free(v->data);
        return;
    }
}

} // namespace ops
