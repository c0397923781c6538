// A deterministic CSR times dense product: row-major operands are read and
// written directly, so no transposition is needed either way.
#include <cstring>

#include "mkl_sparse_blas.h"

namespace mkl {

void csrmm_rowmajor(int64_t m, int64_t n, const double* a, const int64_t* ia, const int64_t* ja,
                    const double* B, double* Y) {
    std::memset(Y, 0, sizeof(double) * size_t(m) * size_t(n));
    for (int64_t i = 0; i < m; ++i) {
        double* y = Y + size_t(i) * size_t(n);
        for (int64_t p = ia[i] - 1; p < ia[i + 1] - 1; ++p) {
            const double v = a[p];
            const double* b = B + size_t(ja[p] - 1) * size_t(n);
            for (int64_t c = 0; c < n; ++c) y[c] += v * b[c];
        }
    }
}

} // namespace mkl
