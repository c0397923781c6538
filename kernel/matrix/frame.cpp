// The frame checks every matrix intrinsic makes, and the construction family
// ones, zeros, matalloc and matinit over fill_matrix_value.

#include <cmath>
#include <cstdlib>

#include "errors.h"
#include "matrix_intrinsics.h"

namespace {

constexpr uint64_t MAX_ELEMENTS = uint64_t{1} << 53;

// One dimension operand as an integer; 0 or an engine error number.
int dimension_value(WorkspaceInfo* ws, ValueDescriptor* v, int64_t* out) {
    double x;
    switch (type_code(v)) {
    case SCALAR:
        x = v->inl.d;
        break;
    case MAT:
        if (v->rows + v->cols != 2) return ERR_NOT_SCALAR;
        x = static_cast<const double*>(v->data)[0];
        break;
    case ARRAY: {
        if (v->type & tw::EMPTY) return ERR_EMPTY_MATRIX;
        const auto* d = static_cast<const double*>(v->data);
        for (int64_t i = 0; i < v->rows; ++i)
            if (!(d[i] == 1.0)) return ERR_NOT_SCALAR;
        x = d[v->rows];
        break;
    }
    default:
        return ERR_TYPE_OR_ARGS;
    }
    *out = truncate_to_int64(x);
    if (type_code(v) != SCALAR) value_release(ws, v);
    return 0;
}

int two_dimension_handler(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          const uint32_t* frame_base, int top, double value) {
    if (int err = matrix_frame_check(stack, frame_base, top, 2))
        return raise_error(ws, stack, holder, top, err);
    return fill_matrix_value(ws, stack, holder, top - 1, top, top - 1, value);
}

} // namespace

int matrix_frame_check(const ValueDescriptor* stack, const uint32_t* frame_base, int top, int n) {
    const int lowest = top - n + 1;
    if (lowest <= static_cast<int>(*frame_base)) return ERR_BAD_EXPRESSION;
    if (stack[lowest].type & tw::TARGET) return ERR_BAD_EXPRESSION;
    return 0;
}

int fill_matrix_value(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      int rows_slot, int cols_slot, int result_index, double value) {
    const int high = rows_slot > cols_slot ? rows_slot : cols_slot;
    int64_t r = 0, c = 0;
    if (int err = dimension_value(ws, &stack[cols_slot], &c))
        return raise_error(ws, stack, holder, high, err);
    if (int err = dimension_value(ws, &stack[rows_slot], &r))
        return raise_error(ws, stack, holder, high, err);
    if (r < 1 || c < 1) return raise_error(ws, stack, holder, high, ERR_OUT_OF_RANGE);
    ValueDescriptor* res = &stack[rows_slot];
    uint64_t count;
    if (__builtin_mul_overflow(static_cast<uint64_t>(r), static_cast<uint64_t>(c), &count) ||
        count > MAX_ELEMENTS)
        return raise_error(ws, stack, holder, high, ERR_TOO_LARGE);
    if (count == 1) {
        value_set_scalar(res, value);
        return result_index;
    }
    auto* data = static_cast<double*>(calloc(count, sizeof(double)));
    if (!data) return raise_error(ws, stack, holder, high, ERR_NO_MEMORY);
    // calloc's +0.0 stands for zero and minus zero alike; no pass over the buffer.
    if (value != 0.0)
        for (uint64_t i = 0; i < count; ++i) data[i] = value;
    res->type = MAT;
    res->count = count;
    res->data = data;
    res->rows = r;
    res->cols = c;
    return result_index;
}

int intrinsic_ones(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return two_dimension_handler(ws, stack, holder, frame_base, top, 1.0);
}

int intrinsic_zeros(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    return two_dimension_handler(ws, stack, holder, frame_base, top, 0.0);
}

int intrinsic_matalloc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top) {
    return two_dimension_handler(ws, stack, holder, frame_base, top, 0.0);
}

int intrinsic_matinit(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    if (int err = matrix_frame_check(stack, frame_base, top, 3))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* v = &stack[top];
    if (v->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_EMPTY_MATRIX);
    double value;
    switch (type_code(v)) {
    case SCALAR:
        value = v->inl.d;
        break;
    case MAT:
        value = static_cast<const double*>(v->data)[0];
        break;
    case ARRAY:
        value = static_cast<const double*>(v->data)[v->rows];
        break;
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (type_code(v) != SCALAR) value_release(ws, v);
    return fill_matrix_value(ws, stack, holder, top - 2, top - 1, top - 2, value);
}
