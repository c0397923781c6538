// The value functions behind the distribution intrinsics of the entries:
// each takes the elements of the intrinsic's arguments as doubles in the
// intrinsic's order and returns one double, the value or a missing value
// whose code is the position of the offending argument (99 for any other
// failure). The discrete inverses search over counts by bisection.
#pragma once

// x with I_x(a, b) = p.
double beta_inv_value(double p, double a, double b);
// P(S <= floor(s)) for n trials of success probability prob.
double binomial_cdf_value(double s, double n, double prob);
// The smallest count whose distribution function reaches p; n for p above
// 0.999999999999999.
double binomial_inv_value(double p, double n, double prob);
// P(F <= f), f failures before the s-th success.
double negbinomial_cdf_value(double f, double s, double prob);
// The count whose distribution function reaches p; s for p above
// 0.999999999999999.
double negbinomial_inv_value(double p, double s, double prob);
// The noncentral F distribution function, noncentrality d^2.
double noncentral_f_cdf_value(double x, double dfn, double dfd, double d);
// f with noncentral F distribution function y, noncentrality nonc^2.
double noncentral_f_inv_value(double y, double dfn, double dfd, double nonc);
// 1 - the F distribution function; a missing value passes through.
double f_complement_value(double x, double dfn, double dfd);
// P(X <= floor(x)) for a Poisson mean lambda.
double poisson_cdf_value(double x, double lambda);
// The smallest count whose distribution function reaches p.
double poisson_inv_value(double p, double lambda);
// x with noncentral chi-square distribution function y (noncentrality
// nonc^2); -99999 for a failure other than a bad argument.
double noncentral_chisq_inv_value(double y, double df, double nonc);
// P(a, limit), the limit first; 2 for a < 0, limit < 0 or both 0.
double incomplete_gamma_value(double limit, double a);
