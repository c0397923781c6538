// The element-wise operation functions and their value tests, which read the
// bit pattern of a double (bit 63 the sign).
#include "sparse_ops.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

inline uint64_t bits_of(double x) {
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

// Bits 48-62 above 0x7FF0: an all-ones exponent with one of the four highest
// fraction bits set. Every missing value and every quiet NaN passes;
// infinities do not.
inline bool missing(double x) {
    return ((bits_of(x) >> 48) & 0x7FFF) > 0x7FF0;
}

// Bits 51-62 all set.
inline bool quiet_nan(double x) {
    return ((bits_of(x) >> 51) & 0xFFF) == 0xFFF;
}

inline bool zero(double x) {
    return (bits_of(x) & 0x7FFFFFFFFFFFFFFFull) == 0;
}

// Two missing values are equal whatever their codes, +0.0 equals -0.0, a NaN
// never equals a number, and an infinity equals itself.
inline bool equal(double x, double y) {
    return (missing(x) && missing(y)) || bits_of(x) == bits_of(y) || (zero(x) && zero(y));
}

inline double truth(bool b) {
    return b ? 1.0 : 0.0;
}

inline double modulus(double a, double b) {
    return std::sqrt(a * a + b * b);
}

} // namespace

double sp_op_add(double x, double y) {
    return x + y;
}
double sp_op_sub(double x, double y) {
    return x - y;
}
double sp_op_mul(double x, double y) {
    return x * y;
}
double sp_op_div(double x, double y) {
    return x / y;
}

double sp_op_eq(double x, double y) {
    return truth(equal(x, y));
}
double sp_op_ne(double x, double y) {
    return truth(!equal(x, y));
}
double sp_op_lt(double x, double y) {
    if (quiet_nan(x) || quiet_nan(y)) return 0.0;
    return truth(x < y);
}
double sp_op_gt(double x, double y) {
    return truth(x > y);
}
double sp_op_ge(double x, double y) {
    if (missing(x) && missing(y)) return 1.0;
    return truth(x >= y);
}
double sp_op_le(double x, double y) {
    if (quiet_nan(x)) return truth(quiet_nan(y));
    if (quiet_nan(y)) return 0.0;
    return truth(x <= y);
}

// Missing values are passed over; equal values (+0.0 against -0.0 among
// them) give the right operand.
double sp_op_max(double x, double y) {
    if (quiet_nan(x)) return y;
    if (quiet_nan(y)) return x;
    return x > y ? x : y;
}
double sp_op_min(double x, double y) {
    if (quiet_nan(x)) return y;
    if (quiet_nan(y)) return x;
    return x < y ? x : y;
}

int sp_op_add_cplx(double* re, double* im, double a, double b, double c, double d) {
    *re = a + c;
    *im = b + d;
    return 0;
}
int sp_op_sub_cplx(double* re, double* im, double a, double b, double c, double d) {
    *re = a - c;
    *im = b - d;
    return 0;
}
int sp_op_mul_cplx(double* re, double* im, double a, double b, double c, double d) {
    // Each product is rounded on its own: no fused multiply-add.
    volatile double ac = a * c, bd = b * d, ad = a * d, bc = b * c;
    *re = ac - bd;
    *im = ad + bc;
    return 0;
}
int sp_op_div_cplx(double* re, double* im, double a, double b, double c, double d) {
    double r, i;
    if (d != 0.0) {
        double q = c / d, s = d + c * q;
        r = (q * a + b) / s;
        i = (q * b - a) / s;
    } else if (c != 0.0) {
        r = a / c;
        i = b / c;
    } else {
        r = i = std::nan("");
    }
    *re = r;
    *im = i;
    return 0;
}
int sp_op_max_cplx(double* re, double* im, double a, double b, double c, double d) {
    double left = modulus(a, b), right = modulus(c, d);
    bool keep_left = sp_op_max(left, right) == left;
    *re = keep_left ? a : c;
    *im = keep_left ? b : d;
    return 0;
}
int sp_op_min_cplx(double* re, double* im, double a, double b, double c, double d) {
    double left = modulus(a, b), right = modulus(c, d);
    bool keep_left = sp_op_min(left, right) == left;
    *re = keep_left ? a : c;
    *im = keep_left ? b : d;
    return 0;
}
int sp_op_eq_cplx(double* re, double*, double a, double b, double c, double d) {
    *re = truth((missing(a) && missing(c)) || (equal(a, c) && equal(b, d)));
    return 0;
}
int sp_op_ne_cplx(double* re, double* im, double a, double b, double c, double d) {
    sp_op_eq_cplx(re, im, a, b, c, d);
    *re = 1.0 - *re;
    return 0;
}
int sp_op_lt_cplx(double* re, double*, double a, double, double c, double) {
    *re = sp_op_lt(a, c);
    return 0;
}
int sp_op_gt_cplx(double* re, double*, double a, double, double c, double) {
    *re = sp_op_gt(a, c);
    return 0;
}
int sp_op_le_cplx(double* re, double*, double a, double, double c, double) {
    *re = sp_op_le(a, c);
    return 0;
}
int sp_op_ge_cplx(double* re, double*, double a, double, double c, double) {
    *re = sp_op_ge(a, c);
    return 0;
}
