// The scalar logical operators "and", "or", "xor" and "eqv": two single
// values in, one truth value 1.0 or 0.0 out, as a SCALAR in the left slot.
// A matrix of more than one element is refused, so that a condition built
// from them never silently tests only a first element.
#include "df_metadata.h"
#include "errors.h"
#include "ops/ops_common.h"

namespace {

// A double is false only when it is +0.0 or -0.0; NaN and every missing
// value are true.
inline bool truth(double x) {
    return x != 0.0;
}

// The value of one operand: a SCALAR's inline double, or the element of a
// 1 x 1 matrix (of a complex one its real part). False when the operand is
// not a single value.
bool single_value(const ValueDescriptor* v, double* x) {
    if (type_code(v) == SCALAR) {
        *x = v->inl.d;
        return true;
    }
    if (type_code(v) != MAT || v->rows != 1 || v->cols != 1 || !v->data) return false;
    *x = *static_cast<const double*>(v->data);
    return true;
}

// Error 41 carries the operator's name, so the handler posts it itself and
// then only unwinds.
int post_not_scalar(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, const char* name) {
    if (ctx)
        post_runtime_error(ctx, nullptr, ERR_NOT_SCALAR, name, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
    else
        post_runtime_error(nullptr, nullptr, ERR_NOT_SCALAR, name, 0, 0, nullptr, 0, nullptr);
    raise_error(ws, stack, holder, top, 0);
    return ERROR_ALREADY_POSTED;
}

template <bool (*Table)(bool, bool)>
int scalar_logical(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, const char* name) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* left = &stack[top - 1];
    ValueDescriptor* right = &stack[top];
    // A dataframe takes part as its plain matrix, also when the operator then
    // refuses it.
    value_drop_metadata(ws, left);
    value_drop_metadata(ws, right);

    double a, b;
    if (!single_value(left, &a) || !single_value(right, &b))
        return post_not_scalar(ws, ctx, stack, holder, top, name);

    const double result = Table(truth(a), truth(b)) ? 1.0 : 0.0;
    if (type_code(right) != SCALAR) value_release(ws, right);
    if (type_code(left) == SCALAR) {
        left->inl.d = result;
    } else {
        value_release(ws, left);
        value_set_scalar(left, result);
    }
    return top - 1;
}

bool and_table(bool a, bool b) {
    return a && b;
}
bool or_table(bool a, bool b) {
    return a || b;
}
bool xor_table(bool a, bool b) {
    return a != b;
}
bool eqv_table(bool a, bool b) {
    return a == b;
}

} // namespace

int op_and(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top) {
    return scalar_logical<and_table>(ws, ctx, stack, holder, top, "AND");
}
int op_or(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
          int top) {
    return scalar_logical<or_table>(ws, ctx, stack, holder, top, "OR");
}
int op_xor(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top) {
    return scalar_logical<xor_table>(ws, ctx, stack, holder, top, "XOR");
}
int op_eqv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top) {
    return scalar_logical<eqv_table>(ws, ctx, stack, holder, top, "EQV");
}
