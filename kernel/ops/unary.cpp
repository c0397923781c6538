// The one-operand operators: unary minus, "!", ".not" and "not". Each works
// on the top slot of the operand stack and replaces it in place; none changes
// data that the slot borrows.
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "negligible_imag.h"
#include "ops/ops_common.h"

namespace {

// Gives the slot a block of its own holding its data: 0 or 30.
int own_data(ValueDescriptor* v) {
    if (value_owns_data(v)) return 0;
    const uint64_t words = v->count;
    double* copy = static_cast<double*>(malloc((words ? words : 1) * sizeof(double)));
    if (!copy) return ERR_NO_MEMORY;
    if (words) copy_doubles(copy, v->data, words);
    v->data = copy;
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

// Flips the sign of every element that is not +0.0 or -0.0.
void negate_elements(double* x, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t bits;
        memcpy(&bits, &x[i], sizeof bits);
        const uint64_t flip = ops::is_zero_bits(bits) ? 0 : 0x8000000000000000ull;
        bits ^= flip;
        memcpy(&x[i], &bits, sizeof bits);
    }
}

double logical_not(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return ops::is_zero_bits(bits) ? 1.0 : 0.0;
}

// Posts number itself (with the current position and an optional name), then
// unwinds.
int post_and_unwind(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, int number, const char* name) {
    if (ctx)
        post_runtime_error(ctx, nullptr, number, name, ctx->file_id, ctx->line, ctx->src_file,
                           ctx->src_line, &ctx->error_counter);
    else
        post_runtime_error(nullptr, nullptr, number, name, 0, 0, nullptr, 0, nullptr);
    raise_error(ws, stack, holder, top, 0);
    return ERROR_ALREADY_POSTED;
}

// The common start: the operand above the floor, a SCALAR at once, an
// assignment target refused. 0 to go on, else the error number.
int unary_operand(ValueDescriptor* stack, int top) {
    if (top <= ops::stack_floor(stack)) return ERR_BAD_EXPRESSION;
    const ValueDescriptor* v = &stack[top];
    if (type_code(v) != SCALAR && (v->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
    return 0;
}

} // namespace

int op_negate(WorkspaceInfo* ws, ExecContext*, ValueDescriptor* stack, tbbAddressHash* holder,
              int top) {
    if (int rc = unary_operand(stack, top)) return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    switch (type_code(v)) {
    case SCALAR:
        v->inl.u ^= 0x8000000000000000ull;
        return top;
    case MAT:
    case ARRAY: {
        if (int rc = own_data(v)) return raise_error(ws, stack, holder, top, rc);
        const uint64_t skip = type_code(v) == ARRAY ? static_cast<uint64_t>(v->rows) : 0;
        negate_elements(static_cast<double*>(v->data) + skip, v->count - skip);
        return top;
    }
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
}

int op_fact(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            int top) {
    if (int rc = unary_operand(stack, top)) return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        if (factorial_inplace(&v->inl.d, 1))
            return post_and_unwind(ws, ctx, stack, holder, top, ERR_NOT_POSITIVE, nullptr);
        return top;
    }
    if (type_code(v) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (!drop_negligible_imag(ctx, v)) return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    if (int rc = own_data(v)) return raise_error(ws, stack, holder, top, rc);
    if (factorial_inplace(static_cast<double*>(v->data), static_cast<int64_t>(v->count)))
        return post_and_unwind(ws, ctx, stack, holder, top, ERR_NOT_POSITIVE, nullptr);
    return top;
}

int op_dotnot(WorkspaceInfo* ws, ExecContext*, ValueDescriptor* stack, tbbAddressHash* holder,
              int top) {
    if (int rc = unary_operand(stack, top)) return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    const uint32_t type = type_code(v);
    if (type == SCALAR) {
        v->inl.d = logical_not(v->inl.d);
        return top;
    }
    if (type != MAT && type != ARRAY)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);

    // Only the real parts take part; the result is real.
    const uint64_t dims = type == ARRAY ? static_cast<uint64_t>(v->rows) : 0;
    const uint64_t n = value_is_complex(v) ? (v->count - dims) / 2 : v->count - dims;
    const double* src = static_cast<const double*>(v->data);
    double* out;
    if (value_owns_data(v)) {
        out = static_cast<double*>(v->data);
        if (value_is_complex(v)) {
            if (void* shrunk = realloc(out, (dims + n ? dims + n : 1) * sizeof(double))) {
                out = static_cast<double*>(shrunk);
                src = out;
            }
        }
    } else {
        out = static_cast<double*>(malloc((dims + n ? dims + n : 1) * sizeof(double)));
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        if (dims) copy_doubles(out, src, dims);
    }
    for (uint64_t i = 0; i < n; ++i) out[dims + i] = logical_not(src[dims + i]);
    v->data = out;
    v->count = dims + n;
    v->type &= ~(tw::COMPLEX | tw::NOT_OWNED);
    return top;
}

int op_not(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top) {
    if (int rc = unary_operand(stack, top)) return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.d = logical_not(v->inl.d);
        return top;
    }
    // Only a one-element matrix has a first word that is its element.
    if (type_code(v) != MAT || v->rows != 1 || v->cols != 1 || !v->data)
        return post_and_unwind(ws, ctx, stack, holder, top, ERR_NOT_SCALAR, "NOT");
    const double x = *static_cast<const double*>(v->data);
    value_release(ws, v);
    value_set_scalar(v, logical_not(x));
    return top;
}
