// Scalar kernels of the regularised incomplete beta function I_x(a, b) and
// the upper tail of the F distribution: a dispatcher that picks an exact
// series for moderate parameters and normal, chi-square or gamma
// approximations for large ones. Pure functions over doubles; invalid
// arguments give -1.0.
#pragma once

#include <cstdint>

// I_x(a, b) for upper 0, 1 - I_x(a, b) otherwise; -1.0 when a <= 0, b <= 0,
// x < 0 or x > 1.
double incbeta(int32_t upper, double x, double a, double b);
// The exact method: a finite sum over the integer part of the second
// parameter and a series over its fractional part; 0 for x <= 0 or x >= 1.
double incbeta_series(int32_t upper, double x, double a, double b);
// I_x(a, b) with NaN arguments returned unchanged and wider thresholds for
// the approximations.
double beta_cdf_nanpass(double x, double a, double b);
// 1 - F(x; d1, d2): the probability that an F(d1, d2) variable exceeds x.
double f_upper_tail(double x, double d1, double d2);
