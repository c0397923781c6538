// The sparse-times-dense product of the sparse BLAS as the engine uses it.
#pragma once

#include <cstdint>

namespace mkl {

// Y (m x n, row-major) := A B for the one-based CSR matrix A (m x k: row i's
// entries at ia[i] - 1 .. ia[i + 1] - 2) and the row-major k x n B. Each
// element is summed over row i's entries in their stored order.
void csrmm_rowmajor(int64_t m, int64_t n, const double* a, const int64_t* ia, const int64_t* ja,
                    const double* B, double* Y);

} // namespace mkl
