// log1p(-u) of a block of uniforms, four at a time where the processor and
// the C library allow it, with the bits of the C library's log1p.
#pragma once

namespace mkl::vsl {

// r[i] = std::log1p(-u[i]) for i < n, bit for bit; r may be u.
void log1p_negated(const double* u, double* r, int n);

// Whether log1p_negated runs four lanes at a time here (else element by
// element): for tests and benchmarks.
bool log1p_negated_in_lanes();

} // namespace mkl::vsl
