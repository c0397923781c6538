// Slice-by-slice matrix products of N-dimensional arrays: the plan, the one
// work allocation per product, the product of one pair of slices, and the
// three forms by operand types.
#include "ops/array_product.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "error_numbers.h"
#include "linalg.h"
#include "mkl_blas.h"
#include "ndarray.h"

namespace {

// Left slices of at most this many elements are multiplied by the own loop.
constexpr int64_t OWN_LOOP_LEFT_ELEMENTS = 144;

int64_t count_of(double order) {
    return static_cast<int64_t>(std::trunc(order));
}

// One operand's element block as the slice products read it: the real parts,
// the imaginary parts (null when real) and the elements between two slices
// (0 for a matrix, which stands for every slice).
struct SliceSource {
    const double* re;
    const double* im;
    int64_t stride;
};

SliceSource source_of(const ValueDescriptor* v, int64_t stride) {
    const double* re =
        type_code(v) == ARRAY ? array_elements(v) : static_cast<const double*>(v->data);
    const int64_t n =
        type_code(v) == ARRAY ? static_cast<int64_t>(array_element_count(v)) : v->rows * v->cols;
    return {re, value_is_complex(v) ? re + n : nullptr, stride};
}

// The work of complex slice products: interleaved copies of one left slice,
// one right slice and their product, allocated once per array product.
struct ComplexWork {
    std::vector<double> a, b, p;
};

// P = A B for one real m x k slice and k x n slice, row-major.
void real_slice_product(const double* a, const double* b, double* p, int64_t m, int64_t k,
                        int64_t n) {
    if (m == 1 && n == 1) {
        double s = 0.0;
        for (int64_t q = 0; q < k; ++q) s = s + a[q] * b[q];
        p[0] = s;
        return;
    }
    if (m * k <= OWN_LOOP_LEFT_ELEMENTS) {
        matmul_naive(a, b, p, uint64_t(m), uint64_t(k), uint64_t(n));
        return;
    }
    // Row-major operands read column-major are their transposes: B'A' there
    // is (AB)', which read row by row is AB.
    const mkl::MKL_INT mm = m, nn = n, kk = k;
    const double one = 1.0, zero = 0.0;
    if (mkl::dgemm("N", "N", &nn, &mm, &kk, &one, b, &nn, a, &kk, &zero, p, &nn) != mkl::BLAS_OK)
        matmul_naive(a, b, p, uint64_t(m), uint64_t(k), uint64_t(n));
}

// The complex product of one pair of slices: real parts to pr, imaginary
// parts to pi, row-major.
void complex_slice_product(ComplexWork& w, const double* ar, const double* ai, const double* br,
                           const double* bi, double* pr, double* pi, int64_t m, int64_t k,
                           int64_t n) {
    for (int64_t e = 0; e < m * k; ++e) {
        w.a[2 * e] = ar[e];
        w.a[2 * e + 1] = ai ? ai[e] : 0.0;
    }
    for (int64_t e = 0; e < k * n; ++e) {
        w.b[2 * e] = br[e];
        w.b[2 * e + 1] = bi ? bi[e] : 0.0;
    }
    // Both transposed: the product comes out column by column (m x n).
    const mkl::MKL_Complex16 one{1.0, 0.0}, zero{0.0, 0.0};
    const mkl::MKL_INT mm = m, nn = n, kk = k;
    auto* a = reinterpret_cast<mkl::MKL_Complex16*>(w.a.data());
    auto* b = reinterpret_cast<mkl::MKL_Complex16*>(w.b.data());
    auto* p = reinterpret_cast<mkl::MKL_Complex16*>(w.p.data());
    const bool blas =
        m > 0 && n > 0 && k > 0 &&
        mkl::zgemm("T", "T", &mm, &nn, &kk, &one, a, &kk, b, &nn, &zero, p, &mm) == mkl::BLAS_OK;
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < n; ++j) {
            double re = 0.0, im = 0.0;
            if (blas) {
                re = w.p[2 * (i + j * m)];
                im = w.p[2 * (i + j * m) + 1];
            } else {
                for (int64_t q = 0; q < k; ++q) {
                    const double* x = &w.a[2 * (i * k + q)];
                    const double* y = &w.b[2 * (q * n + j)];
                    re = re + (x[0] * y[0] - x[1] * y[1]);
                    im = im + (x[0] * y[1] + x[1] * y[0]);
                }
            }
            pr[i * n + j] = re;
            pi[i * n + j] = im;
        }
}

// Multiplies s pairs of slices into a new ARRAY of the given orders and
// installs it in the left slot; both operands' owned blocks are freed.
int slice_products(ValueDescriptor* left, ValueDescriptor* right, const SliceSource& l,
                   const SliceSource& r, int64_t m, int64_t k, int64_t n, int64_t s,
                   const std::vector<double>& orders) {
    const bool complex = l.im || r.im;
    ValueDescriptor out{};
    if (int rc = array_value_alloc(&out, int64_t(orders.size()), orders.data(), complex)) return rc;
    double* pr = array_elements(&out);
    const int64_t total = s * m * n;
    try {
        if (complex) {
            ComplexWork w;
            w.a.resize(size_t(2 * m * k));
            w.b.resize(size_t(2 * k * n));
            w.p.resize(size_t(2 * m * n));
            for (int64_t q = 0; q < s; ++q)
                complex_slice_product(w, l.re + q * l.stride, l.im ? l.im + q * l.stride : nullptr,
                                      r.re + q * r.stride, r.im ? r.im + q * r.stride : nullptr,
                                      pr + q * m * n, pr + total + q * m * n, m, k, n);
        } else {
            for (int64_t q = 0; q < s; ++q)
                real_slice_product(l.re + q * l.stride, r.re + q * r.stride, pr + q * m * n, m, k,
                                   n);
        }
    } catch (const std::bad_alloc&) {
        free(out.data);
        return ERR_NO_MEMORY;
    }
    if (value_owns_data(left)) free(left->data);
    if (value_owns_data(right)) free(right->data);
    left->type = out.type;
    left->data = out.data;
    left->count = out.count;
    left->rows = out.rows;
    left->cols = 0;
    return 0;
}

// The leading orders of an array with (rows, cols) in place of its last two;
// a one-dimensional array gives (cols) alone when rows is 1.
std::vector<double> with_slice(const ValueDescriptor* a, int64_t rows, int64_t cols) {
    const auto* o = static_cast<const double*>(a->data);
    if (a->rows < 2 && rows == 1) return {double(cols)};
    std::vector<double> orders(o, o + (a->rows >= 2 ? a->rows - 2 : 0));
    orders.push_back(double(rows));
    orders.push_back(double(cols));
    return orders;
}

// The number of slices: the product of the orders before the last two.
int64_t leading_slices(const ValueDescriptor* a) {
    const auto* o = static_cast<const double*>(a->data);
    int64_t s = 1;
    for (int64_t q = 0; q + 2 < a->rows; ++q) s *= count_of(o[q]);
    return s;
}

} // namespace

void array_last_two_dims(const ValueDescriptor* a, int64_t* rows, int64_t* cols) {
    const auto* o = static_cast<const double*>(a->data);
    if (a->rows < 2) {
        *rows = 1;
        *cols = a->rows == 1 ? count_of(o[0]) : 1;
        return;
    }
    *rows = count_of(o[a->rows - 2]);
    *cols = count_of(o[a->rows - 1]);
}

int mult_array_plan(const ValueDescriptor* left, const ValueDescriptor* right, MultArrayPlan* p) {
    const int64_t dl = left->rows, dr = right->rows;
    const auto* ol = static_cast<const double*>(left->data);
    const auto* orr = static_cast<const double*>(right->data);
    *p = MultArrayPlan{};
    p->left = array_elements(left);
    p->right = array_elements(right);
    p->s = 1;
    if (dl == dr && dl >= 3) {
        int64_t s = 1;
        for (int64_t q = 0; q < dl - 2; ++q) {
            if (!(ol[q] == orr[q])) return ERR_INCOMPATIBLE_DIMENSIONS;
            s *= count_of(ol[q]);
        }
        if (!(ol[dl - 1] == orr[dl - 2])) return ERR_INCOMPATIBLE_DIMENSIONS;
        p->m = count_of(ol[dl - 2]);
        p->k = count_of(ol[dl - 1]);
        p->n = count_of(orr[dl - 1]);
        p->d = dl;
        p->s = s;
        p->left_stride = p->m * p->k;
        p->right_stride = p->k * p->n;
        p->result_stride = p->m * p->n;
        return 0;
    }
    if (dl == 2 && dr == 2) {
        if (!(ol[1] == orr[0])) return ERR_INCOMPATIBLE_DIMENSIONS;
        p->m = count_of(ol[0]);
        p->k = count_of(ol[1]);
        p->n = count_of(orr[1]);
        p->d = 2;
        return 0;
    }
    if (dl == 1 && dr == 1) {
        if (!(ol[0] == 1.0 && orr[0] == 1.0)) return ERR_INCOMPATIBLE_DIMENSIONS;
        return 1;
    }
    if (dl == 2 && dr == 1) {
        if (!(ol[1] == 1.0)) return ERR_INCOMPATIBLE_DIMENSIONS;
        p->m = count_of(ol[0]);
        p->k = 1;
        p->n = count_of(orr[0]);
        p->d = 2;
        return 0;
    }
    if (dl == 1 && dr == 2) {
        if (!(ol[0] == orr[0])) return ERR_INCOMPATIBLE_DIMENSIONS;
        p->m = 1;
        p->k = count_of(ol[0]);
        p->n = count_of(orr[1]);
        p->d = 1;
        return 0;
    }
    if (dl > 2 || dr > 2) return ERR_INCOMPATIBLE_DIMENSIONS;
    return ERR_INTERNAL_SUPPORT;
}

int mult_array_array(ValueDescriptor* left, ValueDescriptor* right, const MultArrayPlan& p) {
    std::vector<double> orders;
    if (p.d == 1)
        orders = {double(p.n)};
    else
        orders = with_slice(left, p.m, p.n);
    SliceSource l = source_of(left, p.left_stride), r = source_of(right, p.right_stride);
    return slice_products(left, right, l, r, p.m, p.k, p.n, p.s, orders);
}

int mult_array_matrix(ValueDescriptor* array, ValueDescriptor* matrix, int64_t r, int64_t c,
                      int64_t n) {
    const int64_t s = leading_slices(array);
    return slice_products(array, matrix, source_of(array, r * c), source_of(matrix, 0), r, c, n, s,
                          with_slice(array, r, n));
}

int mult_matrix_array(ValueDescriptor* matrix, ValueDescriptor* array, int64_t m, int64_t k,
                      int64_t c) {
    const int64_t s = leading_slices(array);
    std::vector<double> orders = with_slice(array, m, c);
    if (array->rows < 2) orders = {double(m), double(c)};
    return slice_products(matrix, array, source_of(matrix, 0), source_of(array, k * c), m, k, c, s,
                          orders);
}

int one_element_array_product(ValueDescriptor* left, ValueDescriptor* right) {
    const bool lc = value_is_complex(left), rc = value_is_complex(right);
    const double* x = array_elements(left);
    const double* y = array_elements(right);
    const double a = x[0], ai = lc ? x[1] : 0.0, b = y[0], bi = rc ? y[1] : 0.0;
    const bool complex = lc || rc;
    const uint64_t words = complex ? 3 : 2;
    auto* block = static_cast<double*>(left->data);
    if (!value_owns_data(left) || left->count != words) {
        block = static_cast<double*>(malloc(words * sizeof(double)));
        if (!block) return ERR_NO_MEMORY;
        if (value_owns_data(left)) free(left->data);
    }
    block[0] = 1.0;
    block[1] = complex ? a * b - ai * bi : a * b;
    if (complex) block[2] = a * bi + ai * b;
    left->type = (left->type & ~tw::NOT_OWNED) | (complex ? tw::COMPLEX : 0);
    left->data = block;
    left->count = words;
    if (value_owns_data(right)) free(right->data);
    return 0;
}
