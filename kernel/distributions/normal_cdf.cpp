// cdfn, cdfnc and cdfni: the standard normal distribution function (with an
// optional mean and standard deviation), its upper tail and its quantile,
// element by element. cdfn and cdfni hand whole blocks to the vector-math
// functions; cdfnc runs the engine's clamped tail kernel on every element.
// cdfn never returns exactly 1, cdfnc never 0 or 1, and cdfni keeps its
// results within [-37.5, 8.125890664701906] for probabilities in [0, 1].
#include <cstdlib>

#include "df_metadata.h"
#include "distributions/distributions.h"
#include "distributions/normal_kernels.h"
#include "errors.h"
#include "mathfns/unary_frame.h"
#include "mkl_vml.h"
#include "negligible_imag.h"
#include "opcodes.h"
#include "two_arg_frame.h"

namespace {

using distributions::HIGHEST_PROBABILITY;
using distributions::LOWEST_PROBABILITY;
using distributions::NORMAL_QUANTILE_HIGH;
using distributions::NORMAL_QUANTILE_LOW;
using mathfns::Elements;

// cdfni of a scalar: at or below this the quantile is -37.5.
constexpr double SCALAR_QUANTILE_FLOOR = 1e-308;

// 0 when v is a dense value the element loops may read, else the error:
// 105 for an assignment target, 165 for other types, 43 for complex data
// whose imaginary parts matter.
int dense_real_operand(ExecContext* ctx, ValueDescriptor* v, bool arrays) {
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    const uint32_t t = type_code(v);
    if ((t != MAT && !(arrays && t == ARRAY)) || !v->data) return ERR_TYPE_OR_ARGS;
    if (value_is_complex(v) && !drop_negligible_imag_of(ctx, v)) return ERR_COMPLEX;
    return 0;
}

// The scalar or first element a parameter slot holds; fallback otherwise.
double parameter(const ValueDescriptor* v, double fallback) {
    double x;
    return value_get_double(v, &x) == 0 ? x : fallback;
}

double never_one(double r) {
    return r == 1.0 ? HIGHEST_PROBABILITY : r;
}

} // namespace

int intrinsic_cdfn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    const int floor = ctx->frame->top;
    const int k = count_marked_args(1, 3, CDFN, floor, stack, top);
    if (k < 0) {
        report_arg_count_error(1, 3, CDFN, ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - k;
    double mu = 0.0, sigma = 1.0;
    if (k == 2) mu = parameter(&stack[top], mu);
    if (k == 3) {
        mu = parameter(&stack[top - 1], mu);
        sigma = parameter(&stack[top], sigma);
    }
    for (int i = marker + 2; i <= top; ++i) value_release(ws, &stack[i]);
    top = marker + 1;
    ValueDescriptor* v = &stack[top];
    value_drop_metadata(ws, v);

    if (type_code(v) == SCALAR) {
        const double z = (v->inl.d - mu) / sigma;
        double r;
        mkl::vdCdfNorm(1, &z, &r);
        v->inl.d = never_one(r);
    } else {
        if (int rc = dense_real_operand(ctx, v, true)) return raise_error(ws, stack, holder, top, rc);
        const Elements e = mathfns::elements_of(v);
        double* result = mathfns::new_block(v->count);
        if (!result) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        const double* x = mathfns::element_data(v, e);
        if (e.dims) copy_doubles(result, v->data, e.dims);
        double* out = result + e.dims;
        const double* in = x;
        if (k >= 2) {
            // The standardised values go where their results will stand.
            for (uint64_t i = 0; i < e.n; ++i) out[i] = (x[i] - mu) / sigma;
            in = out;
        }
        mkl::vdCdfNorm(static_cast<mkl::MKL_INT>(e.n), in, out);
        for (uint64_t i = 0; i < e.n; ++i) out[i] = never_one(out[i]);
        mathfns::replace_block(v, result);
    }
    // The result takes the argument marker's place.
    stack[marker] = *v;
    v->type = SCALAR;
    v->data = nullptr;
    return marker;
}

int intrinsic_cdfnc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.d = normal_cdf_tail_clamped(1, v->inl.d);
        return top;
    }
    if (int rc = dense_real_operand(ctx, v, true)) return raise_error(ws, stack, holder, top, rc);
    if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
    const Elements e = mathfns::elements_of(v);
    double* x = mathfns::element_data(v, e);
    for (uint64_t i = 0; i < e.n; ++i) x[i] = normal_cdf_tail_clamped(1, x[i]);
    return top;
}

int intrinsic_cdfni(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        const double p = v->inl.d;
        if (p > HIGHEST_PROBABILITY) {
            if (p > 1) return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
            v->inl.d = NORMAL_QUANTILE_HIGH;
        } else if (p <= SCALAR_QUANTILE_FLOOR) {
            v->inl.d = NORMAL_QUANTILE_LOW;
        } else {
            mkl::vdCdfNormInv(1, &p, &v->inl.d);
        }
        return top;
    }
    if (int rc = dense_real_operand(ctx, v, false)) return raise_error(ws, stack, holder, top, rc);
    const uint64_t n = static_cast<uint64_t>(v->rows * v->cols);
    double* result = mathfns::new_block(v->count);
    if (!result) {
        // Without room for a result the quantiles replace the data itself.
        if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
        if (!normal_cdf_inverse_array(static_cast<double*>(v->data), static_cast<int64_t>(n)))
            return raise_error(ws, stack, holder, top, ERR_ARGUMENT_OUT_OF_RANGE);
        return top;
    }
    // The clamped input goes into the result block, where the vector
    // function then works in place: borrowed data is never written.
    const double* p = static_cast<const double*>(v->data);
    bool invalid = false;
    for (uint64_t i = 0; i < n; ++i) {
        double q = p[i];
        if (q > HIGHEST_PROBABILITY) {
            invalid |= q > 1;
            q = HIGHEST_PROBABILITY;
        } else if (q < LOWEST_PROBABILITY) {
            invalid |= q < 0;
            q = LOWEST_PROBABILITY;
        }
        result[i] = q;
    }
    if (invalid) {
        free(result);
        return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
    }
    mkl::vdCdfNormInv(static_cast<mkl::MKL_INT>(n), result, result);
    mathfns::replace_block(v, result);
    return top;
}
