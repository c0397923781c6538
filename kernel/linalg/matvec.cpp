// Matrix-vector products of the "*" operator: own loops with a fixed order
// of additions for small operands, the BLAS beyond.

#include "linalg.h"
#include "mkl_blas.h"

namespace {
constexpr int64_t OWN_LOOP_ELEMENTS = 144;
constexpr int64_t OWN_LOOP_COLUMNS = 20;
} // namespace

void dgemv_small(const double* a, int64_t m, int64_t n, const double* x, double* y) {
    if (m > 0 && n > 0 && m * n > OWN_LOOP_ELEMENTS) {
        // Row-major A is the column-major n x m A'; y = (A')' x.
        const mkl::MKL_INT rows = n, cols = m, lda = n, inc = 1;
        const double one = 1.0, zero = 0.0;
        if (mkl::dgemv("T", &rows, &cols, &one, a, &lda, x, &inc, &zero, y, &inc) == mkl::BLAS_OK)
            return;
        // Counts beyond the BLAS: the own loop gives the same product.
    }
    for (int64_t i = 0; i < m; ++i) {
        const double* ai = a + i * n;
        double s = 0.0;
        for (int64_t j = 0; j < n; ++j) s = s + ai[j] * x[j];
        y[i] = s;
    }
}

void matrix_vector_product(const ValueDescriptor* a_slot, const ValueDescriptor* x_slot,
                           double* y) {
    const double* a = static_cast<const double*>(a_slot->data);
    const double* x = static_cast<const double*>(x_slot->data);
    const int64_t m = a_slot->rows, n = a_slot->cols;
    if (a_slot->count > static_cast<uint64_t>(OWN_LOOP_ELEMENTS) && n > OWN_LOOP_COLUMNS) {
        const mkl::MKL_INT rows = n, cols = m, lda = n, inc = 1;
        const double one = 1.0, zero = 0.0;
        if (mkl::dgemv("N", &rows, &cols, &one, a, &lda, x, &inc, &zero, y, &inc) == mkl::BLAS_OK)
            return;
    }
    if (m < 1 || n < 1) return;
    for (int64_t i = 0; i < m; ++i) {
        const double* ai = a + i * n;
        const double xi = x[i];
        for (int64_t j = 0; j < n; ++j) y[j] = y[j] + xi * ai[j];
    }
}
