// The recursions behind recsercp and recserar, for their handlers: real
// row-major data that the caller has checked and allocated; they cannot fail.
#pragma once

#include <cstdint>

// out(0, j) = x(0, j) + z(0, j); out(i, j) = x(i, j) * out(i - 1, j) + z(i, j).
// x and z are read through row strides in elements (cols for an operand of
// every row, 0 for a single row repeated); out is rows x cols contiguous.
void recsercp_kernel(const double* x, int64_t rows, int64_t cols, int64_t x_stride, const double* z,
                     int64_t z_stride, double* out);
// y (n x k, its first p rows the starting values) continued for t = p .. n-1:
// y(t, c) = sum over lags j = 1 .. p of a(j - 1, c) * y(t - j, c), plus x(t, c).
// tmp holds k doubles of scratch. Nothing happens when p >= n.
void recserar_kernel(int64_t p, int64_t n, int64_t k, double* y, const double* a, const double* x,
                     double* tmp);
// The first-order series of unit weight (a running sum of each column, what
// cumsumc asks for), bit for bit what recserar_kernel gives with p = 1 and
// a = 1: out(0, c) = y0(c); out(t, c) = (0.0 + out(t - 1, c)) + x(t, c), so
// that a negative zero carried from one row to the next turns positive, as
// 0.0 + 1.0 * v makes it. out is n x k; it may be x itself (in place), but
// may not overlap y0. Nothing happens when n or k is 0.
void unit_recursion_kernel(int64_t n, int64_t k, const double* y0, const double* x, double* out);
// The complex form, its parts in separate blocks, bit for bit what the complex
// recursion of recserar gives with p = 1 and the real weight 1:
//   re(t) = x_re(t) + (0.0 + (1.0 * re(t - 1) - 0.0 * im(t - 1))),
//   im(t) = x_im(t) + (0.0 + (1.0 * im(t - 1) + 0.0 * re(t - 1))),
// row 0 being y0. A null y0_im or x_im stands for imaginary parts of 0.0.
// out_re and out_im are fresh blocks of n x k.
void unit_recursion_complex_kernel(int64_t n, int64_t k, const double* y0_re, const double* y0_im,
                                   const double* x_re, const double* x_im, double* out_re,
                                   double* out_im);
