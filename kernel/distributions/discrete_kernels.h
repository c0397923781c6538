// Scalar kernels of the discrete and the simple continuous distributions:
// binomial, Poisson and hypergeometric probabilities by Loader's saddle-point
// form (a cancellation-free exponent from the Stirling-series error and the
// deviance term, times a square-root prefactor), the hypergeometric
// distribution function, and the Laplace and generalised Pareto functions.
// Pure functions of doubles. Argument errors of the binomial and
// hypergeometric kernels give a missing value whose code is the position of
// the first bad argument; the others test nothing.
#pragma once

// ln n! - (n + 1/2) ln n + n - ln(2 pi)/2 for n >= 0 (a table below 16,
// read at the integer part of n).
double stirling_error(double n);
// x ln(x/m) + m - x for x, m > 0, by its series when x is near m.
double binomial_deviance(double x, double m);
// P(X = x) for X binomial(n, p), x and n rounded; codes 1 (x), 2 (n), 3 (p).
double binomial_pmf_kernel(double x, double n, double p);
// P(X = x) for X Poisson(lambda), x rounded; a count that rounds below 0
// gives 0.
double poisson_pmf_kernel(double x, double lambda);
// P(X = x) and P(X <= x) for x successes in n draws without replacement
// from m items of which k are successes, all rounded; codes 1 (x), 2 (m),
// 3 (k), 4 (n).
double hypergeo_pmf_kernel(double x, double m, double k, double n);
double hypergeo_cdf_kernel(double x, double m, double k, double n);
// The Laplace distribution function and quantile, location mu, scale b.
double laplace_cdf_kernel(double x, double mu, double b);
double laplace_inv_kernel(double p, double mu, double b);
// The generalised Pareto distribution function; the missing value with
// code 2 at x = mu.
double genpareto_cdf_kernel(double x, double mu, double sigma, double xi);
