// log of a block, four at a time where the processor and the C library
// allow it, with the bits of the C library's log.
#pragma once

namespace mkl::vsl {

// r[i] = std::log(x[i]) for i < n, bit for bit; r may be x.
void log_of(const double* x, double* r, int n);

// Whether log_of runs four lanes at a time here (else element by element):
// for tests and benchmarks.
bool log_in_lanes();

// Whether the lanes run here and give library(x) on every argument of the
// check made before their first use (log_in_lanes is this of the C
// library's log): for tests of what a library whose log differs gets.
bool log_lanes_agree_with(double (*library)(double));

} // namespace mkl::vsl
