// putarray(a, loc, src): the array a with the subarray at loc replaced by
// src, as a new value: data that the slot of a borrows is copied first, so a
// variable passed as a keeps its elements. A matrix a comes back as a
// two-dimensional array; a complex src makes the result complex.
#include "arrays/array_common.h"
#include "arrays/array_ops.h"
#include "df_metadata.h"
#include "errors.h"

using namespace ndarray_detail;

namespace {

bool complex_source(const ValueDescriptor* src) {
    const uint32_t code = type_code(src);
    return (code == MAT || code == ARRAY) && value_is_complex(src);
}

// Makes the slot an owned array over buf of d dimensions and the given
// word count, every flag but the complex one cleared.
void attach_array(ValueDescriptor* a, double* buf, int64_t d, uint64_t words, bool complex) {
    a->type = ARRAY | (complex ? tw::COMPLEX : 0);
    a->rows = d;
    a->cols = 0;
    a->count = words;
    a->data = buf;
}

// Prepares the slot a as an owned array that the write may change: 0, or
// the error number. *complex tells whether the write is complex.
int prepare_target(WorkspaceInfo* ws, ValueDescriptor* a, const ValueDescriptor* src,
                   bool* complex) {
    const bool promote = complex_source(src) && !value_is_complex(a);
    if (type_code(a) == ARRAY) {
        if (!array_is_sound(a, 0.0)) return ERR_TYPE_OR_ARGS;
        const int64_t d = a->rows;
        if (promote) {
            const uint64_t e = a->count - static_cast<uint64_t>(d);
            double* buf =
                assemble_words(nullptr, 0, static_cast<const double*>(a->data), a->count, e);
            if (!buf) return ERR_NO_MEMORY;
            const uint32_t kept = a->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
            value_release(ws, a);
            a->type = kept;
            a->data = buf;
            a->count = static_cast<uint64_t>(d) + 2 * e;
            *complex = true;
            return 0;
        }
        value_drop_metadata(ws, a);
        if (!value_owns_data(a)) {
            double* buf =
                assemble_words(nullptr, 0, static_cast<const double*>(a->data), a->count, 0);
            if (!buf) return ERR_NO_MEMORY;
            a->data = buf;
            a->type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
        }
        *complex = value_is_complex(a);
        return 0;
    }
    if (type_code(a) == MAT) {
        const bool was_complex = value_is_complex(a);
        const uint64_t e = static_cast<uint64_t>(a->rows * a->cols);
        if (!a->data || a->count < (was_complex ? 2 * e : e)) return ERR_TYPE_OR_ARGS;
        const double orders[2] = {static_cast<double>(a->rows), static_cast<double>(a->cols)};
        const double* data = static_cast<const double*>(a->data);
        double* buf = promote ? assemble_words(orders, 2, data, e, e)
                              : assemble_words(orders, 2, data, a->count, 0);
        if (!buf) return ERR_NO_MEMORY;
        const uint64_t words = promote ? 2 * e + 2 : a->count + 2;
        value_release(ws, a);
        attach_array(a, buf, 2, words, was_complex || promote);
        *complex = was_complex || promote;
        return 0;
    }
    return ERR_TYPE_OR_ARGS;
}

} // namespace

int intrinsic_putarray(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const CallFrame* frame, int top) {
    const int base = frame ? frame->top : 0;
    if (top - base < 3) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int result = top - 2;
    ValueDescriptor* a = &stack[result];
    ValueDescriptor* loc = &stack[top - 1];
    ValueDescriptor* src = &stack[top];
    if (type_code(a) == SCALAR) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (a->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    bool complex = false;
    if (int e = prepare_target(ws, a, src, &complex)) return raise_error(ws, stack, holder, top, e);
    if (complex) return array_put_complex(ws, stack, holder, a, loc, src, result, top);
    if (int e = array_subarray_write(ws, a, loc, src, false))
        return raise_error(ws, stack, holder, top, e);
    return result;
}
