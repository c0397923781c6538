// Scalar kernels of the gamma family on which the gamma and chi-square
// distribution functions rest: ln Gamma, the Peizer-Pratt function g, the
// regularised incomplete gamma function and the chi-square distribution
// function. Pure functions over doubles; invalid arguments give -1.0, a
// value outside every valid result, which each caller turns into its own.
#pragma once

#include <cstdint>

// ln Gamma(x) for x > 0 by Stirling's series at x moved up to 9 or more;
// -1.0 for x < 0; +infinity for x = 0 and beyond 2.55e305.
double lgamma_kernel(double x);
// g(t) = (1 - t^2 + 2 t ln t) / (1 - t)^2, g(1) = 0, g(t) = -g(1/t) beyond
// 1.333, 1 below 1e-19.
double peizer_pratt_g(double t);
// P(a, x), the regularised lower incomplete gamma function, for upper 0;
// Q(a, x) = 1 - P(a, x) otherwise. -1.0 for a <= 0 or x < 0.
double incgamma(int32_t upper, double x, double a);
// As incgamma, but a NaN x, then a NaN a, is returned unchanged.
double incgamma_nanpass(int32_t upper, double x, double a);
// The chi-square distribution function of x with df degrees of freedom
// (upper 0) or its upper tail; -1.0 for df <= 0 or x < 0.
double chisq_cdf(int32_t upper, double x, double df);
// As chisq_cdf, but a NaN x, then a NaN df, is returned unchanged.
double chisq_cdf_nanpass(int32_t upper, double x, double df);
