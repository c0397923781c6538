// Helpers of the FFT engine's unit tests: random split-layout sequences and
// the direct sum of one bin, in long double, to check the engine against.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace fft_test {

using Split = std::vector<double>; // real parts, then imaginary parts

inline Split random_split(uint64_t words, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Split x(2 * words);
    for (double& v : x) v = u(gen);
    return x;
}

// The transform of the sequence whose element l is at re[l step] and
// im[l step], at bin k, with the engine's sign and scale (1/n forward).
inline void direct_bin(const double* re, const double* im, uint64_t n, uint64_t step, uint64_t k,
                       bool forward, long double* out_re, long double* out_im) {
    const long double pi2 = 6.283185307179586476925286766559L, sign = forward ? -1.0L : 1.0L;
    long double sr = 0, si = 0;
    for (uint64_t l = 0; l < n; ++l) {
        const long double a = sign * pi2 * (long double)((l * k) % n) / (long double)n;
        const long double c = std::cos(a), s = std::sin(a);
        const long double xr = re[l * step], xi = im[l * step];
        sr += xr * c - xi * s;
        si += xr * s + xi * c;
    }
    *out_re = forward ? sr / n : sr;
    *out_im = forward ? si / n : si;
}

} // namespace fft_test
