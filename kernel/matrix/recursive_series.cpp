// The product and autoregressive series recursions, each column by itself,
// every sum formed one term at a time in lag order.
#include "recursive_series.h"

void recsercp_kernel(const double* x, int64_t rows, int64_t cols, int64_t x_stride, const double* z,
                     int64_t z_stride, double* out) {
    if (cols <= 0 || rows <= 0) return;
    for (int64_t j = 0; j < cols; ++j) out[j] = x[j] + z[j];
    for (int64_t i = 1; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j)
            out[i * cols + j] = x[i * x_stride + j] * out[(i - 1) * cols + j] + z[i * z_stride + j];
}

void recserar_kernel(int64_t p, int64_t n, int64_t k, double* y, const double* a, const double* x,
                     double* tmp) {
    if (p >= n) return;
    for (int64_t t = p; t < n; ++t) {
        for (int64_t c = 0; c < k; ++c) tmp[c] = 0.0;
        for (int64_t j = 1; j <= p; ++j)
            for (int64_t c = 0; c < k; ++c) tmp[c] += a[(j - 1) * k + c] * y[(t - j) * k + c];
        for (int64_t c = 0; c < k; ++c) y[t * k + c] = tmp[c] + x[t * k + c];
    }
}
