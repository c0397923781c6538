// The inversion of the Poisson cdf from 0 for a block of small means, eight
// counts at a time where the processor allows it.
#pragma once

namespace mkl::vsl {

// The most terms an inversion sums; a count that reaches it means that
// rounding left u above the summed mass, and the caller draws again.
constexpr int kPoissonInversionCap = 1000;

// x[i] = the smallest count at which the cdf of the Poisson law of mean
// lambda[i] reaches u[i], summed from p0[i] = exp(-lambda[i]) by the mass
// recursion f(k) = f(k - 1) lambda / k, for i < n: the numbers of
//     double px = p0, v = u; int x = 0;
//     while (v > px && x < kPoissonInversionCap) { v -= px; ++x; px *= lambda / x; }
// element by element, bit for bit (kPoissonInversionCap where the search
// ran out).
void poisson_inversions(const double* u, const double* lambda, const double* p0, int* x, int n);

// One count of that loop, which the lanes take step for step.
inline int poisson_inversion_count(double u, double lambda, double p0) {
    double px = p0;
    int x = 0;
    while (u > px && x < kPoissonInversionCap) {
        u -= px;
        ++x;
        px *= lambda / double(x);
    }
    return x;
}

} // namespace mkl::vsl
