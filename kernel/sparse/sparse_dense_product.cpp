// The real sparse-times-dense product over the one-based compressed rows of
// A (sorted and merged, structures expanded, so that no entry is doubled or
// lost) and the sparse BLAS layer's row-major product.
#include "sparse/sparse_dense_product.h"

#include "error_numbers.h"
#include "mkl_sparse_blas.h"
#include "sparse_factor.h"

int sparse_dense_product_mkl(const ValueDescriptor* A, const double* B, int64_t n, double* Y) {
    const auto* S = static_cast<const sparseMatrix*>(A->data);
    sparseCsr csr;
    if (csr_from_sparse(S, false, false, &csr) != SPARSE_OK) return ERR_NO_MEMORY;
    mkl::csrmm_rowmajor(int64_t(S->rows), n, csr.a, csr.ia, csr.ja, B, Y);
    sparse_csr_free(&csr);
    return 0;
}
