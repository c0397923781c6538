// dpotrf of the LAPACK layer over OpenBLAS's Fortran entry point.
#include <algorithm>
#include <cctype>

#include "mkl_lapack_potrf.h"

// Checks the arguments of a Cholesky factorization, narrows its counts to 32 bits and runs
// LAPACK's dpotrf_, passing its info back through the pointer and reporting rejected arguments
// only by the return code.
extern "C" void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info,
                        size_t uplo_len);

namespace mkl {

int dpotrf(const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda, MKL_INT* info) {
    if (!uplo || !n || !lda || !info || (*n > 0 && !a)) return BLAS_BAD_ARGUMENT;
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(*uplo)));
    if ((u != 'U' && u != 'L') || *n < 0 || *lda < 0) return BLAS_BAD_ARGUMENT;
    if (!blas_count_fits(*n) || !blas_count_fits(*lda)) return BLAS_COUNT_TOO_LARGE;
    if (*lda < std::max<MKL_INT>(1, *n)) return BLAS_BAD_ARGUMENT;
    const int n32 = int(*n), lda32 = int(*lda);
    int info32 = 0;
    // An empty matrix succeeds with info 0 without reaching LAPACK, which is why a may be null
    // when n is 0.
    if (n32 > 0) dpotrf_(&u, &n32, a, &lda32, &info32, 1);
    *info = info32;
    return BLAS_OK;
}

} // namespace mkl
