// The check that lanes made to match a C library function run before their
// first use.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

namespace mkl::vsl {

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
