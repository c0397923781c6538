// The engine's complex LU family on split storage (all real parts, then all
// imaginary parts), after LINPACK zgefa, zgeco and zgedi, with the level-1
// routines they use. A split vector is a pointer to the real part of its
// first element, a positive stride and the offset of the imaginary parts.
// Matrices are the engine's row-major complex n x n blocks; pivots are
// 0-based row indices. Nothing here allocates or reports errors. Moduli are
// those of safe_hypot (svd_support::safe_hypot).
#pragma once

#include <cstdint>

// (a_re + i a_im) / (b_re + i b_im) without scaling while the divisor's
// squared modulus is a normal double; a finite non-zero divisor outside that
// range is divided with scaling instead of overflowing or underflowing.
void complex_divide_unscaled(double* out_re, double* out_im, double a_re, double a_im, double b_re,
                             double b_im);
// y := y + a x; nothing when |a| is 0.
void zaxpy_split(int64_t n, const double* x, int64_t incx, int64_t x_im_off, double* y,
                 int64_t incy, int64_t y_im_off, double a_re, double a_im);
// The sum of conj(x(i)) y(i).
void zdotc_split(double* out_re, double* out_im, int64_t n, const double* x, int64_t incx,
                 int64_t x_im_off, const double* y, int64_t incy, int64_t y_im_off);
// x := a x.
void zscal_split(int64_t n, double* x, int64_t inc, int64_t im_off, double a_re, double a_im);
void zswap_split(int64_t n, double* x, int64_t incx, int64_t x_im_off, double* y, int64_t incy,
                 int64_t y_im_off);
// Both parts of n consecutive elements times the real s.
void zdscal(int64_t n, double* x, int64_t im_off, double s);
// The sum of the elements' moduli.
double modulus_sum_split(int64_t n, const double* x, int64_t inc, int64_t im_off);
// The first index of largest |re| + |im|; 0 when n <= 1.
int64_t izamax_split(int64_t n, const double* x, int64_t inc, int64_t im_off);

// LU with partial pivoting in place; *info is the 1-based index of the last
// zero pivot met, or 0. n >= 1.
void zgefa_split(double* a, int64_t n, int64_t* ipvt, int64_t* info);
// zgefa_split and the reciprocal condition estimate in *rcond; z holds 2 n
// doubles of work.
void zgeco_split(double* a, int64_t n, int64_t* ipvt, double* rcond, double* z);
// From the factors: job / 10 non-zero writes the determinant record det
// (mantissa real part, exponent, mantissa imaginary part, 0: the value is
// mantissa * 10^exponent); job % 10 non-zero replaces a by the inverse.
void zgedi_split(double* a, int64_t n, const int64_t* ipvt, double* det, double* z, int job);
// The value of the determinant record det as its real and imaginary parts.
// A part whose mantissa is zero stays zero whatever the exponent, so a real
// determinant beyond the range of a double keeps its zero imaginary part.
void det_record_value(const double* det, double* re, double* im);
