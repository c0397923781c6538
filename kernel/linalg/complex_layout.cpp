// Conversions between the engine's split complex storage (all real parts,
// then all imaginary parts, row-major) and the interleaved pairs of the BLAS.

#include "linalg.h"

void complex_split_to_interleaved(char mode, const double* real, const double* imag, double* out,
                                  int64_t rows, int64_t cols) {
    if (rows < 1 || cols < 1) return;
    if (mode == 'T') {
        for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < cols; ++j) {
                int64_t s = i * cols + j, d = 2 * (j * rows + i);
                out[d] = real[s];
                out[d + 1] = imag ? imag[s] : 0.0;
            }
        return;
    }
    const int64_t n = rows * cols;
    for (int64_t s = 0; s < n; ++s) {
        out[2 * s] = real[s];
        out[2 * s + 1] = imag ? imag[s] : 0.0;
    }
}

void complex_interleaved_to_split(char mode, double* out, const double* src, int64_t p, int64_t q) {
    if (p < 1 || q < 1) return;
    const int64_t n = p * q;
    double* im = out + n;
    if (mode == 'T') {
        for (int64_t a = 0; a < q; ++a)
            for (int64_t b = 0; b < p; ++b) {
                int64_t s = 2 * (a + b * q), d = a * p + b;
                out[d] = src[s];
                im[d] = src[s + 1];
            }
        return;
    }
    for (int64_t s = 0; s < n; ++s) {
        out[s] = src[2 * s];
        im[s] = src[2 * s + 1];
    }
}
