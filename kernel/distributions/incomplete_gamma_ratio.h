// The regularised incomplete gamma functions P(a, x) and Q(a, x) by
// DiDonato and Morris' method (series, continued fraction, Temme's uniform
// expansion, finite sums and the asymptotic expansion), the gamma function
// for real arguments and a rational ln Gamma. Pure functions over doubles;
// errors only in-band.
#pragma once

#include <cstdint>

// ans = P(a, x), qans = Q(a, x), each computed directly. ind selects the
// accuracy: 0 about 5e-15, 1 5e-7, any other 5e-4. a < 0, x < 0 or a = x =
// 0 (and a NaN argument) give ans = 2 with qans not written.
void incomplete_gamma_ratio(const double* a, const double* x, double* ans, double* qans,
                            const int32_t* ind);
// Gamma(a) for real a; 0 where it cannot be computed (a = 0, a negative
// integer, |a| >= 1000, overflow).
double gamma_value(const double* a);
// ln Gamma(x) for x > 0.
double log_gamma_rational(const double* x);
