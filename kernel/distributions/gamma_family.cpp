// gamma, lngamma, digamma and trigamma, element by element. gamma runs the
// Lanczos kernel and is the one member of the family that reports a domain
// error as a run-time message; lngamma, digamma and trigamma mark such
// elements in the values they return.
#include <cmath>
#include <cstdlib>

#include "df_metadata.h"
#include "distributions/distributions.h"
#include "distributions/gamma_kernels.h"
#include "errors.h"
#include "math_kernels.h"
#include "mathfns/unary_frame.h"
#include "negligible_imag.h"
#include "two_arg_frame.h"

namespace {

double digamma_kernel(double x) {
    if (x <= 0) return mathfns::missing_code0();
    if (x <= 1e-5) return -0.5772156649015329 - 1 / x;
    double s = 0.0;
    while (x < 8.5) {
        s -= 1 / x;
        x += 1;
    }
    const double r = 1 / (x * x);
    return std::log(x) + s - 0.5 / x -
           (0.08333333333333333 - (0.008333333333333333 - 0.003968253968253968 * r) * r) * r;
}

double trigamma_kernel(double x) {
    if (x <= 0) return mathfns::missing_code0();
    double s = 0.0, y = 1 / x;
    while (x < 30) {
        s += y * y;
        x += 1;
        y = 1 / x;
    }
    const double y2 = y * y;
    const double p =
        ((((-0.03333333333333333 * y2 + 0.023809523809523808) * y2 - 0.03333333333333333) * y2 +
          0.16666666666666666) *
             y +
         0.5) *
        y2;
    return y + s + p;
}

// The members over the floor list: their kernel, and the error a complex
// matrix gets (complex arrays always get 521).
struct FloorMember {
    double (*kernel)(double);
    int complex_matrix_error;
};

constexpr FloorMember LNGAMMA_MEMBER{lgamma_kernel, ERR_MUST_BE_REAL};
constexpr FloorMember DIGAMMA_MEMBER{digamma_kernel, ERR_ARGUMENT_MUST_BE_REAL};
constexpr FloorMember TRIGAMMA_MEMBER{trigamma_kernel, ERR_ARGUMENT_MUST_BE_REAL};

// Owned data is transformed in place; borrowed data is read and the results
// (behind a copy of an array's dimension words) go to a block of the slot's
// own.
int run_floor_member(const FloorMember& m, WorkspaceInfo* ws, ValueDescriptor* stack,
                     tbbAddressHash* holder, const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.d = m.kernel(v->inl.d);
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    if (value_is_complex(v))
        return raise_error(ws, stack, holder, top,
                           type_code(v) == MAT ? m.complex_matrix_error
                                               : ERR_ARGUMENT_MUST_BE_REAL);
    if (type_code(v) == MAT) value_drop_metadata(ws, v);
    const mathfns::Elements e = mathfns::elements_of(v);
    const double* in = mathfns::element_data(v, e);
    double* out = const_cast<double*>(in);
    if (!value_owns_data(v)) {
        double* block = mathfns::new_block(v->count);
        if (!block) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        if (e.dims) copy_doubles(block, v->data, e.dims);
        out = block + e.dims;
        for (uint64_t i = 0; i < e.n; ++i) out[i] = m.kernel(in[i]);
        mathfns::replace_block(v, block);
        return top;
    }
    for (uint64_t i = 0; i < e.n; ++i) out[i] = m.kernel(in[i]);
    return top;
}

// Error 142 is posted as a run-time error of the current line; the
// statement then ends quietly with that one message.
int gamma_failed(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top) {
    post_runtime_error(ctx, nullptr, ERR_NONPOSITIVE_GAMMA, nullptr, ctx->file_id, ctx->line,
                       ctx->src_file, ctx->src_line, &ctx->error_counter);
    return raise_error(ws, stack, holder, top, 0);
}

} // namespace

int intrinsic_lngamma(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* stack_floor, int top) {
    return run_floor_member(LNGAMMA_MEMBER, ws, stack, holder, stack_floor, top);
}

int intrinsic_digamma(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* stack_floor, int top) {
    return run_floor_member(DIGAMMA_MEMBER, ws, stack, holder, stack_floor, top);
}

int intrinsic_trigamma(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* stack_floor, int top) {
    return run_floor_member(TRIGAMMA_MEMBER, ws, stack, holder, stack_floor, top);
}

int intrinsic_gamma(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    int32_t status = 0;
    if (type_code(v) == SCALAR) {
        v->inl.d = gamma_lanczos(&status, v->inl.d);
        return status ? gamma_failed(ws, ctx, stack, holder, top) : top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (type_code(v) == MAT) value_drop_metadata(ws, v);
    if (value_is_complex(v) && !drop_negligible_imag_of(ctx, v))
        return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
    const mathfns::Elements e = mathfns::elements_of(v);
    double* x = mathfns::element_data(v, e);
    for (uint64_t i = 0; i < e.n; ++i) {
        x[i] = gamma_lanczos(&status, x[i]);
        if (status) return gamma_failed(ws, ctx, stack, holder, top);
    }
    return top;
}
