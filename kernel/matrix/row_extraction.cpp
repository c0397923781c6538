// getrow and gettrrow: one row of a matrix by its number, as a 1 x c row or
// (gettrrow) as a c x 1 column, transposed without conjugation.
#include <cstdlib>
#include <cstring>

#include "construction.h"
#include "df_metadata.h"
#include "errors.h"
#include "opcodes.h"

int intrinsic_getrow(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top, int opcode) {
    const bool transposed = opcode == GETTRROW;
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* num = &stack[top];
    double value;
    if (type_code(num) == SCALAR) {
        value = num->inl.d;
    } else if (type_code(num) == MAT) {
        value = static_cast<const double*>(num->data)[0];
        value_release(ws, num);
    } else {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    const int64_t n = truncate_to_int64(value);
    ValueDescriptor* x = &stack[top - 1];
    if (type_code(x) == SCALAR) {
        if (n >= 2) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        return top - 1;
    }
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top - 1, ERR_BAD_EXPRESSION);
    if (type_code(x) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    if (transposed) value_drop_metadata(ws, x);
    if (n > x->rows) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
    if (x->rows == 1) return top - 1;
    // Below 1 lies before the matrix's first row.
    if (n < 1) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
    const int64_t c = x->cols;
    const bool complex = value_is_complex(x);
    const uint64_t words = uint64_t(c) * (complex ? 2 : 1);
    auto* out = static_cast<double*>(std::malloc(words * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const auto* src = static_cast<const double*>(x->data);
    std::memcpy(out, src + (n - 1) * c, size_t(c) * sizeof(double));
    if (complex) std::memcpy(out + c, src + x->rows * c + (n - 1) * c, size_t(c) * sizeof(double));
    if (value_owns_data(x)) std::free(x->data);
    x->type &= ~tw::NOT_OWNED;
    x->data = out;
    x->count = words;
    x->rows = transposed ? c : 1;
    x->cols = transposed ? 1 : c;
    return top - 1;
}
