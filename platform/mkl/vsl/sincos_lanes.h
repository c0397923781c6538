// sin and cos of a block, four at a time where the processor and the C
// library allow it, with the bits of the C library's sincos.
#pragma once

namespace mkl::vsl {

// s[i], c[i] = sin(x[i]), cos(x[i]) for i < n as sincos gives them, bit for
// bit; s or c may be x.
void sincos_of(const double* x, double* s, double* c, int n);

// Whether sincos_of runs four lanes at a time here (else element by
// element): for tests and benchmarks.
bool sincos_in_lanes();

// Whether the lanes run here and give library(x) on every argument of the
// check made before their first use (sincos_in_lanes is this of the C
// library's sincos): for tests of what a library whose sincos differs gets.
bool sincos_lanes_agree_with(void (*library)(double, double*, double*));

} // namespace mkl::vsl
