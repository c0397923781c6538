// asin and acos: a real argument outside [-1, 1] gives a complex result by
// itself (no setting asks for it), and the whole value becomes complex;
// complex arguments go through the principal complex arcsine.
#include <cmath>
#include <complex>

#include "df_metadata.h"
#include "errors.h"
#include "math_kernels.h"
#include "mathfns/mathfns.h"
#include "mathfns/unary_frame.h"

// Replaces the value on top of the stack by its arcsine or arccosine. The two intrinsics differ
// only in the ArcMember they pass to run_arc, which picks a rule from it by the operand's form:
// scalar, complex, real within the domain, or real with an element beyond it. Complex elements of
// both functions go through the complex arcsine here. Results are split, with all real parts
// before all imaginary parts.
void complex_asin_acos_core(double* re_out, double* im_out, double a, double b) {
    const std::complex<double> w = std::asin(std::complex<double>(a, b));
    *re_out = w.real();
    *im_out = w.imag();
}

namespace {

using mathfns::Elements;

constexpr double HALF_PI = 1.5707963267948966;
constexpr double PI = 3.141592653589793;

// The two members: the real function inside [-1, 1], the real and imaginary
// parts of a real x with |x| > 1, and the rule for a complex element.
struct ArcMember {
    double (*inside)(double);
    void (*outside)(double x, double* re, double* im);
    // Works in place: the two pointers carry the argument in and the result out.
    void (*complex)(double* re, double* im);
};

double real_asin(double x) {
    return std::asin(x);
}
double real_acos(double x) {
    return std::acos(x);
}

void asin_outside(double x, double* re, double* im) {
    // 1 - x * x is negative here, hence the fabs. For x = 2, s is 1.7321 and y 3.7321, giving
    // 1.5708 and -1.3170; atan2 with a zero second argument yields half pi with the sign of y.
    const double s = std::sqrt(std::fabs(1 - x * x));
    const double y = x + s;
    *re = std::atan2(y, 0.0);
    *im = -std::log(std::fabs(y));
}

void acos_outside(double x, double* re, double* im) {
    const double s = std::sqrt(x * x - 1);
    const double y = s + x;
    // x = -2 gives y = -0.2679 and the result PI, 1.3170; x = 2 gives 0, -1.3170.
    if (y < 0) {
        *re = PI;
        *im = -std::log(std::fabs(y));
    } else {
        *re = 0.0;
        *im = -std::log(y);
    }
}

void asin_complex(double* re, double* im) {
    complex_asin_acos_core(re, im, *re, *im);
}

void acos_complex(double* re, double* im) {
    // Uses acos z = pi/2 - asin z, so the imaginary part only changes sign.
    double wr, wi;
    complex_asin_acos_core(&wr, &wi, *re, *im);
    *re = HALF_PI - wr;
    *im = -wi;
}

constexpr ArcMember ASIN_MEMBER{real_asin, asin_outside, asin_complex};
constexpr ArcMember ACOS_MEMBER{real_acos, acos_outside, acos_complex};

int run_arc(const ArcMember& m, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
            const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        const double x = v->inl.d;
        // Both end points count as inside. A NaN fails the comparison and takes the complex path.
        if (1.0 >= std::fabs(x)) {
            v->inl.d = m.inside(x);
            return top;
        }
        // Beyond the real domain, or a NaN: the 1 x 1 complex matrix.
        double* block = mathfns::new_block(2);
        // The descriptor is changed only after the allocation has succeeded, so a failure leaves
        // the operand as it was.
        if (!block) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        m.outside(x, &block[0], &block[1]);
        v->data = block;
        v->type = MAT | tw::COMPLEX;
        // Counts doubles, not elements: one real and one imaginary part.
        v->count = 2;
        v->rows = 1;
        v->cols = 1;
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    const Elements e = mathfns::elements_of(v);

    if (value_is_complex(v)) {
        if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
        // The elements are overwritten in place, so the pointer is taken only once own_data has
        // succeeded.
        double* x = mathfns::element_data(v, e);
        for (uint64_t k = 0; k < e.n; ++k) m.complex(&x[k], &x[e.n + k]);
        return top;
    }

    const double* in = static_cast<const double*>(v->data) + e.dims;
    bool outside = false;
    // Stops at the first element beyond the domain. A NaN is not greater than 1, so by itself it
    // leaves a matrix real, unlike a scalar.
    for (uint64_t k = 0; k < e.n && !outside; ++k) outside = std::fabs(in[k]) > 1.0;
    if (!outside) {
        if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
        double* x = mathfns::element_data(v, e);
        for (uint64_t k = 0; k < e.n; ++k) x[k] = m.inside(x[k]);
        return top;
    }

    // Room for the leading dims doubles and two parts per element: four elements with dims 0 take
    // 8 doubles.
    double* out = mathfns::new_block(e.dims + 2 * e.n);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (e.dims) copy_doubles(out, v->data, e.dims);
    double* re = out + e.dims;
    for (uint64_t k = 0; k < e.n; ++k) {
        const double x = in[k];
        if (std::fabs(x) > 1.0) {
            m.outside(x, &re[k], &re[e.n + k]);
        } else {
            re[k] = m.inside(x);
            // The imaginary part must be written even for a real result: asin of 0.5 and 2 stores
            // 0.5236, 1.5708, then 0, -1.3170.
            re[e.n + k] = 0.0;
        }
    }
    // in points into the operand's old data, so this comes after the last read through it.
    mathfns::take_complex_block(ws, v, out, e);
    return top;
}

} // namespace

int intrinsic_asin(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* stack_floor, int top) {
    return run_arc(ASIN_MEMBER, ws, stack, holder, stack_floor, top);
}

int intrinsic_acos(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* stack_floor, int top) {
    return run_arc(ACOS_MEMBER, ws, stack, holder, stack_floor, top);
}
