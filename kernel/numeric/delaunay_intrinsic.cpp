// delaunay(x, y): the triangles of the Delaunay triangulation of the plane
// points (x, y), one row of three 0-based vertex numbers each, the numbers
// counting the distinct points sorted by x and then y.
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "numeric/delaunay.h"
#include "numeric/numeric.h"

namespace {

// The operand's data made the slot's own (the module sorts it in place).
int own_data(ValueDescriptor* v) {
    if (value_owns_data(v)) return 0;
    auto* d = static_cast<double*>(std::malloc(size_t(v->count ? v->count : 1) * sizeof(double)));
    if (!d) return ERR_NO_MEMORY;
    std::memcpy(d, v->data, size_t(v->count) * sizeof(double));
    v->data = d;
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

} // namespace

int intrinsic_delaunay(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    if (top - 2 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* y = &stack[top];
    if (type_code(x) == SCALAR) {
        if (type_code(y) == SCALAR) return top - 1;
        if (type_code(y) == MAT && y->rows == 1 && y->cols == 1) {
            value_release(ws, y);
            return top - 1;
        }
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(x) == STRING && value_string_to_char_matrix(x))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (type_code(x) != MAT || type_code(y) != MAT)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (x->rows != y->rows) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    if (x->cols != 1 || y->cols != 1) return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    if (x->rows < 3 || (x->type & tw::EMPTY) || (y->type & tw::EMPTY))
        return raise_error(ws, stack, holder, top, ERR_NOT_ENOUGH_DATA);
    // Complex coordinates are read by their real parts.
    if (x->rows > int64_t(UINT32_MAX)) return raise_error(ws, stack, holder, top, ERR_TOO_LARGE);
    if (own_data(x) || own_data(y)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    uint32_t ntri = 0, nunique = 0;
    int status = 0;
    double* tri = delaunay_triangulate(uint32_t(x->rows), static_cast<double*>(x->data),
                                       static_cast<double*>(y->data), &ntri, &nunique, &status);
    if (!tri) return raise_error(ws, stack, holder, top, status ? status : ERR_NO_MEMORY);
    value_release(ws, y);
    value_release(ws, x);
    value_set_matrix(x, tri, ntri, 3);
    return top - 1;
}
