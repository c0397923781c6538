// The noncentral t distribution function: the twin series of the odd and
// even terms over incomplete beta ratios, and a normal approximation for a
// large noncentrality. Pure function over doubles.
#pragma once

// P(T <= t) for df degrees of freedom (fractional allowed) and noncentrality
// delta; the missing value with code 2 for df < 0, 99 when the series loses
// its precision or does not settle.
double noncentral_t_cdf(double t, double df, double delta);
