// Scalar distribution functions of the multivariate t and normal rectangle
// kernel: the normal distribution function (Hart's rational approximation
// with a continued fraction in the tail) and its quantile (Wichura's 16-digit
// rational approximation), Student's t for integer degrees of freedom, the
// bivariate normal upper orthant (Drezner and Wesolowsky's method in Genz's
// double-precision form), the bivariate t lower orthant (Dunnett and Sobel's
// series) and one correction step of a chi quantile. They are kept apart from
// the normal kernels of the distribution intrinsics on purpose: the rectangle
// kernel's results depend on these algorithms. Pure functions, no state.
#pragma once

#include <cstdint>

// Phi(z).
double mvt_normal_cdf(double z);
// z with Phi(z) = p; -9 for p = 0 and 9 for p = 1.
double mvt_normal_quantile(double p);
// P(T <= t) for Student's t with nu degrees of freedom; nu < 1 is the normal.
double student_t_cdf_integer(int32_t nu, double t);
// P(X > h, Y > k) for a standard bivariate normal with correlation r.
double bivariate_normal_upper(double h, double k, double r);
// P(X < h, Y < k) for a standard bivariate t with nu >= 1 degrees of freedom.
double bivariate_t_lower(int32_t nu, double h, double k, double r);
// One Newton-like step towards the chi value r whose upper tail probability
// with n >= 3 degrees of freedom is p; c is the log of the density constant.
double chi_quantile_correction(int32_t n, double c, double p, double r);
