// gdtfastcat(c1, ..., cn, n): n columns of equal length side by side in one
// pass, one allocation and no conversions. The result is always real: a
// complex column gives its real parts.
#include <cmath>
#include <cstdlib>

#include "errors.h"
#include "ops/ops_common.h"

int intrinsic_gdtfastcat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const uint32_t* frame_base, int top) {
    const int64_t floor = *frame_base;
    if (floor >= top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor* count = &stack[top];
    if (type_code(count) != SCALAR) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    // The count must name columns that are there: at least one, and none
    // below the frame's floor.
    const double c = std::trunc(count->inl.d);
    if (!(c >= 1.0 && c <= static_cast<double>(top - floor - 1)))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int64_t n = static_cast<int64_t>(c);
    const int first = top - static_cast<int>(n);
    if (target_among_arguments(stack, top, static_cast<int>(n) + 1))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int64_t rows = stack[first].rows;
    for (int64_t j = 0; j < n; ++j) {
        const ValueDescriptor* col = &stack[first + j];
        int err = 0;
        if (type_code(col) != MAT)
            err = ERR_TYPE_MISMATCH;
        else if (col->rows != rows)
            err = ERR_ROWS_MISMATCH;
        else if (col->cols != 1)
            err = ERR_NOT_COLUMN;
        if (err) return raise_error(ws, stack, holder, top, err);
    }
    const uint64_t words = static_cast<uint64_t>(rows * n);
    auto* out = static_cast<double*>(malloc((words ? words : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int64_t j = 0; j < n; ++j) {
        const auto* src = static_cast<const double*>(stack[first + j].data);
        for (int64_t i = 0; i < rows; ++i) out[i * n + j] = src[i];
    }
    // The columns' blocks and metadata go; the result describes n columns
    // of its own and is no dataframe.
    for (int64_t j = 0; j < n; ++j) value_release(ws, &stack[first + j]);
    ValueDescriptor* result = &stack[first];
    result->type &= ~(tw::NOT_OWNED | tw::COMPLEX);
    result->data = out;
    result->count = words;
    result->cols = n;
    return first;
}
