// Unpacking of real-form eigenvectors (a conjugate pair stored as its real and
// imaginary columns) into the split complex form of the engine: one column of
// real parts and one of imaginary parts per eigenvalue.
#include "eigen/eigen_kernels.h"

void unpack_complex_eigenvectors(const double* wi, double* zr, double* zi, int64_t n) {
    if (n < 1) return;
    for (int64_t j = 0; j < n; ++j) {
        if (wi[j] == 0.0) {
            for (int64_t k = 0; k < n; ++k) zi[k * n + j] = 0.0;
        } else if (wi[j] < 0.0 && j > 0) {
            // The second of a pair: the conjugate of the column before, which
            // is already unpacked. (A negative first value, which no caller
            // passes, has no column before it and is taken as a first.)
            for (int64_t k = 0; k < n; ++k) {
                zr[k * n + j] = zr[k * n + j - 1];
                zi[k * n + j] = -zi[k * n + j - 1];
            }
        } else if (j + 1 < n) {
            // The first of a pair (a NaN counts so too): its imaginary part is
            // the next real column. A pair cut short at the last column, which
            // no caller passes, is left with a zero imaginary part.
            for (int64_t k = 0; k < n; ++k) zi[k * n + j] = zr[k * n + j + 1];
        } else {
            for (int64_t k = 0; k < n; ++k) zi[k * n + j] = 0.0;
        }
    }
}
