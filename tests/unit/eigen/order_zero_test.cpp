// Every kernel called with n < 1 sets its status to 0 and touches nothing.
#include <gtest/gtest.h>

#include <vector>

#include "eigen/eigen_kernels.h"

namespace {

// Runs the kernels with orders 0 and -2 on one shared set of small buffers filled with 5. Kernels
// that report a status must turn a preset 9 into 0, and the buffers are compared with their fill
// once, after the last call of each pass. They are not refilled between calls, so a mismatch shows
// that some kernel wrote but not which one.
TEST(OrderZero, EveryKernelDoesNothing) {
    std::vector<double> a(4, 5.0), b(4, 5.0), c(4, 5.0), d(4, 5.0), e(4, 5.0), f(4, 5.0);
    std::vector<int64_t> pivots(4, 5);
    const std::vector<double> fives(4, 5.0);
    for (int64_t n : {0, -2}) {
        int64_t ierr = 9;
        tridiag_ql_values(n, a.data(), b.data(), &ierr);
        EXPECT_EQ(ierr, 0);
        // Set back to 9 before each call, since the 0 left by the previous kernel would otherwise
        // satisfy the next check.
        ierr = 9;
        tridiag_ql_vectors(1, n, a.data(), b.data(), c.data(), &ierr);
        EXPECT_EQ(ierr, 0);
        ierr = 9;
        // The active range 1..n is empty here too: 1..0 or 1..-2.
        hessenberg_qr_values(1, n, 1, n, a.data(), b.data(), c.data(), &ierr);
        EXPECT_EQ(ierr, 0);
        ierr = 9;
        hessenberg_qr_vectors(1, n, 1, n, a.data(), b.data(), c.data(), d.data(), &ierr);
        EXPECT_EQ(ierr, 0);
        ierr = 9;
        complex_qr_eigenvalues(1, n, 1, n, a.data(), b.data(), c.data(), d.data(), &ierr);
        EXPECT_EQ(ierr, 0);
        ierr = 9;
        // Ten array arguments but six buffers, so a and b are passed twice; the overlap does not
        // matter as long as nothing is written.
        complex_qr_eigenvectors(1, n, 1, n, a.data(), b.data(), c.data(), d.data(), e.data(),
                                f.data(), a.data(), b.data(), &ierr);
        EXPECT_EQ(ierr, 0);
        ierr = 9;
        dsvdc(a.data(), 1, n, 1, b.data(), c.data(), d.data(), 1, e.data(), 1, f.data(), 11, &ierr);
        EXPECT_EQ(ierr, 0);
        ierr = 9;
        zsvdc(a.data(), 1, n, b.data(), c.data(), d.data(), e.data(), f.data(), 11, &ierr);
        EXPECT_EQ(ierr, 0);
        // The kernels from here on take no status, so the buffer comparison below is their only
        // check.
        symmetric_tridiag(1, n, a.data(), b.data(), c.data(), d.data());
        symmetric_tridiag_accumulate(1, n, a.data(), b.data(), c.data(), d.data());
        hermitian_tridiag(1, n, a.data(), b.data(), c.data(), d.data(), e.data(), f.data());
        hermitian_tridiag_back(1, n, a.data(), b.data(), c.data(), 1, d.data(), e.data());
        hessenberg_eliminate(1, n, 1, n, a.data(), pivots.data());
        hessenberg_accumulate(1, n, 1, n, a.data(), pivots.data(), b.data());
        complex_hessenberg_unitary(1, n, 1, n, a.data(), b.data(), c.data(), d.data());
        unpack_complex_eigenvectors(a.data(), b.data(), c.data(), n);
        for (const std::vector<double>* v : {&a, &b, &c, &d, &e, &f}) EXPECT_EQ(*v, fives);
        EXPECT_EQ(pivots, std::vector<int64_t>(4, 5));
    }
}

} // namespace
