// The digital sequences in base 2 (Sobol, Niederreiter): a generator matrix
// of 32 columns per dimension, points in Gray-code order, coordinates
// delivered point by point.
#pragma once

#include <vector>

#include "generator.h"

namespace mkl::vsl {

// columns[d][r] for the first `dimension` dimensions; the table outlives
// the generator.
std::unique_ptr<Generator> make_quasi_sequence(int brng, uint32_t dimension,
                                               const std::vector<std::vector<uint32_t>>& columns);

std::unique_ptr<Generator> make_niederreiter(uint32_t dimension);
std::unique_ptr<Generator> make_sobol(uint32_t dimension);

} // namespace mkl::vsl
