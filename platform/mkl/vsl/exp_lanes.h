// exp of a block, four at a time where the processor and the C library
// allow it, with the bits of the C library's exp.
#pragma once

namespace mkl::vsl {

// r[i] = std::exp(x[i]) for i < n, bit for bit; r may be x.
void exp_of(const double* x, double* r, int n);

// Whether exp_of runs four lanes at a time here (else element by element):
// for tests and benchmarks.
bool exp_in_lanes();

// Whether the lanes run here and give library(x) on every argument of the
// check made before their first use (exp_in_lanes is this of the C
// library's exp): for tests of what a library whose exp differs gets.
bool exp_lanes_agree_with(double (*library)(double));

} // namespace mkl::vsl
