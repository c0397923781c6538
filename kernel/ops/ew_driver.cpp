// The common driver of the dense element-wise families: type dispatch, shape
// class, result block and the finishing of the left slot.
#include <cstdlib>
#include <new>

#include "df_metadata.h"
#include "huge_pages.h"
#include "ops/ops_common.h"

namespace ops {
namespace {

// Combines two operands element by element and leaves the result in the left slot. The driver
// first settles types: two SCALARs are computed in place, ARRAY and SPARSEMAT pairs go to the
// family's own forms, and strings become matrices or are refused. What remains is viewed as dense,
// classed by shape and given a result block, which may be an operand's own. One kernel of the
// family fills that block, and only then are the descriptors rewritten and the old blocks freed.
// Relational families take the same path with kernels that also receive the workspace, and their
// result is real.
enum OperandClass { ONE_ELEMENT, VECTOR, FULL };

// A dense operand as the kernels see it: a SCALAR is a real 1 x 1 over its
// inline word, whatever its complex bit says.
struct DenseView {
    // For a SCALAR this points into the descriptor itself, so the descriptor must stay unchanged
    // until the kernel has run.
    const double* data;
    int64_t rows;
    int64_t cols;
    // Elements, not words; in a complex operand it is also the distance from a real part to its
    // imaginary part.
    int64_t n;
    bool complex;
};

DenseView dense_view(ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return {&v->inl.d, 1, 1, 1, false};
    return {static_cast<const double*>(v->data), v->rows, v->cols, v->rows * v->cols,
            value_is_complex(v)};
}

OperandClass operand_class(int64_t rows, int64_t cols) {
    // Tested first, because a 1 x 1 would also pass the vector test below.
    if (rows * cols == 1) return ONE_ELEMENT;
    if (rows == 1 || cols == 1) return VECTOR;
    return FULL;
}

// The block the result is written into: an owned operand block of exactly
// `words` words among the candidates of the shape, else a new one.
double* result_block(ElementwiseShape shape, bool reuse, const ValueDescriptor* left,
                     const ValueDescriptor* right, uint64_t words) {
    // A zero-sized operand still gets a block, so that a null result means
    // exhausted memory.
    const size_t bytes = (words ? words : 1) * sizeof(double);
    double* out = nullptr;
    if (reuse) {
        // Only an operand walked in step with the result is a candidate. A broadcast operand is
        // read again for later elements, so writing over it would corrupt them.
        switch (shape) {
        case SHAPE_SCALAR_MATRIX:
        case SHAPE_VECTOR_MATRIX:
            out = result_buffer1(right, words);
            break;
        case SHAPE_MATRIX_SCALAR:
        case SHAPE_MATRIX_VECTOR:
            out = result_buffer1(left, words);
            break;
        case SHAPE_SAME_SHAPE:
            out = result_buffer2(left, right, words);
            break;
        case SHAPE_COLUMN_ROW:
        case SHAPE_ROW_COLUMN:
            // Both operands are broadcast here, so neither block may be reused even if the size
            // fits: a column of 2 complex elements holds 4 words, as many as a real 2 x 2 result.
            out = static_cast<double*>(malloc(bytes));
            break;
        }
    } else {
        out = static_cast<double*>(malloc(bytes));
    }
    // Only a fresh block is advised: an operand's block has had its pages.
    if (out && out != left->data && out != right->data) advise_huge_pages(out, bytes);
    return out;
}

// Refuses uninitialised sparse operands, then hands the pair to the family's
// sparse forms.
int sparse_route(const ElementwiseFamily& f, WorkspaceInfo* ws, ValueDescriptor* left,
                 ValueDescriptor* right) {
    if (type_code(left) == SPARSEMAT) {
        const uint32_t rt = type_code(right);
        const bool taken = rt == SCALAR || rt == MAT || rt == SPARSEMAT;
        // The flag decides which error wins when the left is empty and the right has an
        // unsupported type: a type mismatch if set, otherwise not initialised.
        if (!taken && f.sparse_types_before_empty) return ERR_TYPE_MISMATCH;
        if (left->type & tw::EMPTY) return ERR_NOT_INITIALIZED;
        if (!taken) return ERR_TYPE_MISMATCH;
    }
    // The left needs no type check here: if it is not sparse, the driver has already reduced it to
    // a SCALAR or a matrix.
    if (type_code(right) == SPARSEMAT && (right->type & tw::EMPTY)) return ERR_NOT_INITIALIZED;
    return f.sparse_form(ws, left, right);
}

// A STRING operand as the family takes it: its one-element matrix, or 71.
int string_operand(const ElementwiseFamily& f, ValueDescriptor* v) {
    if (!f.strings_as_numbers) return ERR_TYPE_MISMATCH;
    // The column count includes the closing NUL, so dotne's limit of 9 admits 8 characters.
    if (f.relational && v->cols > f.relational->max_string_cols) return ERR_TYPE_MISMATCH;
    return value_string_to_char_matrix(v);
}

void run_relational(const RelationalKernels& k, const WorkspaceInfo* ws, ElementwiseShape shape,
                    int row_flag, double* out, const DenseView& l, const DenseView& r, int64_t li,
                    int64_t ri) {
    switch (shape) {
    case SHAPE_SCALAR_MATRIX:
        k.scalar_matrix(ws, out, l.data, r.data, r.n, li, ri);
        break;
    case SHAPE_MATRIX_SCALAR:
        k.matrix_scalar(ws, out, l.data, r.data, l.n, li, ri);
        break;
    case SHAPE_MATRIX_VECTOR:
        k.matrix_vector(ws, out, l.data, r.data, l.rows, l.cols, row_flag, li, ri);
        break;
    case SHAPE_VECTOR_MATRIX:
        k.vector_matrix(ws, out, l.data, r.data, r.rows, r.cols, row_flag, li, ri);
        break;
    case SHAPE_SAME_SHAPE:
        k.same_shape(ws, out, l.data, r.data, l.n, li, ri);
        break;
    case SHAPE_COLUMN_ROW:
        k.column_row(ws, out, l.data, r.data, l.rows, r.cols, li, ri);
        break;
    case SHAPE_ROW_COLUMN:
        k.row_column(ws, out, l.data, r.data, l.cols, r.rows, li, ri);
        break;
    }
}

} // namespace

// Returns 0 or an error code. On success the right operand's owned block has been freed or handed
// to the left slot, while its descriptor still holds the old pointer, so the caller must not use
// or free it again. An error return may come after metadata was dropped or a string converted.
int elementwise_driver(const ElementwiseFamily& f, WorkspaceInfo* ws, ValueDescriptor* left,
                       ValueDescriptor* right) {
    // Done before any type is looked at, so it also affects pairs that are later routed to the
    // array or sparse forms, or refused.
    if (f.drop_right_metadata_first) value_drop_metadata(ws, right);

    const bool left_scalar = type_code(left) == SCALAR;
    if (left_scalar) {
        if (type_code(right) == SCALAR) {
            // The result stays in the inline word, so the left remains a SCALAR and nothing is
            // allocated.
            left->inl.d = f.relational ? f.relational->scalar(ws, left->inl.d, right->inl.d)
                                       : f.scalar(left->inl.d, right->inl.d);
            return 0;
        }
    } else {
        if (left->type & tw::TARGET) return ERR_BAD_EXPRESSION;
        switch (type_code(left)) {
        case MAT:
            break;
        case ARRAY:
            return f.array_form(ws, left, right);
        case SPARSEMAT:
            return sparse_route(f, ws, left, right);
        case STRING:
            if (int rc = string_operand(f, left)) return rc;
            break;
        default:
            return ERR_TYPE_MISMATCH;
        }
    }

    switch (type_code(right)) {
    case SCALAR:
        break;
    case MAT:
        if (!f.drop_right_metadata_first) value_drop_metadata(ws, right);
        break;
    case ARRAY:
        return f.array_form(ws, left, right);
    case SPARSEMAT:
        return sparse_route(f, ws, left, right);
    case STRING:
        if (int rc = string_operand(f, right)) return rc;
        break;
    default:
        return ERR_TYPE_MISMATCH;
    }

    // Taken after the string conversions, which change the operands.
    const DenseView l = dense_view(left);
    const DenseView r = dense_view(right);
    ElementwiseShape shape;
    int row_flag = 0;
    if (int rc = choose_elementwise_shape(l.rows, l.cols, r.rows, r.cols, &shape, &row_flag))
        return rc;

    // For a column and a row the larger extents give the full grid: 3 x 1 with 1 x 4 makes 3 x 4.
    const int64_t rows = l.rows > r.rows ? l.rows : r.rows;
    const int64_t cols = l.cols > r.cols ? l.cols : r.cols;
    const bool complex = (l.complex || r.complex) && !f.relational;
    // A complex result needs two words per element, so a complex 3 x 4 takes 24.
    const uint64_t words = static_cast<uint64_t>(rows * cols) * (complex ? 2 : 1);
    double* out = result_block(shape, f.reuse_operand_blocks, left, right, words);
    if (!out) return ERR_NO_MEMORY;

    // An offset of 0 tells the kernels that the operand is real; a complex 2 x 3 passes 6.
    const int64_t li = l.complex ? l.n : 0;
    const int64_t ri = r.complex ? r.n : 0;
    if (f.relational)
        run_relational(*f.relational, ws, shape, row_flag, out, l, r, li, ri);
    else
        switch (shape) {
        case SHAPE_SCALAR_MATRIX:
            f.scalar_matrix(out, l.data, r.data, r.n, li, ri);
            break;
        case SHAPE_MATRIX_SCALAR:
            f.matrix_scalar(out, l.data, r.data, l.n, li, ri);
            break;
        case SHAPE_MATRIX_VECTOR:
            f.matrix_vector(out, l.data, r.data, l.rows, l.cols, row_flag, li, ri);
            break;
        case SHAPE_VECTOR_MATRIX:
            f.vector_matrix(out, l.data, r.data, r.rows, r.cols, row_flag, li, ri);
            break;
        case SHAPE_SAME_SHAPE:
            f.same_shape(out, l.data, r.data, l.n, li, ri);
            break;
        case SHAPE_COLUMN_ROW:
            f.column_row(out, l.data, r.data, l.rows, r.cols, li, ri);
            break;
        case SHAPE_ROW_COLUMN:
            f.row_column(out, l.data, r.data, l.cols, r.rows, li, ri);
            break;
        }

    // The left slot takes the result; a dataframe keeps its column metadata
    // only while its column count does not grow.
    if (left_scalar) {
        left->type = MAT;
    } else {
        if (cols > l.cols) value_drop_metadata(ws, left);
        // The kernel has finished reading by now. If the result was written into this very block,
        // it must survive.
        if (value_owns_data(left) && left->data != out) free(left->data);
        // Whether fresh or taken over from an operand, the result block now belongs to the left
        // slot.
        left->type &= ~tw::NOT_OWNED;
        if (f.relational) left->type &= ~tw::COMPLEX;
    }
    // A complex left matrix still has its own bit, so only the right operand's needs adding.
    if (r.complex && !f.relational) left->type |= tw::COMPLEX;
    left->data = out;
    left->count = words;
    left->rows = rows;
    left->cols = cols;
    value_drop_empty_past_one(left);
    // When the result reused the right operand's block, the left slot now owns it, and freeing it
    // would leave the result dangling.
    if (type_code(right) != SCALAR && value_owns_data(right) && right->data != out)
        free(right->data);
    return 0;
}

// Dropping the left metadata as well means a comparison result carries none, even where its column
// count does not grow.
int relational_driver(const ElementwiseFamily& family, WorkspaceInfo* ws, ValueDescriptor* left,
                      ValueDescriptor* right) {
    value_drop_metadata(ws, left);
    value_drop_metadata(ws, right);
    try {
        return elementwise_driver(family, ws, left, right);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

} // namespace ops

// Writes the shape only on success, but clears the row flag in every case. The flag is set only
// when a row vector meets a full matrix.
int choose_elementwise_shape(int64_t lr, int64_t lc, int64_t rr, int64_t rc,
                             ElementwiseShape* shape, int* row_flag) {
    const ops::OperandClass lk = ops::operand_class(lr, lc);
    const ops::OperandClass rk = ops::operand_class(rr, rc);
    *row_flag = 0;
    // Two one-element operands also end here, which makes the right one the candidate for block
    // reuse.
    if (lk == ops::ONE_ELEMENT) {
        *shape = SHAPE_SCALAR_MATRIX;
        return 0;
    }
    if (rk == ops::ONE_ELEMENT) {
        *shape = SHAPE_MATRIX_SCALAR;
        return 0;
    }
    if (lk == ops::VECTOR && rk == ops::VECTOR) {
        // Vectors of the same orientation must agree in length, so 1 x 3 with 1 x 4 is refused
        // below. Crossed ones may have any lengths: 1 x 3 with 4 x 1 gives 4 x 3.
        if (lr == rr && lc == rc)
            *shape = SHAPE_SAME_SHAPE;
        else if (lr == 1 && rc == 1)
            *shape = SHAPE_ROW_COLUMN;
        else if (lc == 1 && rr == 1)
            *shape = SHAPE_COLUMN_ROW;
        else
            return ERR_INCOMPATIBLE_DIMENSIONS;
        return 0;
    }
    if (lk == ops::VECTOR) { // right full
        // A full matrix has no extent of 1, so a match can only be along the vector's length: 1 x
        // 4 fits 3 x 4 but not 4 x 5.
        if (lr != rr && lc != rc) return ERR_INCOMPATIBLE;
        *shape = SHAPE_VECTOR_MATRIX;
        *row_flag = lr == 1;
        return 0;
    }
    if (rk == ops::VECTOR) { // left full
        if (rr != lr && rc != lc) return ERR_INCOMPATIBLE;
        *shape = SHAPE_MATRIX_VECTOR;
        *row_flag = rr == 1;
        return 0;
    }
    if (lr != rr || lc != rc) return ERR_INCOMPATIBLE;
    *shape = SHAPE_SAME_SHAPE;
    return 0;
}
