// The N-dimensional form shared by the element-wise families: operand views,
// the scalar collapse, the result block (an operand's own block when an
// inline scalar meets an owned array of the result's size) and the walk of
// the slice plan with the family's shape kernels.
#include <cstdlib>
#include <new>

#include "df_metadata.h"
#include "huge_pages.h"
#include "ops/array_plan.h"
#include "ops/ops_common.h"

namespace ops {
namespace {

void run_arithmetic(const ElementwiseFamily& f, const NdPlan& p, double* out, const NdOperand& l,
                    const NdOperand& r) {
    for (int64_t s = 0; s < p.slices; ++s) {
        double* o = out + s * p.out_step;
        const double* a = l.data + s * p.left_step;
        const double* b = r.data + s * p.right_step;
        switch (p.shape) {
        case SHAPE_SCALAR_MATRIX:
            f.scalar_matrix(o, a, b, p.a, l.imag, r.imag);
            break;
        case SHAPE_MATRIX_SCALAR:
            f.matrix_scalar(o, a, b, p.a, l.imag, r.imag);
            break;
        case SHAPE_MATRIX_VECTOR:
            f.matrix_vector(o, a, b, p.a, p.b, p.row_flag, l.imag, r.imag);
            break;
        case SHAPE_VECTOR_MATRIX:
            f.vector_matrix(o, a, b, p.a, p.b, p.row_flag, l.imag, r.imag);
            break;
        case SHAPE_SAME_SHAPE:
            f.same_shape(o, a, b, p.a, l.imag, r.imag);
            break;
        case SHAPE_COLUMN_ROW:
            f.column_row(o, a, b, p.a, p.b, l.imag, r.imag);
            break;
        case SHAPE_ROW_COLUMN:
            f.row_column(o, a, b, p.a, p.b, l.imag, r.imag);
            break;
        }
    }
}

void run_relational(const RelationalKernels& k, const WorkspaceInfo* ws, const NdPlan& p,
                    double* out, const NdOperand& l, const NdOperand& r) {
    for (int64_t s = 0; s < p.slices; ++s) {
        double* o = out + s * p.out_step;
        const double* a = l.data + s * p.left_step;
        const double* b = r.data + s * p.right_step;
        switch (p.shape) {
        case SHAPE_SCALAR_MATRIX:
            k.scalar_matrix(ws, o, a, b, p.a, l.imag, r.imag);
            break;
        case SHAPE_MATRIX_SCALAR:
            k.matrix_scalar(ws, o, a, b, p.a, l.imag, r.imag);
            break;
        case SHAPE_MATRIX_VECTOR:
            k.matrix_vector(ws, o, a, b, p.a, p.b, p.row_flag, l.imag, r.imag);
            break;
        case SHAPE_VECTOR_MATRIX:
            k.vector_matrix(ws, o, a, b, p.a, p.b, p.row_flag, l.imag, r.imag);
            break;
        case SHAPE_SAME_SHAPE:
            k.same_shape(ws, o, a, b, p.a, l.imag, r.imag);
            break;
        case SHAPE_COLUMN_ROW:
            k.column_row(ws, o, a, b, p.a, p.b, l.imag, r.imag);
            break;
        case SHAPE_ROW_COLUMN:
            k.row_column(ws, o, a, b, p.a, p.b, l.imag, r.imag);
            break;
        }
    }
}

// Frees an operand's block unless it owns none or the result took it over.
void free_operand(ValueDescriptor* v, const double* kept) {
    if (type_code(v) != SCALAR && value_owns_data(v) && v->data != kept) free(v->data);
}

int array_driver(const ElementwiseFamily& f, WorkspaceInfo* ws, ValueDescriptor* left,
                 ValueDescriptor* right) {
    // An array result is never a dataframe; the comparison drivers have
    // dropped the metadata already.
    if (!f.relational) {
        if (type_code(left) == MAT) value_drop_metadata(ws, left);
        if (type_code(right) == MAT) value_drop_metadata(ws, right);
    }
    NdOperand l, r;
    if (int rc = nd_operand(left, &l)) return rc;
    if (int rc = nd_operand(right, &r)) return rc;

    if ((l.one && !l.complex && nd_single_order(r)) ||
        (r.one && !r.complex && nd_single_order(l))) {
        const double x = f.relational ? f.relational->scalar(ws, l.data[0], r.data[0])
                                      : f.scalar(l.data[0], r.data[0]);
        free_operand(left, nullptr);
        free_operand(right, nullptr);
        left->inl.d = x;
        left->type = tw::SCALAR_WORD;
        return 0;
    }

    NdPlan p;
    if (int rc = nd_plan(l, r, &p)) return rc;
    const bool complex = !f.relational && (l.complex || r.complex);
    const int64_t d = static_cast<int64_t>(p.orders.size());
    const uint64_t words = static_cast<uint64_t>(d + p.n * (complex ? 2 : 1));

    // An inline scalar against an owned array of the result's size: the
    // array's block is rewritten where it lies.
    double* out = nullptr;
    if (type_code(left) == SCALAR && type_code(right) == ARRAY && value_owns_data(right) &&
        right->count == words)
        out = static_cast<double*>(right->data);
    else if (type_code(right) == SCALAR && type_code(left) == ARRAY && value_owns_data(left) &&
             left->count == words)
        out = static_cast<double*>(left->data);
    else if ((out = static_cast<double*>(malloc(words * sizeof(double)))))
        advise_huge_pages(out, words * sizeof(double));
    if (!out) return ERR_NO_MEMORY;

    copy_doubles(out, p.orders.data(), static_cast<uint64_t>(d));
    if (f.relational)
        run_relational(*f.relational, ws, p, out + d, l, r);
    else
        run_arithmetic(f, p, out + d, l, r);

    // A left array keeps its other flags; any other left becomes a plain
    // owned array.
    free_operand(left, out);
    if (type_code(left) == ARRAY)
        left->type &= ~(tw::NOT_OWNED | tw::COMPLEX);
    else
        left->type = ARRAY;
    if (complex) left->type |= tw::COMPLEX;
    free_operand(right, out);
    left->data = out;
    left->count = words;
    left->rows = d;
    left->cols = 0;
    return 0;
}

} // namespace

int array_elementwise(const ElementwiseFamily& family, WorkspaceInfo* ws, ValueDescriptor* left,
                      ValueDescriptor* right) {
    try {
        return array_driver(family, ws, left, right);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

} // namespace ops
