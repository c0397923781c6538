// The month-step date sequence of the time-series drawers.
#pragma once

#include <cstdint>

// out[0] = the start in its 14-digit form (month 00 made 01), then one date
// every step months carrying year and month only. 0 done, 1 no valid date
// number, 2 n is 0, 3 step below 1; nothing is written unless 0.
int date_sequence(double* out, uint64_t n, int32_t step, double start);
