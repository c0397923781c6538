// pdfn and pdflognorm: the normal and lognormal densities of every element,
// with an optional location mu and scale sigma. Both share one body and one
// element kernel; the intrinsic's code selects the formula.
#include <cfloat>
#include <cmath>

#include "distributions/distributions.h"
#include "distributions/normal_kernels.h"
#include "errors.h"
#include "mathfns/unary_frame.h"
#include "negligible_imag.h"
#include "opcodes.h"
#include "two_arg_frame.h"

namespace {

using distributions::INV_SQRT_2PI;

// The standard normal density is floored beyond this point on the positive
// side only.
constexpr double DENSITY_SATURATION = 37.5;
constexpr double DENSITY_FLOOR = 1.7e-306;

// A normal density below the smallest normal double underflows to 0, as
// the vector exponential does, rather than coming out as a denormal.
double flush_denormal(double d) {
    return d < DBL_MIN ? 0.0 : d;
}

// Transforms n doubles in place: 1, or 0 (nothing done) for a code that is
// neither density's. The standard case is recognised by value.
int density_kernel(double* x, uint64_t n, int code, double mu, double sigma) {
    const bool standard = mu == 0.0 && sigma == 1.0;
    if (code == PDFN) {
        for (uint64_t i = 0; i < n; ++i) {
            const double v = x[i];
            if (mathfns::high_word_nan(v)) continue;
            if (standard) {
                x[i] = v > DENSITY_SATURATION ? DENSITY_FLOOR
                                              : flush_denormal(std::exp(-v * v / 2) * INV_SQRT_2PI);
            } else {
                const double z = (v - mu) / sigma;
                x[i] = flush_denormal(std::exp(-z * z / 2) * INV_SQRT_2PI / sigma);
            }
        }
        return 1;
    }
    if (code == PDFLOGNORM) {
        for (uint64_t i = 0; i < n; ++i) {
            const double v = x[i];
            if (v <= 0) {
                x[i] = 0.0;
                continue;
            }
            if (mathfns::high_word_nan(v)) continue;
            const double z = (std::log(v) - mu) / sigma;
            x[i] = standard ? std::exp(-z * z / 2) * INV_SQRT_2PI / v
                            : std::exp(-z * z / 2) * INV_SQRT_2PI / (v * sigma);
        }
        return 1;
    }
    return 0;
}

int density_intrinsic_body(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top, int code) {
    const int k = count_marked_args(1, 3, uint32_t(code), ctx->frame->top, stack, top);
    if (k < 0) {
        report_arg_count_error(1, 3, uint32_t(code), ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - k;
    double mu = 0.0, sigma = 1.0, x;
    if (k == 2 && value_get_double(&stack[top], &x) == 0) mu = x;
    if (k == 3) {
        if (value_get_double(&stack[top - 1], &x) == 0) mu = x;
        if (value_get_double(&stack[top], &x) == 0) sigma = x;
        if (sigma <= 0) return raise_error(ws, stack, holder, top, ERR_THIRD_INPUT_POSITIVE);
    }
    for (int i = marker + 2; i <= top; ++i) value_release(ws, &stack[i]);
    top = marker + 1;
    ValueDescriptor* v = &stack[top];
    int done;
    if (type_code(v) == SCALAR) {
        done = density_kernel(&v->inl.d, 1, code, mu, sigma);
    } else {
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        if (value_is_complex(v) && !drop_negligible_imag_of(ctx, v))
            return raise_error(ws, stack, holder, top, ERR_COMPLEX);
        if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
        const mathfns::Elements e = mathfns::elements_of(v);
        done = density_kernel(mathfns::element_data(v, e), e.n, code, mu, sigma);
    }
    if (!done) return raise_error(ws, stack, holder, top, 0);
    // The result takes the argument marker's place.
    stack[marker] = *v;
    v->type = SCALAR;
    v->data = nullptr;
    return marker;
}

} // namespace

int intrinsic_pdfn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    return density_intrinsic_body(ws, ctx, stack, holder, top, PDFN);
}

int intrinsic_pdflognorm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    return density_intrinsic_body(ws, ctx, stack, holder, top, PDFLOGNORM);
}
