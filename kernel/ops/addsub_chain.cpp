// A whole chain x0 +- x1 +- ... +- x(N-1) in one executer step. Every term
// after the first that is one real element is folded into one running
// double; every other term meets x0 at once through the addition or
// subtraction driver; the running double is added to x0 last, and not at
// all when it is zero, so that scalar terms pass over a matrix x0 once.
#include "elementwise.h"
#include "errors.h"
#include "opcodes.h"
#include "ops/ops_common.h"

namespace {

// A SCALAR, or a real 1 x 1 MAT (the empty matrix included).
bool foldable(const ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return true;
    return type_code(v) == MAT && v->rows == 1 && v->cols == 1 && !value_is_complex(v);
}

} // namespace

int op_addsub_chain(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, const uint32_t** cursor, int top) {
    const uint32_t* words = *cursor;
    const int64_t n = words[0];
    // The operator word of term k is words[k]; the cursor moves past all.
    *cursor = words + (n > 0 ? n : 1);
    if (n + static_cast<int64_t>(*frame_base) > top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (n < 2) return top - static_cast<int>(n > 0 ? n - 1 : 0);

    const int first = top - static_cast<int>(n - 1);
    ValueDescriptor* x0 = &stack[first];
    double sum = 0.0;
    for (int64_t k = n - 1; k >= 1; --k) {
        ValueDescriptor* term = &stack[first + k];
        const bool add = words[k] == PLUS;
        if (foldable(term)) {
            const double x =
                type_code(term) == SCALAR ? term->inl.d : *static_cast<const double*>(term->data);
            sum = add ? sum + x : sum - x;
            if (type_code(term) != SCALAR) value_release(ws, term);
            continue;
        }
        const int err = add ? op_plus(ws, x0, term) : op_minus(ws, x0, term);
        if (err) return raise_error(ws, stack, holder, first + static_cast<int>(k), err);
    }
    if (sum != 0.0) {
        ValueDescriptor* carrier = &stack[first + 1];
        carrier->type = tw::SCALAR_WORD;
        carrier->inl.d = sum;
        if (int err = op_plus(ws, x0, carrier)) return raise_error(ws, stack, holder, first, err);
    }
    return first;
}
