// Small kernels over dense n-vectors with unit stride, the building blocks of
// the iterative solvers and eigenvalue processes. Complex vectors are split
// into a real and an imaginary array; every complex product is bilinear
// (x.y = sum x_i y_i, no conjugation), as the complex symmetric methods need.
#pragma once

#include <cstdint>

// Sum of x_i y_i in index order; 0 for n = 0.
double vec_dot(uint64_t n, const double* x, const double* y);
// y += a x.
void vec_axpy(uint64_t n, double a, const double* x, double* y);
// y := b y + x.
void vec_xpby(uint64_t n, const double* x, double b, double* y);
// y := a x + b y.
void vec_axpby(uint64_t n, double a, const double* x, double b, double* y);
double vec_norm2(uint64_t n, const double* x);
// x /= ||x||_2; the norm goes to *norm when norm is given.
void vec_normalize2(uint64_t n, double* x, double* norm);
// m = max |x_i| (0 for n = 0) goes to *maxabs when given; x /= m when m is
// not 0.
void vec_scale_maxabs(uint64_t n, double* x, double* maxabs);
// 1 when no |x_i| is greater than tol (n = 0 gives 1), else 0. A NaN element
// fails the test: a residual that has become NaN is no solution.
int vec_within_tol(uint64_t n, const double* x, double tol);
// 1 when no |x_i - y_i| is greater than tol (NaN fails), else 0.
int vec_diff_within_tol(uint64_t n, const double* x, const double* y, double tol);
// 1 when x and then y pass vec_within_tol.
int vec_pair_within_tol(uint64_t n, const double* x, const double* y, double tol);
// x_0 := -x_0 (nothing for n = 0).
void vec_negate_first(uint64_t n, double* x);

// (re, im) := sum x_i y_i in complex arithmetic.
void cvec_dot(uint64_t n, const double* x_re, const double* x_im, const double* y_re,
              const double* y_im, double* re, double* im);
// y += a x, a complex.
void cvec_axpy(uint64_t n, double a_re, double a_im, const double* x_re, const double* x_im,
               double* y_re, double* y_im);
// y := b y + x, b complex.
void cvec_xpby(uint64_t n, const double* x_re, const double* x_im, double b_re, double b_im,
               double* y_re, double* y_im);
// x /= sqrt(sum |x_i|^2); the norm goes to *norm when given.
void cvec_normalize2(uint64_t n, double* x_re, double* x_im, double* norm);

double cplx_abs2(double re, double im);
double cplx_arg(double re, double im);
// The principal square root by modulus and half the argument.
void cplx_sqrt(double re, double im, double* out_re, double* out_im);

// Prints "[ " then each element with "%g " then "]" and a newline on
// standard output (a diagnostic aid).
void sp_print_vector(uint64_t n, const double* x);
