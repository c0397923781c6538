// sin, cos, tan, atan and exp, of real and complex values, and the rounding
// handlers trunc (fix), floor (int), round (cint) and ceil, which round real
// parts and leave imaginary parts alone.
#include <cmath>

#include "df_metadata.h"
#include "errors.h"
#include "math_kernels.h"
#include "mathfns/mathfns.h"
#include "mathfns/unary_frame.h"
#include "mkl_vml.h"

namespace {

using mathfns::Elements;

// The complex formulas, each over one element (re, im) in place, every
// quantity taken from the element as it stood. They are the textbook
// identities without guards (but for tan's limit far from the real axis):
// overflow shows as infinities and NaNs.
void complex_sin(double* re, double* im) {
    const double a = *re, b = *im, e = std::exp(b);
    double s, c;
    sincos(a, &s, &c);
    *re = (s / e + s * e) / 2;
    *im = -(c / e - c * e) / 2;
}

void complex_cos(double* re, double* im) {
    const double a = *re, b = *im, e = std::exp(b);
    double s, c;
    sincos(a, &s, &c);
    *re = (c / e + c * e) / 2;
    *im = (s / e - s * e) / 2;
}

void complex_tan(double* re, double* im) {
    const double a = *re, b = *im;
    const double E = std::exp(2 * b), F = std::exp(-2 * b);
    double s, c;
    sincos(2 * a, &s, &c);
    const double q = (E + F) / 2 + c;
    *re = s / q;
    // Far from the real axis exp(2b) or exp(-2b) overflows and the quotient
    // of the two infinite sums is NaN; its limit is the sign of b.
    if (std::isinf(q) && std::isfinite(a) && std::isfinite(b))
        *im = b > 0 ? 1.0 : -1.0;
    else
        *im = ((E - F) / 2) / q;
}

void complex_atan(double* re, double* im) {
    const double a = *re, b = *im;
    const double r = a * a + b * b, q = 1 - 2 * b + r;
    const double y = -2 * a / q, x = (1 - r) / q;
    *re = -std::atan2(y, x) / 2;
    *im = std::log(x * x + y * y) / 4;
}

double integral_part(double x) {
    double whole;
    std::modf(x, &whole);
    return whole;
}

double real_floor(double x) {
    return std::floor(x);
}

double real_ceil(double x) {
    return std::ceil(x);
}

// A member computed in place: the real function of every element, or, for
// complex data, the complex one of every pair (null: the real function of
// the real parts only, as the rounding members do).
struct InPlaceMember {
    double (*real)(double);
    void (*complex)(double* re, double* im);
    bool drops_metadata;
};

int run_in_place(const InPlaceMember& m, WorkspaceInfo* ws, ValueDescriptor* stack,
                 tbbAddressHash* holder, const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.d = m.real(v->inl.d);
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    if (m.drops_metadata && type_code(v) == MAT) value_drop_metadata(ws, v);
    if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
    const Elements e = mathfns::elements_of(v);
    double* x = mathfns::element_data(v, e);
    if (value_is_complex(v) && m.complex) {
        for (uint64_t k = 0; k < e.n; ++k) m.complex(&x[k], &x[e.n + k]);
    } else {
        for (uint64_t k = 0; k < e.n; ++k) x[k] = m.real(x[k]);
    }
    return top;
}

double real_sin(double x) {
    return std::sin(x);
}
double real_cos(double x) {
    return std::cos(x);
}
double real_tan(double x) {
    return std::tan(x);
}
double real_atan(double x) {
    return std::atan(x);
}

constexpr InPlaceMember SIN_MEMBER{real_sin, complex_sin, false};
constexpr InPlaceMember COS_MEMBER{real_cos, complex_cos, false};
constexpr InPlaceMember TAN_MEMBER{real_tan, complex_tan, false};
constexpr InPlaceMember ATAN_MEMBER{real_atan, complex_atan, true};
constexpr InPlaceMember TRUNC_MEMBER{integral_part, nullptr, false};
constexpr InPlaceMember FLOOR_MEMBER{real_floor, nullptr, false};
constexpr InPlaceMember ROUND_MEMBER{round_half_up, nullptr, false};
constexpr InPlaceMember CEIL_MEMBER{real_ceil, nullptr, false};

} // namespace

#define ORVIK_IN_PLACE_HANDLER(name, member)                                                       \
    int name(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,                    \
             const uint32_t* stack_floor, int top) {                                               \
        return run_in_place(member, ws, stack, holder, stack_floor, top);                          \
    }

ORVIK_IN_PLACE_HANDLER(intrinsic_sin, SIN_MEMBER)
ORVIK_IN_PLACE_HANDLER(intrinsic_cos, COS_MEMBER)
ORVIK_IN_PLACE_HANDLER(intrinsic_tan, TAN_MEMBER)
ORVIK_IN_PLACE_HANDLER(intrinsic_atan, ATAN_MEMBER)
ORVIK_IN_PLACE_HANDLER(intrinsic_trunc, TRUNC_MEMBER)
ORVIK_IN_PLACE_HANDLER(intrinsic_floor, FLOOR_MEMBER)
ORVIK_IN_PLACE_HANDLER(intrinsic_round, ROUND_MEMBER)
ORVIK_IN_PLACE_HANDLER(intrinsic_ceil, CEIL_MEMBER)

#undef ORVIK_IN_PLACE_HANDLER

// exp writes into the slot's own block, or, for borrowed data, straight into
// a new one read from the borrowed block. Real matrices of 35 or more
// elements go to the vector function; arrays always go element by element.
int intrinsic_exp(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.d = std::exp(v->inl.d);
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    const Elements e = mathfns::elements_of(v);
    const double* in = static_cast<const double*>(v->data);
    double* out = static_cast<double*>(v->data);
    if (!value_owns_data(v)) {
        if (!(out = mathfns::new_block(v->count)))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        if (e.dims) copy_doubles(out, in, e.dims);
        v->data = out;
        v->type &= ~tw::NOT_OWNED;
    }
    in += e.dims;
    out += e.dims;
    if (value_is_complex(v)) {
        for (uint64_t k = 0; k < e.n; ++k) {
            const double a = in[k], b = in[e.n + k], ea = std::exp(a);
            out[k] = std::cos(b) * ea;
            out[e.n + k] = std::sin(b) * ea;
        }
    } else if (type_code(v) == MAT && e.n >= mathfns::VECTOR_PATH_MIN) {
        mkl::vdExp(static_cast<mkl::MKL_INT>(e.n), in, out);
    } else {
        for (uint64_t k = 0; k < e.n; ++k) out[k] = std::exp(in[k]);
    }
    return top;
}
