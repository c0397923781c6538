// Scalar kernels of Student's t distribution: the upper tail P(T > t) and
// its inverse. Pure functions of their arguments: no state, no allocation. A
// NaN argument (a missing value included) is returned bit for bit.
#pragma once

// P(T > t) for df degrees of freedom (df need not be an integer); -1.0 when
// df <= 0.
double student_t_upper_tail(double t, double df);
// t with P(T > t) = p. The caller keeps p within [0, 1] and df >= 1 (or
// passes a NaN).
double student_t_upper_quantile(double p, double df);
