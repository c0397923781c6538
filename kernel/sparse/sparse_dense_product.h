// The product of a real sparse matrix with a real dense matrix for the
// matrix product operator.
#pragma once

#include <cstdint>

#include "value.h"

// Y (m x n, row-major, allocated by the caller) := A B for the sparse slot A
// (m x k) and the row-major k x n data B. 0, or 30 when memory runs out.
int sparse_dense_product_mkl(const ValueDescriptor* A, const double* B, int64_t n, double* Y);
