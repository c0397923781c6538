// Scalar kernels of the mathematical functions that several areas use: the
// Bessel functions of integer order, the Box-Cox transform, the Lanczos gamma
// function, scaled complex division and the principal complex arcsine. All are
// pure functions of their arguments.
#pragma once

#include <cmath>
#include <cstdint>

// x rounded half up to a whole number: 2.5 gives 3, -2.5 gives -2, -0.5
// gives +0. The fraction x - floor(x) is exact, so that a number that is
// whole already stays itself (floor(x + 0.5) in doubles gives an odd number
// from 2^52 on the next one up, and 0.49999999999999994 gives 1). The sum
// with +0 makes a zero result +0, as floor(x + 0.5) gives it.
inline double round_half_up(double x) {
    const double whole = std::floor(x);
    return (x - whole >= 0.5 ? whole + 1.0 : whole) + 0.0;
}

// Bessel functions of the first and second kind: rational approximations
// below 8, the modulus-phase form beyond (about 1e-8 relative accuracy).
double bessel_j0(double x);
double bessel_j1(double x);
double bessel_y0(double x); // x > 0
double bessel_y1(double x); // x > 0
// n >= 2: upward recurrence above the order, Miller's downward one below.
double bessel_jn(int64_t n, double x);
// n >= 2, x > 0: upward recurrence from Y0 and Y1 (Y1 itself for n < 2).
double bessel_yn(int64_t n, double x);
// Modified Bessel functions of the second kind (Cody's rational Chebyshev
// approximations). Each writes *out and returns 0, or returns -1 without
// writing when x < 0 (bessel_k1 gives a NaN then, status 0). x = 0 gives
// +infinity. The second argument of bessel_k0 and bessel_k1 is not read.
int bessel_k0(const double* x, int64_t count, double* out);
int bessel_k1(const double* x, int64_t count, double* out);
// K of order |n| by upward recurrence; the NaN 0x7FFFFFFFFFFFFFFF when both
// start values underflow or the result would overflow.
int bessel_kn(int64_t n, const double* x, double* out);

// (x^lambda - 1) / lambda, ln x at lambda = 0, summed as a series in
// lambda ln x for |lambda| <= 1; the missing value with code 0 for x <= 0 or
// a NaN argument.
double boxcox_scalar(double x, double lambda);

// Gamma(x) by Lanczos' approximation (g = 5, six terms). *status, set to 0 by
// the caller, becomes 1 for x <= 0, and x is returned unchanged then.
double gamma_lanczos(int32_t* status, double x);

// (a + ib) / (c + id), scaled by |c| + |d| so that the squares neither
// overflow nor underflow. The outputs may alias the variables that gave a, b.
void complex_divide(double* re_out, double* im_out, double a, double b, double c, double d);

// The principal arcsine of a + bi, its real part with the sign of a and its
// imaginary part with the sign of b.
void complex_asin_acos_core(double* re_out, double* im_out, double a, double b);
