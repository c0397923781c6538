// What lanes made to match a C library function share: the run of a block
// four at a time, and the check they pass before their first use.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include <immintrin.h>

namespace mkl::vsl {

// r[i] = f(x[i]) for i < n: four at a time through Four (the lanes into *y,
// the lanes that the library must compute set in the returned mask), those
// lanes and the last n % 4 elements through one(x[i]). r may be x.
template <int (*Four)(__m256d, __m256d*), class One>
__attribute__((target("avx2,fma"), always_inline)) inline void run_lanes(const double* x, double* r,
                                                                       int n, One one) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_loadu_pd(x + i);
        __m256d y;
        const int rest = Four(v, &y);
        _mm256_storeu_pd(r + i, y);
        if (rest) {
            // The arguments again, as r may be x.
            double in[4];
            _mm256_storeu_pd(in, v);
            for (int l = 0; l < 4; ++l)
                if (rest & (1 << l)) r[i + l] = one(in[l]);
        }
    }
    for (; i < n; ++i) r[i] = one(x[i]);
}

// Whether got[i] is library(x[i]) bit for bit for every i (any NaN for a
// NaN).
template <class Library>
bool library_bits(const std::vector<double>& x, const std::vector<double>& got, Library library) {
    for (size_t i = 0; i < x.size(); ++i) {
        const double want = library(x[i]);
        if (std::memcmp(&want, &got[i], sizeof want) != 0 &&
            !(std::isnan(want) && std::isnan(got[i])))
            return false;
    }
    return true;
}

} // namespace mkl::vsl
