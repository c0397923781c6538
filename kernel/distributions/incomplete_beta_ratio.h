// The regularised incomplete beta function I_x(a, b) and its complement to
// full double precision by DiDonato and Morris' method (power series, the
// small-parameter series, the upward recurrence, the continued fraction and
// the asymptotic expansions), and the elementary functions of that family
// that the incomplete gamma ratio shares. Pure functions over doubles: no
// state, no allocation; errors only through the returned code.
#pragma once

#include <cstdint>

// w = I_x(a, b) and w1 = 1 - I_x(a, b), each computed directly where the
// method allows; y is the caller's 1 - x. ierr: 0 success, 1 a or b
// negative, 2 a = b = 0, 3 x outside [0, 1] (w = w1 = 0 on every error). A
// NaN argument counts as out of range (1 for a or b, 3 for x).
void incomplete_beta_ratio(const double* a, const double* b, const double* x, const double* y,
                           double* w, double* w1, int32_t* ierr);
// I_x(a, b) with y = 1 - x, or -1 when the ratio reports an error; a NaN
// argument is returned unchanged (x first, then a, then b).
double beta_ratio_value(double x, double a, double b);

// The elementary functions of the family (arguments by address where they
// are shared with the incomplete gamma ratio).
// 1/Gamma(a + 1) - 1 for -0.5 <= a <= 1.5.
double gamma1_minus_one(const double* a);
// ln Gamma(1 + a) for -0.2 <= a <= 1.25.
double log_gamma_1p(const double* a);
// ln Gamma(a) for a > 0.
double log_gamma_pos(const double* a);
// ln(1 + a), rational for |a| <= 0.375.
double log1p_rational(const double* a);
// e^x - 1, rational for |x| <= 0.15.
double expm1_rational(const double* x);
// x - ln(1 + x), rational for -0.39 <= x <= 0.57.
double x_minus_log1p(const double* x);
// x - 1 - ln x, rational for 0.61 <= x <= 1.57.
double x_minus_one_minus_log(const double* x);
// erf(x).
double erf_rational(const double* x);
// erfc(x) for flag 0 (0 when x > 100 or x^2 > 708, 2 for x <= -5.6), e^(x^2)
// erfc(x) otherwise.
double erfc_rational(const int32_t* flag, const double* x);
// The digamma function; 0 where it is undefined or x is beyond the largest
// argument it serves.
double psi_kernel(const double* x);
// P(a, x) and Q(a, x) for a < 1 and x < 1.1 by the Taylor series of
// P / x^a, summed until a term is below tol.
void gamma_ratio_series(double a, double x, double tol, double* p, double* q);
// ln B(a, b).
double log_beta(const double* a, const double* b);
// 1: 2^-52, 2: the smallest normal double, 3: the largest double.
double machine_float_constant(const int32_t* i);
// The incomplete gamma ratio P(a, x), Q(a, x) for a <= 1 with r = e^-x x^a /
// Gamma(a), to tolerance eps.
void incomplete_gamma_small_a(const double* a, const double* x, const double* r, double* p,
                              double* q, const double* eps);
