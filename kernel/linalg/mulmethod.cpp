// mulmethod(A, B, method): the real product by a kernel of the caller's choice.

#include <cmath>
#include <cstdlib>

#include "df_metadata.h"
#include "errors.h"
#include "linalg.h"

namespace {
} // namespace

int intrinsic_mulmethod(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const uint32_t* frame_base, int top) {
    // The lowest of the three operands, at top - 2, must lie above the frame base.
    if (top - 2 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* a = &stack[top - 2];
    ValueDescriptor* b = &stack[top - 1];
    ValueDescriptor* mv = &stack[top];

    // A scalar is a 1 x 1 matrix here, not an elementwise factor: times a 1 x 3 row it works,
    // times a 3 x 1 column it fails the dimension check below.
    if (type_code(a) == SCALAR) {
        if (value_scalar_to_matrix(a)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (a->type & tw::TARGET) {
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    } else if (type_code(a) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (type_code(b) == SCALAR) {
        if (value_scalar_to_matrix(b)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (type_code(b) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    double md;
    if (type_code(mv) == SCALAR) {
        md = mv->inl.d;
    } else if (type_code(mv) == MAT) {
        // The first element selects the method, and is read before the matrix is released.
        md = static_cast<const double*>(mv->data)[0];
        value_release(ws, mv);
    } else {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    // A number matching no case in matmul_dispatch runs matmul_kernel_gather.
    const uint32_t method = static_cast<uint32_t>(truncate_to_int32(md));

    if (value_is_complex(a) || value_is_complex(b))
        return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    if (a->cols != b->rows) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    const uint64_t m = a->rows, k = a->cols, n = b->cols;
    uint64_t mn;
    // The cap of 2^53 elements keeps mn * 8 within 2^56, so the byte count below cannot wrap.
    if (__builtin_mul_overflow(m, n, &mn) || mn > (uint64_t{1} << 53))
        return raise_error(ws, stack, holder, top, ERR_TOO_LARGE);
    // An empty product still asks for 8 bytes, so a null result can only mean failure. The kernels
    // need a separate block, as they write r while still reading both operands.
    auto* r = static_cast<double*>(malloc(mn ? mn * 8 : 8));
    if (!r) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    matmul_dispatch(ws, static_cast<const double*>(a->data), static_cast<const double*>(b->data), r,
                    m, k, n, method);

    // The product carries no column metadata.
    value_drop_metadata(ws, a);
    if (value_owns_data(a)) free(a->data);
    a->type &= ~tw::NOT_OWNED;
    value_release(ws, b);
    // rows is left alone, since A's row count is already the product's.
    a->data = r;
    a->cols = n;
    a->count = mn;
    return top - 2;
}
