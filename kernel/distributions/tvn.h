// The standard trivariate normal distribution function P(X1 <= x1,
// X2 <= x2, X3 <= x3) with correlations rho12, rho23, rho13, two ways: in
// closed form from normal cdfs, Owen's T functions and a one-dimensional
// Legendre integral (tvn_kernel), and by inclusion and exclusion over
// orthant integrals with half-range Hermite product rules
// (tvn_quadrature_kernel). Pure functions of doubles.
#pragma once

// The probability, within [2^-52, 1 - 2^-52]; -1.0 for correlations that
// make no correlation matrix; the first NaN argument is returned as it is.
double tvn_kernel(double x1, double x2, double x3, double rho12, double rho23, double rho13);
// The function S of the closed form, t = T(h, a), p = Phi(h).
double tvn_s_term(double h, double a, double b, double t, double p);
// 1/(2 pi) times the integral over u from 0 to r of
// Phi(h s(u))/((1 + u^2) s(u)), s(u) = sqrt(1 + k^2 (1 + u^2)).
double tvn_s_integral(double h, double k, double r);

// The same probability by product quadrature; the missing value with code 0
// when a term's correlation matrix is not positive definite, an argument is
// a NaN, or the rules up to 10 points do not agree within 1e-7.
double tvn_quadrature_kernel(double x1, double x2, double x3, double rho12, double rho23,
                             double rho13);
// x = a x and y = y + a x over n doubles.
void vector_scale(int n, double a, double* x);
void vector_axpy(int n, double a, const double* x, double* y);
