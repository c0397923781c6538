// The lattice sizes and Korobov generators of the multivariate rectangle
// kernel's randomized lattice rule.
#pragma once

#include <cstdint>

constexpr int MVT_LATTICE_SIZES = 28;
// Dimensions 2 .. 100, row d - 2.
constexpr int MVT_LATTICE_DIMENSIONS = 99;

extern const int32_t MVT_LATTICE_PRIMES[MVT_LATTICE_SIZES];
extern const int32_t MVT_KOROBOV_GENERATORS[MVT_LATTICE_DIMENSIONS][MVT_LATTICE_SIZES];
