// The noncentral chi-square distribution function: the series of algorithm
// AS 275 for moderate x and noncentrality, a Poisson mixture of central
// chi-square probabilities beyond. Pure functions over doubles.
#pragma once

// P(X <= x) with df degrees of freedom and noncentrality d^2; the missing
// value with code 1 for x < 0, 2 for df <= 0, 3 for d < 0 (tested in that
// order), 99 when the series does not settle within 10000 terms.
double noncentral_chisq_cdf(double x, double df, double d);
// The Poisson mixture sum of P(df/2 + j, x/2) with weights of mean d^2/2.
double noncentral_chisq_mixture(double x, double df, double d);
