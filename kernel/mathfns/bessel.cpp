// besselj, bessely and besselk: the order first, the argument second, both
// broadcast by the two-argument frame. J and Y truncate their order toward
// zero and refuse a negative one; K takes the absolute value of an order
// that must be whole and refuses a negative argument, and gives the missing
// value for a missing (or NaN) order or argument.
#include <cmath>

#include "error_numbers.h"
#include "math_kernels.h"
#include "mathfns/mathfns.h"
#include "mathfns/unary_frame.h"
#include "two_arg_frame.h"

namespace {

int element_besselj(double order, double x, double* out) {
    const int64_t k = truncate_to_int64(order);
    if (k < 0) return ERR_NOT_POSITIVE;
    *out = k == 0 ? bessel_j0(x) : k == 1 ? bessel_j1(x) : bessel_jn(k, x);
    return 0;
}

int element_bessely(double order, double x, double* out) {
    const int64_t k = truncate_to_int64(order);
    if (k < 0) return ERR_NOT_POSITIVE;
    if (x <= 0.0)
        *out = -HUGE_VAL;
    else
        *out = k == 0 ? bessel_y0(x) : k == 1 ? bessel_y1(x) : bessel_yn(k, x);
    return 0;
}

int element_besselk(double order, double x, double* out) {
    if (mathfns::quiet_nan(order) || mathfns::quiet_nan(x)) {
        *out = mathfns::missing_code0();
        return 0;
    }
    if (x < 0.0) return ERR_INPUT2_OUT_OF_RANGE;
    if (order != std::trunc(order)) return ERR_NOT_INTEGER;
    // An order beyond the 64-bit integers (infinite included) is taken as
    // the largest one: K of so high an order overflows to the NaN.
    const double magnitude = std::fabs(order);
    const int64_t k =
        magnitude < 9223372036854775808.0 ? static_cast<int64_t>(magnitude) : INT64_MAX;
    if (k == 0)
        bessel_k0(&x, 1, out);
    else if (k == 1)
        bessel_k1(&x, 1, out);
    else
        bessel_kn(k, &x, out);
    return 0;
}

const TwoArgMember BESSELJ_MEMBER{nullptr, false, true, element_besselj, true};
const TwoArgMember BESSELY_MEMBER{nullptr, false, true, element_bessely, true};
const TwoArgMember BESSELK_MEMBER{nullptr, false, true, element_besselk, true};

} // namespace

int intrinsic_besselj(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return two_arg_frame_a(BESSELJ_MEMBER, ws, ctx, stack, holder, top);
}

int intrinsic_bessely(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return two_arg_frame_a(BESSELY_MEMBER, ws, ctx, stack, holder, top);
}

int intrinsic_besselk(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return two_arg_frame_a(BESSELK_MEMBER, ws, ctx, stack, holder, top);
}
