// The LAPACK layer of the decompositions refuses counts beyond 32 bits
// before LAPACK sees them (never a truncated count), and passes a small
// problem through with its integer arrays widened back.
#include <gtest/gtest.h>

#include <vector>

#include "mkl_lapack_eigen.h"
#include "mkl_lapack_geneig.h"
#include "mkl_lapack_schur.h"

namespace {

using mkl::MKL_INT;

// Checks the 64-bit integer LAPACK wrappers from both sides: a count that does not fit in 32 bits
// must come back as a status with the outputs untouched, and an order 3 problem must run through
// dsyevr with its integer results readable as 64-bit entries. The second test calls dsyevr twice,
// first to learn the workspace sizes, then to solve.
TEST(LapackCounts, RefusedBeyond32Bits) {
    // 2^31 = 2147483648 is one above the largest signed 32-bit value. The single double d stands
    // for every array, which holds only while the refusal comes before any element access.
    const MKL_INT big = MKL_INT(1) << 31, one = 1, lwork = -1;
    MKL_INT info = 7, m = 0;
    double d = 0.0;
    EXPECT_EQ(mkl::dgeev("N", "N", &big, &d, &big, &d, &d, &d, &one, &d, &big, &d, &lwork, &info),
              mkl::BLAS_COUNT_TOO_LARGE);
    MKL_INT iw = 0;
    const double zero = 0.0;
    EXPECT_EQ(mkl::dsyevr("N", "A", "L", &big, &d, &big, &zero, &zero, &one, &one, &zero, &m, &d,
                          &d, &big, &iw, &d, &lwork, &iw, &lwork, &info),
              mkl::BLAS_COUNT_TOO_LARGE);
    EXPECT_EQ(mkl::dgehrd(&big, &one, &big, &d, &big, &d, &d, &lwork, &info),
              mkl::BLAS_COUNT_TOO_LARGE);
    EXPECT_EQ(mkl::dsygv(&one, "N", "U", &big, &d, &big, &d, &big, &d, &d, &lwork, &info),
              mkl::BLAS_COUNT_TOO_LARGE);
    // Still the preset 7, so none of the four refused calls wrote a status.
    EXPECT_EQ(info, 7);
}

TEST(LapackCounts, DsyevrWidensItsIntegerQueryAndSupport) {
    // diag(3, 1, 2): eigenvalues 1, 2, 3 with unit vectors.
    std::vector<double> a = {3, 0, 0, 0, 1, 0, 0, 0, 2};
    const MKL_INT n = 3, zero_i = 0;
    const double zero = 0.0, tol = 1e-15;
    MKL_INT m = 0, info = 0, lwork = -1, liwork = -1, iquery = -5;
    std::vector<MKL_INT> isuppz(6, -9);
    double query = 0.0;
    std::vector<double> w(3), z(9);
    ASSERT_EQ(mkl::dsyevr("V", "A", "L", &n, a.data(), &n, &zero, &zero, &zero_i, &zero_i, &tol, &m,
                          w.data(), z.data(), &n, isuppz.data(), &query, &lwork, &iquery, &liwork,
                          &info),
              mkl::BLAS_OK);
    ASSERT_EQ(info, 0);
    // The preset -5 has all its upper bits set, so a write of only the low 32 bits would leave it
    // negative.
    EXPECT_GE(iquery, 30); // 10 n, read back as a 64-bit entry
    lwork = MKL_INT(query);
    liwork = iquery;
    std::vector<double> work(static_cast<size_t>(lwork));
    std::vector<MKL_INT> iwork(static_cast<size_t>(liwork));
    ASSERT_EQ(mkl::dsyevr("V", "A", "L", &n, a.data(), &n, &zero, &zero, &zero_i, &zero_i, &tol, &m,
                          w.data(), z.data(), &n, isuppz.data(), work.data(), &lwork, iwork.data(),
                          &liwork, &info),
              mkl::BLAS_OK);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(w, (std::vector<double>{1, 2, 3}));
    // Two 32-bit indices left packed in one entry, say 1 and 1, would read as 4294967297 and break
    // the upper bound.
    for (MKL_INT s : isuppz) {
        EXPECT_GE(s, 1);
        EXPECT_LE(s, 3);
    }
}

} // namespace
