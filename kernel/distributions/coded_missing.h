// The missing value that a distribution kernel returns for an argument out
// of range: its code is the argument's position (99 for a numerical
// failure), so that the element keeps the reason in-band.
#pragma once

#include <cstdint>
#include <cstring>

#include "value.h"

inline double coded_missing(uint32_t code) {
    const uint64_t bits = missing_with_code(code);
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}
