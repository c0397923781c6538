// Scalar kernels of the bivariate normal probabilities, on which the
// trivariate one (tvn_kernel.cpp) builds too: the error function and its
// complement by short Chebyshev series (about 1e-10 accurate), the normal
// distribution function built on them, Owen's T function by Simpson's rule
// with a panel count chosen by a, two sign functions, and the bivariate
// normal distribution function by Owen's formula. Pure functions of doubles.
#pragma once

// c_0/2 + sum of c_k T_k(x), k = 1 .. n-1, by Clenshaw's recurrence.
double chebyshev_series(const double* c, int n, double x);
double erfc_kernel(double x);
double erf_kernel(double x);
// (erf(x / sqrt 2) + 1) / 2.
double normal_cdf_via_erf(double x);
// T(h, a) = 1/(2 pi) times the integral from 0 to a of
// exp(-h^2 (1 + t^2)/2) / (1 + t^2) dt; odd in a, even in h.
double owens_t(double h, double a);
// That integral by Simpson's rule with n panels.
double owens_t_simpson(int n, double h, double a);
// -1 for x < 0 or a NaN, else 1 (both zeros give 1).
double unit_sign(double x);
// 1 when exactly one of u, v is negative (and whenever v is a NaN), else 0.
double signs_differ(double u, double v);
// 1 when h k < 0, or h k = 0 and h + k < 0; else 0.
double owen_delta(double h, double k);
// P(X <= h, Y <= k) for standard normal X, Y with correlation r, kept
// within [2^-52, 1 - 2^-52]; -1.0 when |r| > 1; a NaN argument is returned.
double bvn_cdf(double h, double k, double r);
