// Balancing of real and complex square matrices before their eigenvalues are
// sought (the Parlett-Reinsch method with radix 2), and the back-transform of
// vectors of the balanced matrix. Row-major storage with row stride nm;
// complex matrices as separate real and imaginary arrays; low and igh are
// 1-based. The balancing status is 0, or 1 when a NaN was met while scaling
// (low and igh are then not stored).
#pragma once

#include <cstdint>

int balance_real(int64_t nm, int64_t n, double* a, int64_t* low, int64_t* igh, double* scale);
void balance_back_real(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* scale,
                       int64_t m, double* z);
int balance_complex(int64_t nm, int64_t n, double* ar, double* ai, int64_t* low, int64_t* igh,
                    double* scale);
void balance_back_complex(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* scale,
                          int64_t m, double* zr, double* zi);

// As balance_real and balance_complex, but a NaN stop also stores the low and
// igh reached: with them and scale (fully set once scaling has begun), the
// back-transform reproduces what was applied, so that B = Z^-1 A Z holds.
int balance_real_reached(int64_t nm, int64_t n, double* a, int64_t* low, int64_t* igh,
                         double* scale);
int balance_complex_reached(int64_t nm, int64_t n, double* ar, double* ai, int64_t* low,
                            int64_t* igh, double* scale);
