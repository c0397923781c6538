// Conversions between the engine's split complex storage (all real parts,
// then all imaginary parts, row-major) and the interleaved pairs of the BLAS,
// in the same order ('N', or any character but 'T' and 'H'), transposed
// ('T') or conjugate-transposed ('H').

#include <bit>
#include <cstdint>

#include "linalg.h"

namespace {

// The conjugate's imaginary part: the sign bit flipped, so that +0.0 becomes
// -0.0 and a NaN keeps its payload.
inline double flip_sign(double x) {
    return std::bit_cast<double>(std::bit_cast<uint64_t>(x) ^ (uint64_t{1} << 63));
}

template <bool Conjugate> inline double imaginary(double x) {
    if constexpr (Conjugate)
        return flip_sign(x);
    else
        return x;
}

// Pair k = element k: the plain order, and the transposed order of a row or
// a column. A real source (imag null) gives +0.0 imaginary parts, also when
// conjugated.
template <bool Conjugate>
void split_in_order(const double* real, const double* imag, double* out, int64_t n) {
    if (!imag) {
        for (int64_t s = 0; s < n; ++s) {
            out[2 * s] = real[s];
            out[2 * s + 1] = 0.0;
        }
        return;
    }
    for (int64_t s = 0; s < n; ++s) {
        out[2 * s] = real[s];
        out[2 * s + 1] = imaginary<Conjugate>(imag[s]);
    }
}

// Pair j * rows + i = element (i, j): the source column by column, the
// destination written contiguously.
template <bool Conjugate>
void split_transposed(const double* real, const double* imag, double* out, int64_t rows,
                      int64_t cols) {
    for (int64_t j = 0; j < cols; ++j)
        for (int64_t i = 0; i < rows; ++i) {
            const int64_t s = i * cols + j, d = 2 * (j * rows + i);
            out[d] = real[s];
            out[d + 1] = imag ? imaginary<Conjugate>(imag[s]) : 0.0;
        }
}

template <bool Conjugate> void pairs_in_order(double* out, const double* src, int64_t n) {
    double* im = out + n;
    for (int64_t s = 0; s < n; ++s) {
        out[s] = src[2 * s];
        im[s] = imaginary<Conjugate>(src[2 * s + 1]);
    }
}

// Element j * rows + i of each block = pair i * cols + j: the destination
// row by row, the source read with a stride of cols pairs.
template <bool Conjugate>
void pairs_transposed(double* out, const double* src, int64_t rows, int64_t cols) {
    double* im = out + rows * cols;
    for (int64_t j = 0; j < cols; ++j)
        for (int64_t i = 0; i < rows; ++i) {
            const int64_t s = 2 * (i * cols + j), d = j * rows + i;
            out[d] = src[s];
            im[d] = imaginary<Conjugate>(src[s + 1]);
        }
}

} // namespace

void complex_split_to_interleaved(char mode, const double* real, const double* imag, double* out,
                                  int64_t rows, int64_t cols) {
    if (rows < 1 || cols < 1) return;
    const int64_t n = rows * cols;
    const bool transposing = mode == 'T' || mode == 'H';
    // A row or a column has the same element order transposed.
    if (!transposing || rows == 1 || cols == 1) {
        if (mode == 'H')
            split_in_order<true>(real, imag, out, n);
        else
            split_in_order<false>(real, imag, out, n);
        return;
    }
    if (mode == 'H')
        split_transposed<true>(real, imag, out, rows, cols);
    else
        split_transposed<false>(real, imag, out, rows, cols);
}

void complex_interleaved_to_split(char mode, double* out, const double* src, int64_t rows,
                                  int64_t cols) {
    if (rows < 1 || cols < 1) return;
    const bool transposing = mode == 'T' || mode == 'H';
    if (!transposing || rows == 1 || cols == 1) {
        if (mode == 'H')
            pairs_in_order<true>(out, src, rows * cols);
        else
            pairs_in_order<false>(out, src, rows * cols);
        return;
    }
    if (mode == 'H')
        pairs_transposed<true>(out, src, rows, cols);
    else
        pairs_transposed<false>(out, src, rows, cols);
}
