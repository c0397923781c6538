// Gamma numbers of a shape per element from one stream.
#pragma once

#include "mkl_vsl.h"

namespace mkl::vsl {

// r[i] = a gamma number of shape alpha[i] > 0, displacement a and scale
// beta > 0, for i < n: the numbers, and the stream's end, of n calls of
// vdRngGamma(method, stream, 1, r + i, alpha[i], a, beta) in turn, without
// the cost of a call per element.
int gamma_of_shapes(int method, VslStream* stream, int n, double* r, const double* alpha, double a,
                    double beta);

} // namespace mkl::vsl
