// exp of a block, four at a time where the processor and the C library
// allow it, with the bits of the C library's exp.
#pragma once

namespace mkl::vsl {

// r[i] = std::exp(x[i]) for i < n, bit for bit; r may be x.
void exp_of(const double* x, double* r, int n);

// Whether exp_of runs four lanes at a time here (else element by element):
// for tests and benchmarks.
bool exp_in_lanes();

} // namespace mkl::vsl
