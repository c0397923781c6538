// The checked BLAS layer: counts beyond 32 bits are refused before anything
// is read, bad arguments never reach the library, and the routines built
// here (dgemmt) agree with a reference.
#include <vector>

#include "linalg_fixture.h"
#include "mkl_blas.h"

using namespace la;
using mkl::MKL_INT;

TEST(BlasCounts, CountsOfTwoToTheThirtyFirstAreRefusedUntouched) {
    // 2147483648, one more than a signed 32-bit integer can hold.
    const MKL_INT big = MKL_INT{1} << 31, one = 1;
    const double alpha = 1.0, beta = 0.0;
    // Null data: a refused call must not read or write any of it.
    const struct {
        // Each case has one oversized size or leading dimension. Where m or k is big, the leading
        // dimensions that must be at least as large are big too, so the refusal can't come from a
        // leading dimension that is too short.
        MKL_INT m, n, k, lda, ldb, ldc;
    } cases[] = {
        {big, 1, 1, big, 1, big}, {1, big, 1, 1, 1, 1}, {1, 1, big, 1, big, 1},
        {1, 1, 1, big, 1, 1},     {1, 1, 1, 1, big, 1}, {1, 1, 1, 1, 1, big},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mkl::dgemm("N", "N", &c.m, &c.n, &c.k, &alpha, nullptr, &c.lda, nullptr, &c.ldb,
                             &beta, nullptr, &c.ldc),
                  mkl::BLAS_COUNT_TOO_LARGE);
    // A refused ddot must leave the result as it was, which 42.0 shows.
    double r = 42.0;
    EXPECT_EQ(mkl::ddot(&big, nullptr, &one, nullptr, &one, &r), mkl::BLAS_COUNT_TOO_LARGE);
    EXPECT_EQ(r, 42.0);
    EXPECT_EQ(
        mkl::dgemv("N", &big, &one, &alpha, nullptr, &big, nullptr, &one, &beta, nullptr, &one),
        mkl::BLAS_COUNT_TOO_LARGE);
    // The limit itself, 2147483647, still fits; the next integer does not.
    const MKL_INT top = INT32_MAX;
    EXPECT_EQ(mkl::blas_count_fits(top), true);
    EXPECT_EQ(mkl::blas_count_fits(big), false);
    const mkl::MKL_Complex16 z1{1, 0}, z0{0, 0};
    // With "T" the stored A has k rows, so its leading dimension has to be big along with k.
    EXPECT_EQ(mkl::zgemm("T", "T", &one, &one, &big, &z1, nullptr, &big, nullptr, &one, &z0,
                         nullptr, &one),
              mkl::BLAS_COUNT_TOO_LARGE);
    EXPECT_EQ(mkl::dgemmt("U", "N", "T", &big, &one, &alpha, nullptr, &big, nullptr, &big, &beta,
                          nullptr, &big),
              mkl::BLAS_COUNT_TOO_LARGE);
}

TEST(BlasCounts, BadArgumentsAreRefusedBeforeTheLibrary) {
    // The buffers fit a 3 x 4 A, a 4 x 2 B and a 3 x 2 C. Each call below spoils a single
    // argument, so the refusal can be put down to that one: an unknown transpose letter, a
    // negative m, an lda of 2 for 3 rows, and last a zero increment.
    const MKL_INT m = 3, n = 2, k = 4, neg = -1, small = 2, one = 1, zero_inc = 0;
    const double alpha = 1.0, beta = 0.0;
    std::vector<double> a(12), b(8), c(6);
    EXPECT_EQ(
        mkl::dgemm("X", "N", &m, &n, &k, &alpha, a.data(), &m, b.data(), &k, &beta, c.data(), &m),
        mkl::BLAS_BAD_ARGUMENT);
    EXPECT_EQ(
        mkl::dgemm("N", "N", &neg, &n, &k, &alpha, a.data(), &m, b.data(), &k, &beta, c.data(), &m),
        mkl::BLAS_BAD_ARGUMENT);
    EXPECT_EQ(mkl::dgemm("N", "N", &m, &n, &k, &alpha, a.data(), &small, b.data(), &k, &beta,
                         c.data(), &m),
              mkl::BLAS_BAD_ARGUMENT)
        << "lda below the rows of A";
    double r;
    EXPECT_EQ(mkl::ddot(&k, a.data(), &zero_inc, b.data(), &one, &r), mkl::BLAS_BAD_ARGUMENT);
}

TEST(BlasProducts, RowMajorAndColumnMajorGemmMatchTheReference) {
    const MKL_INT m = 7, k = 5, n = 9;
    auto a = random_values(m * k, 1), b = random_values(k * n, 2);
    auto want = reference_product(a, b, m, k, n);
    std::vector<double> c(m * n, -1.0);
    // In row-major order the leading dimension is the row length: 5 for the 7 x 5 A, 9 for B and
    // C. With beta 0 the -1.0 filled in before must vanish.
    ASSERT_EQ(mkl::cblas_dgemm(mkl::CblasRowMajor, mkl::CblasNoTrans, mkl::CblasNoTrans, m, n, k,
                               1.0, a.data(), k, b.data(), n, 0.0, c.data(), n),
              0);
    expect_close(c.data(), want, 1e-13);
    // The same product column-major: C' = B' A'.
    std::vector<double> ct(m * n, -1.0);
    // Nothing is copied: the same buffers read by columns are already the transposes, so b goes
    // first as 9 x 5 and a second as 5 x 7. The 9 x 7 result by columns has the layout of the
    // row-major C, so the same reference serves.
    ASSERT_EQ(mkl::cblas_dgemm(mkl::CblasColMajor, mkl::CblasNoTrans, mkl::CblasNoTrans, n, m, k,
                               1.0, b.data(), n, a.data(), k, 0.0, ct.data(), n),
              0);
    expect_close(ct.data(), want, 1e-13);
}

TEST(BlasProducts, DgemmtWritesOnlyItsTriangle) {
    const MKL_INT n = 150, k = 37; // more than one column block
    auto a = random_values(n * k, 3), b = random_values(k * n, 4);
    // Column-major: op(A) = A (n x k, lda n) and op(B) = B (k x n, ldb k);
    // the reference works on the row-major transposes.
    std::vector<double> at(n * k), bt(k * n);
    for (MKL_INT i = 0; i < n; ++i)
        for (MKL_INT p = 0; p < k; ++p) at[i * k + p] = a[p * n + i];
    for (MKL_INT p = 0; p < k; ++p)
        for (MKL_INT j = 0; j < n; ++j) bt[p * n + j] = b[j * k + p];
    auto full = reference_product(at, bt, n, k, n); // row-major n x n
    const double alpha = 2.0, beta = 0.5, sentinel = 7.0;
    for (const char* uplo : {"U", "L"}) {
        SCOPED_TRACE(uplo);
        // Inside the triangle the old value counts through beta, giving 2 * full + 0.5 * 7 = 2 *
        // full + 3.5; outside it the 7.0 must stay.
        std::vector<double> c(n * n, sentinel);
        ASSERT_EQ(mkl::dgemmt(uplo, "N", "N", &n, &k, &alpha, a.data(), &n, b.data(), &k, &beta,
                              c.data(), &n),
                  0);
        for (MKL_INT j = 0; j < n; ++j)
            for (MKL_INT i = 0; i < n; ++i) {
                // The diagonal belongs to both triangles.
                bool in = uplo[0] == 'U' ? i <= j : i >= j;
                double want = in ? alpha * full[i * n + j] + beta * sentinel : sentinel;
                // c is column-major and full is row-major, so element (i, j) is at j * n + i in
                // one and at i * n + j in the other.
                ASSERT_NEAR(c[j * n + i], want, 1e-12) << i << "," << j;
            }
    }
    // A times its own transpose takes the symmetric update.
    std::vector<double> c(n * n, sentinel);
    // B is the buffer of A taken with "T", so its leading dimension is n here, not k as above.
    ASSERT_EQ(
        mkl::dgemmt("L", "N", "T", &n, &k, &alpha, a.data(), &n, a.data(), &n, &beta, c.data(), &n),
        0);
    std::vector<double> att(k * n);
    // Element (p, j) of A' is element (j, p) of A, which column-major storage keeps at p * n + j.
    // The copy is therefore straight, with no reordering.
    for (MKL_INT p = 0; p < k; ++p)
        for (MKL_INT j = 0; j < n; ++j) att[p * n + j] = a[p * n + j];
    auto gram = reference_product(at, att, n, k, n);
    for (MKL_INT j = 0; j < n; ++j)
        for (MKL_INT i = 0; i < n; ++i) {
            // The full product is symmetric, but the upper half must not be filled in by
            // mirroring: above the diagonal the 7.0 stays.
            double want = i >= j ? alpha * gram[i * n + j] + beta * sentinel : sentinel;
            ASSERT_NEAR(c[j * n + i], want, 1e-12) << i << "," << j;
        }
}
