// Sparse vector kernels (a value array with an index array against a strided
// dense vector), the row kernels that apply one row list to a dense vector,
// and the complex scalar arithmetic shared by the whole library.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"

// ---- Complex scalars: results through two pointers, status 0 ----

int sparse_complex_add(double* out_re, double* out_im, double a_re, double a_im, double b_re,
                       double b_im);
int sparse_complex_add_into(double* acc_re, double* acc_im, double a_re, double a_im);
int sparse_complex_mul(double* out_re, double* out_im, double a_re, double a_im, double b_re,
                       double b_im);
// (re, im) *= (c + di) in place.
int sparse_complex_mul_into(double* re, double* im, double c, double d);
// (a + bi) / (c + di); NaN parts when c and d are both 0.
int sparse_complex_div(double* out_re, double* out_im, double a, double b, double c, double d);
int sparse_complex_div_into(double* re, double* im, double c, double d);
// |a + bi| by a fixed four-step iteration, so results agree to the bit
// wherever the library takes a modulus.
double sparse_complex_modulus(double a, double b);
// Scales n values by the reciprocal of their largest modulus, which goes to
// *max_out when given; nothing is scaled when that modulus is 0.
int sparse_complex_normalize_max(uint64_t n, double* re, double* im, double* max_out);

// ---- Level 1: packed sparse vector x (nz values, indices indx) with dense y ----
// y(i) is y[i*incy] for base 221 (any code but 222) and y[(i-1)*incy] for 222.

int sparse_vec_dot_real(uint64_t nz, const double* x, const uint64_t* indx, const double* y,
                        int64_t incy, double* out, int base);
int sparse_vec_axpy_real(uint64_t nz, const double* x, const uint64_t* indx, double* y,
                         int64_t incy, int base, double alpha);
int sparse_vec_gather_real(uint64_t nz, const double* y, int64_t incy, double* x,
                           const uint64_t* indx, int base);
int sparse_vec_gather_zero_real(uint64_t nz, double* y, int64_t incy, double* x,
                                const uint64_t* indx, int base);
int sparse_vec_scatter_real(uint64_t nz, const double* x, double* y, int64_t incy,
                            const uint64_t* indx, int base);
int sparse_vec_scale_real(uint64_t n, double* x, double alpha);
int sparse_vec_dot_complex(int conj, uint64_t nz, const double* x_re, const double* x_im,
                           const uint64_t* indx, const double* y_re, const double* y_im,
                           int64_t incy, double* out_re, double* out_im, int base);
int sparse_vec_axpy_complex(uint64_t nz, const double* x_re, const double* x_im,
                            const uint64_t* indx, double* y_re, double* y_im, int64_t incy,
                            int base, double alpha_re, double alpha_im);
int sparse_vec_gather_complex(uint64_t nz, const double* y_re, const double* y_im, int64_t incy,
                              double* x_re, double* x_im, const uint64_t* indx, int base);
int sparse_vec_gather_zero_complex(uint64_t nz, double* y_re, double* y_im, int64_t incy,
                                   double* x_re, double* x_im, const uint64_t* indx, int base);
int sparse_vec_scatter_complex(uint64_t nz, const double* x_re, const double* x_im, double* y_re,
                               double* y_im, int64_t incy, const uint64_t* indx, int base);
// Both vectors are sorted and merged in place first (nx and ny become the
// merged lengths).
int sparse_vec_dot_sparse_complex(int conj, uint64_t* nx, double* x_re, double* x_im,
                                  uint64_t* indx, uint64_t* ny, double* y_re, double* y_im,
                                  uint64_t* indy, double* out_re, double* out_im);

// Engine entries: stride 1, base 221. A complex sparse vector is nz real parts
// followed by nz imaginary parts; a complex dense vector keeps its imaginary
// parts at the given offset from its real parts.
int sp_vec_dot_real(uint64_t nz, const double* x, const uint64_t* indx, const double* y,
                    double* out);
int sp_vec_axpy_real(uint64_t nz, const double* x, const uint64_t* indx, double* y, double alpha);
int sp_vec_gather_real(uint64_t nz, const double* y, double* x, const uint64_t* indx);
int sp_vec_gather_zero_real(uint64_t nz, double* y, double* x, const uint64_t* indx);
int sp_vec_scatter_real(uint64_t nz, const double* x, double* y, const uint64_t* indx);
int sp_vec_scale_real(uint64_t n, double* x, double alpha);
int sp_vec_dot_complex(int conj, uint64_t nz, uint64_t offset, const double* x,
                       const uint64_t* indx, const double* y, double* out_re, double* out_im);
int sp_vec_axpy_complex(uint64_t nz, uint64_t offset, const double* x, const uint64_t* indx,
                        double* y, double alpha_re, double alpha_im);
int sp_vec_gather_complex(uint64_t nz, uint64_t offset, const double* y, double* x,
                          const uint64_t* indx);
int sp_vec_gather_zero_complex(uint64_t nz, uint64_t offset, double* y, double* x,
                               const uint64_t* indx);
int sp_vec_scatter_complex(uint64_t nz, uint64_t offset, const double* x, double* y,
                           const uint64_t* indx);
int sp_vec_dot_sparse_complex(int conj, uint64_t* nx, uint64_t offset, double* x, uint64_t* indx,
                              uint64_t* ny, double* y, uint64_t* indy, double* out_re,
                              double* out_im);

// ---- Row kernels: one row list against a dense vector indexed by column ----
// conj 191 conjugates the row's values; any other code uses them as stored.

double sparse_row_dot_real(const sparseRowReal* row, const double* x);
void sparse_row_axpy_real(const sparseRowReal* row, double* y, double alpha);
void sparse_row_axpby_real(uint64_t n, const sparseRowReal* row, double* y, int64_t incy,
                           double alpha, double beta);
void sparse_row_dot_complex(int conj, const sparseRowComplex* row, const double* x_re,
                            const double* x_im, double* out_re, double* out_im);
void sparse_row_axpy_complex(int conj, const sparseRowComplex* row, double* y_re, double* y_im,
                             double alpha_re, double alpha_im);
void sparse_row_axpby_complex(int conj, uint64_t n, const sparseRowComplex* row, double* y_re,
                              double* y_im, int64_t incy, double alpha_re, double alpha_im,
                              double beta_re, double beta_im);
