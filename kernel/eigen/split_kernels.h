// Level-1 kernels on split complex vectors (element k: real part at
// x[k * inc], imaginary part at x[off + k * inc]) and real vectors, and the
// conversion of an interleaved product back into separate real and
// imaginary blocks. None allocates or fails.
#pragma once

#include <cstdint>

// re_dst and im_dst receive, row by row, the c x r transpose of the r x c
// matrix of pairs src stored row by row: element j * r + k from pair
// k * c + j. mode 'T' is the only mode; nothing for r < 1 or c < 1.
void complex_interleaved_to_split_pair(char mode, double* re_dst, double* im_dst, const double* src,
                                       int64_t r, int64_t c);
// The Euclidean norm of the complex vector by the four-phase scaled sum of
// squares over re(0), im(0), re(1), im(1), ...; 0 when n < 1 or n inc < 1.
double dznrm2_split(int64_t n, const double* x, int64_t inc, int64_t off);
// x(k) := c x(k) + s y(k), y(k) := c y(k) - s x(k) on both parts.
void zdrot_split(int64_t n, double* x, int64_t incx, int64_t offx, double* y, int64_t incy,
                 int64_t offy, double c, double s);
// The same rotation on real vectors; a negative increment starts at element
// (1 - n) inc, as in the reference BLAS.
void drot_real(int64_t n, double* x, int64_t incx, double* y, int64_t incy, double c, double s);
