// Sparse vector kernels, row kernels and complex scalar arithmetic.
#include "sparse_vector.h"

#include <cmath>

#include "sparse_sort.h"

namespace {

// Computes with sparse vectors, given as values plus an index list, against dense strided vectors,
// and with single matrix rows in the same way. Complex numbers are kept as separate real and
// imaginary arrays, and the kernels route their products through a small set of scalar helpers at
// the top. Index base and stride are resolved in one helper, while conjugation is a sign put on
// the imaginary part of the sparse operand. The sp_ functions fix base zero and stride one and
// locate the imaginary halves inside joined arrays. Indices are not range-checked, so callers must
// supply ones that fit the dense vector.
constexpr int ASCENDING = 1;

// Offset of an index into a dense vector: one-based only for code 222.
inline uint64_t base_of(int base) {
    return base == SPARSE_ONE_BASED ? 1 : 0;
}

// Position of index i in a strided vector. One-based index 3 with stride 2 gives (3 - 1) * 2 = 4.
// The cast to signed comes before the multiplication so that a negative stride steps backwards
// from the pointer: the same index with stride -1 gives -2.
inline int64_t at(uint64_t i, uint64_t b, int64_t inc) {
    return int64_t(i - b) * inc;
}

// The result multiplies an imaginary part, so one loop serves both the plain and the conjugated
// form. Codes other than SPARSE_CONJ mean no conjugation.
inline double conj_sign(int conj) {
    return conj == SPARSE_CONJ ? -1.0 : 1.0;
}

} // namespace

// ---- Complex scalars ----

int sparse_complex_add(double* out_re, double* out_im, double a_re, double a_im, double b_re,
                       double b_im) {
    *out_re = a_re + b_re;
    *out_im = a_im + b_im;
    return 0;
}

int sparse_complex_add_into(double* acc_re, double* acc_im, double a_re, double a_im) {
    *acc_re += a_re;
    *acc_im += a_im;
    return 0;
}

int sparse_complex_mul(double* out_re, double* out_im, double a_re, double a_im, double b_re,
                       double b_im) {
    double re = a_re * b_re - a_im * b_im;
    double im = a_re * b_im + b_re * a_im;
    *out_re = re;
    *out_im = im;
    return 0;
}

int sparse_complex_mul_into(double* re, double* im, double c, double d) {
    // The current value is read into by-value arguments before the result overwrites it, so
    // multiplying in place is sound.
    return sparse_complex_mul(re, im, *re, *im, c, d);
}

// Divides a + bi by c + di. Scaling by c / d avoids forming c * c + d * d, a real divisor takes a
// shorter path, and a zero divisor yields NaN in both parts. The return value is 0 in each case,
// so a caller has to look at the result itself.
int sparse_complex_div(double* out_re, double* out_im, double a, double b, double c, double d) {
    double re, im;
    if (d != 0.0) {
        // For (1 + 2i) / (3 + 4i), r is 0.75 and den is 4 + 2.25 = 6.25, giving 2.75 / 6.25 = 0.44
        // and 0.5 / 6.25 = 0.08.
        double r = c / d, den = d + c * r;
        re = (r * a + b) / den;
        im = (r * b - a) / den;
    } else if (c != 0.0) {
        re = a / c;
        im = b / c;
    } else {
        re = im = std::nan("");
    }
    *out_re = re;
    *out_im = im;
    return 0;
}

int sparse_complex_div_into(double* re, double* im, double c, double d) {
    return sparse_complex_div(re, im, *re, *im, c, d);
}

// Finds the modulus without a square root. The special cases come first; in particular, removing
// zeros ensures that p is not zero when the loop divides by it.
double sparse_complex_modulus(double a, double b) {
    if (a == 0.0) return std::fabs(b);
    if (b == 0.0) return std::fabs(a);
    // Equal parts give |a| times the square root of two directly.
    if (a == b) return std::fabs(a) * 1.4142135623730951;
    double p = std::fmax(std::fabs(a), std::fabs(b));
    double q = std::fabs(a) < std::fabs(b) ? a : b;
    // Each step moves length from q into p while p * p + q * q stays the same, so p approaches the
    // modulus from below. For 3 and 4, p goes from 4 to about 4.986 in the first step, with 5 as
    // the limit.
    for (int step = 0; step < 4; ++step) {
        // Only the ratio is squared. It is at most 1 in size, so large inputs don't overflow here,
        // and the sign of q drops out.
        double r = (q / p) * (q / p);
        double s = r / (r + 4.0);
        q *= s;
        p += 2.0 * s * p;
    }
    return p;
}

// Scales the vector so that its largest modulus becomes 1. With 3 + 4i as the largest element, m
// is 5 and that element turns into 0.6 + 0.8i. The maximum handed back is the one from before
// scaling.
int sparse_complex_normalize_max(uint64_t n, double* re, double* im, double* max_out) {
    double m = 0.0;
    for (uint64_t k = 0; k < n; ++k) m = std::fmax(m, sparse_complex_modulus(re[k], im[k]));
    if (max_out) *max_out = m;
    // An empty or all-zero vector stays as it is, which avoids dividing by zero; max_out has
    // already received 0.
    if (m == 0.0) return 0;
    double inv = 1.0 / m;
    for (uint64_t k = 0; k < n; ++k) {
        re[k] *= inv;
        im[k] *= inv;
    }
    return 0;
}

// ---- Level 1, real ----

int sparse_vec_dot_real(uint64_t nz, const double* x, const uint64_t* indx, const double* y,
                        int64_t incy, double* out, int base) {
    uint64_t b = base_of(base);
    double sum = 0.0;
    // An index that occurs twice contributes twice, and an empty list gives 0.
    for (uint64_t k = 0; k < nz; ++k) sum += x[k] * y[at(indx[k], b, incy)];
    *out = sum;
    return 0;
}

int sparse_vec_axpy_real(uint64_t nz, const double* x, const uint64_t* indx, double* y,
                         int64_t incy, int base, double alpha) {
    uint64_t b = base_of(base);
    // Updates go through += one at a time, so repeated indices accumulate.
    for (uint64_t k = 0; k < nz; ++k) y[at(indx[k], b, incy)] += alpha * x[k];
    return 0;
}

int sparse_vec_gather_real(uint64_t nz, const double* y, int64_t incy, double* x,
                           const uint64_t* indx, int base) {
    uint64_t b = base_of(base);
    for (uint64_t k = 0; k < nz; ++k) x[k] = y[at(indx[k], b, incy)];
    return 0;
}

// Moves the selected entries out of y, leaving zeros behind. A repeated index gets the value the
// first time and 0 after that, because y has already been cleared.
int sparse_vec_gather_zero_real(uint64_t nz, double* y, int64_t incy, double* x,
                                const uint64_t* indx, int base) {
    uint64_t b = base_of(base);
    for (uint64_t k = 0; k < nz; ++k) {
        double& e = y[at(indx[k], b, incy)];
        x[k] = e;
        e = 0.0;
    }
    return 0;
}

int sparse_vec_scatter_real(uint64_t nz, const double* x, double* y, int64_t incy,
                            const uint64_t* indx, int base) {
    uint64_t b = base_of(base);
    // Entries of y that are not indexed keep their values. For a repeated index the last one
    // written wins.
    for (uint64_t k = 0; k < nz; ++k) y[at(indx[k], b, incy)] = x[k];
    return 0;
}

int sparse_vec_scale_real(uint64_t n, double* x, double alpha) {
    if (!x) return SPARSE_ERR_NULL_ARRAY;
    if (alpha == 1.0 || n == 0) return 0;
    uint64_t k = 0;
    // Works in pairs, testing k + 1 so that n - 1 is never formed. With n = 5 the loop handles 0
    // to 3 and the line after it handles element 4.
    for (; k + 1 < n; k += 2) {
        x[k] *= alpha;
        x[k + 1] *= alpha;
    }
    if (k < n) x[k] *= alpha;
    return 0;
}

// ---- Level 1, complex ----

int sparse_vec_dot_complex(int conj, uint64_t nz, const double* x_re, const double* x_im,
                           const uint64_t* indx, const double* y_re, const double* y_im,
                           int64_t incy, double* out_re, double* out_im, int base) {
    uint64_t b = base_of(base);
    double sign = conj_sign(conj), sre = 0.0, sim = 0.0;
    for (uint64_t k = 0; k < nz; ++k) {
        int64_t i = at(indx[k], b, incy);
        double tre, tim;
        // Conjugation applies to the sparse x and never to y, so swapping the operands changes the
        // result.
        sparse_complex_mul(&tre, &tim, x_re[k], sign * x_im[k], y_re[i], y_im[i]);
        sparse_complex_add_into(&sre, &sim, tre, tim);
    }
    *out_re = sre;
    *out_im = sim;
    return 0;
}

int sparse_vec_axpy_complex(uint64_t nz, const double* x_re, const double* x_im,
                            const uint64_t* indx, double* y_re, double* y_im, int64_t incy,
                            int base, double alpha_re, double alpha_im) {
    uint64_t b = base_of(base);
    for (uint64_t k = 0; k < nz; ++k) {
        int64_t i = at(indx[k], b, incy);
        double tre, tim;
        // The product is held in temporaries and then added, so an index that occurs twice
        // accumulates in both parts.
        sparse_complex_mul(&tre, &tim, alpha_re, alpha_im, x_re[k], x_im[k]);
        sparse_complex_add_into(&y_re[i], &y_im[i], tre, tim);
    }
    return 0;
}

int sparse_vec_gather_complex(uint64_t nz, const double* y_re, const double* y_im, int64_t incy,
                              double* x_re, double* x_im, const uint64_t* indx, int base) {
    uint64_t b = base_of(base);
    for (uint64_t k = 0; k < nz; ++k) {
        int64_t i = at(indx[k], b, incy);
        x_re[k] = y_re[i];
        x_im[k] = y_im[i];
    }
    return 0;
}

int sparse_vec_gather_zero_complex(uint64_t nz, double* y_re, double* y_im, int64_t incy,
                                   double* x_re, double* x_im, const uint64_t* indx, int base) {
    uint64_t b = base_of(base);
    for (uint64_t k = 0; k < nz; ++k) {
        int64_t i = at(indx[k], b, incy);
        x_re[k] = y_re[i];
        x_im[k] = y_im[i];
        // Clearing must follow the two reads above, or x would receive zeros.
        y_re[i] = y_im[i] = 0.0;
    }
    return 0;
}

int sparse_vec_scatter_complex(uint64_t nz, const double* x_re, const double* x_im, double* y_re,
                               double* y_im, int64_t incy, const uint64_t* indx, int base) {
    uint64_t b = base_of(base);
    for (uint64_t k = 0; k < nz; ++k) {
        int64_t i = at(indx[k], b, incy);
        y_re[i] = x_re[k];
        y_im[i] = x_im[k];
    }
    return 0;
}

// Dot product of two sparse vectors by walking both index lists together. It isn't read-only: both
// lists are sorted and merged in place, and *nx and *ny can shrink.
int sparse_vec_dot_sparse_complex(int conj, uint64_t* nx, double* x_re, double* x_im,
                                  uint64_t* indx, uint64_t* ny, double* y_re, double* y_im,
                                  uint64_t* indy, double* out_re, double* out_im) {
    // The walk below needs ascending indices without repeats, and this step with the next one
    // provides that for both lists.
    sort_merge_complex_list(nx, x_re, x_im, indx, ASCENDING);
    sort_merge_complex_list(ny, y_re, y_im, indy, ASCENDING);
    double sign = conj_sign(conj), sre = 0.0, sim = 0.0;
    uint64_t a = 0, b = 0;
    // Advances whichever side has the smaller index. For indices 1, 4, 7 against 2, 4, 9, only 4
    // matches and adds a product. Once either list runs out, no further match is possible.
    while (a < *nx && b < *ny) {
        if (indx[a] < indy[b]) {
            ++a;
        } else if (indy[b] < indx[a]) {
            ++b;
        } else {
            double tre, tim;
            sparse_complex_mul(&tre, &tim, x_re[a], sign * x_im[a], y_re[b], y_im[b]);
            sparse_complex_add_into(&sre, &sim, tre, tim);
            // Both sides move on after a match, which is enough because an index occurs only once
            // in each merged list.
            ++a;
            ++b;
        }
    }
    *out_re = sre;
    *out_im = sim;
    return 0;
}

// ---- Engine entries ----

int sp_vec_dot_real(uint64_t nz, const double* x, const uint64_t* indx, const double* y,
                    double* out) {
    sparse_vec_dot_real(nz, x, indx, y, 1, out, SPARSE_ZERO_BASED);
    return 0;
}
int sp_vec_axpy_real(uint64_t nz, const double* x, const uint64_t* indx, double* y, double alpha) {
    sparse_vec_axpy_real(nz, x, indx, y, 1, SPARSE_ZERO_BASED, alpha);
    return 0;
}
int sp_vec_gather_real(uint64_t nz, const double* y, double* x, const uint64_t* indx) {
    sparse_vec_gather_real(nz, y, 1, x, indx, SPARSE_ZERO_BASED);
    return 0;
}
int sp_vec_gather_zero_real(uint64_t nz, double* y, double* x, const uint64_t* indx) {
    sparse_vec_gather_zero_real(nz, y, 1, x, indx, SPARSE_ZERO_BASED);
    return 0;
}
int sp_vec_scatter_real(uint64_t nz, const double* x, double* y, const uint64_t* indx) {
    sparse_vec_scatter_real(nz, x, y, 1, indx, SPARSE_ZERO_BASED);
    return 0;
}
int sp_vec_scale_real(uint64_t n, double* x, double alpha) {
    return sparse_vec_scale_real(n, x, alpha);
}
// The two vectors split differently: x holds nz entries, so its imaginary half starts at nz, while
// the dense y has its own distance. With nz = 3 and offset = 10 the halves start at x + 3 and y +
// 10.
int sp_vec_dot_complex(int conj, uint64_t nz, uint64_t offset, const double* x,
                       const uint64_t* indx, const double* y, double* out_re, double* out_im) {
    sparse_vec_dot_complex(conj, nz, x, x + nz, indx, y, y + offset, 1, out_re, out_im,
                           SPARSE_ZERO_BASED);
    return 0;
}
int sp_vec_axpy_complex(uint64_t nz, uint64_t offset, const double* x, const uint64_t* indx,
                        double* y, double alpha_re, double alpha_im) {
    sparse_vec_axpy_complex(nz, x, x + nz, indx, y, y + offset, 1, SPARSE_ZERO_BASED, alpha_re,
                            alpha_im);
    return 0;
}
int sp_vec_gather_complex(uint64_t nz, uint64_t offset, const double* y, double* x,
                          const uint64_t* indx) {
    // Here y is read at the caller's offset, while x is filled as nz real parts followed by nz
    // imaginary parts.
    sparse_vec_gather_complex(nz, y, y + offset, 1, x, x + nz, indx, SPARSE_ZERO_BASED);
    return 0;
}
int sp_vec_gather_zero_complex(uint64_t nz, uint64_t offset, double* y, double* x,
                               const uint64_t* indx) {
    sparse_vec_gather_zero_complex(nz, y, y + offset, 1, x, x + nz, indx, SPARSE_ZERO_BASED);
    return 0;
}
int sp_vec_scatter_complex(uint64_t nz, uint64_t offset, const double* x, double* y,
                           const uint64_t* indx) {
    sparse_vec_scatter_complex(nz, x, x + nz, y, y + offset, 1, indx, SPARSE_ZERO_BASED);
    return 0;
}
// The imaginary halves sit at the offset, so they stay in place while each
// vector's merge shortens it.
int sp_vec_dot_sparse_complex(int conj, uint64_t* nx, uint64_t offset, double* x, uint64_t* indx,
                              uint64_t* ny, double* y, uint64_t* indy, double* out_re,
                              double* out_im) {
    return sparse_vec_dot_sparse_complex(conj, nx, x, x + offset, indx, ny, y, y + offset, indy,
                                         out_re, out_im);
}

// ---- Row kernels ----

double sparse_row_dot_real(const sparseRowReal* row, const double* x) {
    double sum = 0.0;
    for (uint64_t k = 0; k < row->count; ++k) sum += row->values[k] * x[row->columns[k]];
    return sum;
}

void sparse_row_axpy_real(const sparseRowReal* row, double* y, double alpha) {
    for (uint64_t k = 0; k < row->count; ++k) y[row->columns[k]] += alpha * row->values[k];
}

// Computes y = beta * y + alpha * row. Only the scaling is limited to n; the row's columns are
// taken as they come and must fall within y.
void sparse_row_axpby_real(uint64_t n, const sparseRowReal* row, double* y, int64_t incy,
                           double alpha, double beta) {
    // Scaling has to come before the row is added, or the new terms would be multiplied too. With
    // y = 3, beta = 2 and a term of 4 the result is 10, not 14.
    if (beta != 1.0 && n != 0)
        for (uint64_t i = 0; i < n; ++i) y[int64_t(i) * incy] *= beta;
    for (uint64_t k = 0; k < row->count; ++k)
        y[int64_t(row->columns[k]) * incy] += alpha * row->values[k];
}

// With conjugation the row's values are conjugated, not x. Sums build up in locals and are written
// once at the end, so an empty row yields 0.
void sparse_row_dot_complex(int conj, const sparseRowComplex* row, const double* x_re,
                            const double* x_im, double* out_re, double* out_im) {
    double sign = conj_sign(conj), sre = 0.0, sim = 0.0;
    for (uint64_t k = 0; k < row->count; ++k) {
        uint64_t j = row->columns[k];
        double tre, tim;
        sparse_complex_mul(&tre, &tim, row->re[k], sign * row->im[k], x_re[j], x_im[j]);
        sparse_complex_add_into(&sre, &sim, tre, tim);
    }
    *out_re = sre;
    *out_im = sim;
}

void sparse_row_axpy_complex(int conj, const sparseRowComplex* row, double* y_re, double* y_im,
                             double alpha_re, double alpha_im) {
    double sign = conj_sign(conj);
    for (uint64_t k = 0; k < row->count; ++k) {
        uint64_t j = row->columns[k];
        double tre, tim;
        // The sign affects the row value only; alpha is used as given even when conjugation is
        // requested.
        sparse_complex_mul(&tre, &tim, alpha_re, alpha_im, row->re[k], sign * row->im[k]);
        sparse_complex_add_into(&y_re[j], &y_im[j], tre, tim);
    }
}

void sparse_row_axpby_complex(int conj, uint64_t n, const sparseRowComplex* row, double* y_re,
                              double* y_im, int64_t incy, double alpha_re, double alpha_im,
                              double beta_re, double beta_im) {
    // A beta of exactly 1 + 0i skips the pass over y. Otherwise all n strided elements are scaled
    // before the row is added, including those the row doesn't touch.
    if (!(beta_re == 1.0 && beta_im == 0.0))
        for (uint64_t i = 0; i < n; ++i) {
            int64_t p = int64_t(i) * incy;
            sparse_complex_mul_into(&y_re[p], &y_im[p], beta_re, beta_im);
        }
    double sign = conj_sign(conj);
    for (uint64_t k = 0; k < row->count; ++k) {
        // The row's column is multiplied by the stride just as in the scaling pass, so both loops
        // address the same elements: column 3 with stride 2 is position 6.
        int64_t p = int64_t(row->columns[k]) * incy;
        double tre, tim;
        sparse_complex_mul(&tre, &tim, alpha_re, alpha_im, row->re[k], sign * row->im[k]);
        sparse_complex_add_into(&y_re[p], &y_im[p], tre, tim);
    }
}
