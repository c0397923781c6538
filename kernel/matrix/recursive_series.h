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
