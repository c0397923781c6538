// The column-order product wrappers against plain loops: the real forms with
// their transposes and scale, the complex forms with conjugation, the
// transposed A B' and the cross products A^T B and A'B.
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "linalg.h"

namespace {

using cd = std::complex<double>;

// Column-order element (i, j) of an r-row matrix.
double at(const std::vector<double>& a, int64_t r, int64_t i, int64_t j) {
    return a[size_t(j * r + i)];
}

TEST(ProductWrappers, RealForms) {
    // A 2 x 2, B 2 x 3 and C 3 x 3, column order.
    const std::vector<double> A = {1, 2, 3, 4}, B = {1, 0, -1, 2, 5, 1},
                              C = {1, 2, 0, 0, 1, 3, 2, 0, 1};
    std::vector<double> P(6);
    dgemm_nn(A.data(), B.data(), 2, 2, 3, P.data());
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(at(P, 2, i, j),
                      at(A, 2, i, 0) * at(B, 2, 0, j) + at(A, 2, i, 1) * at(B, 2, 1, j));
    dgemm_tn(A.data(), B.data(), 2, 2, 3, P.data());
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(at(P, 2, i, j),
                      at(A, 2, 0, i) * at(B, 2, 0, j) + at(A, 2, 1, i) * at(B, 2, 1, j));
    // 0.5 C B' (3 x 2), and the transposed form.
    std::vector<double> Q(6), T(6);
    dgemm_nt_scaled(C.data(), B.data(), 3, 3, 2, Q.data(), 0.5);
    ASSERT_EQ(dgemm_nt_transposed(C.data(), B.data(), 3, 3, 2, T.data()), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += at(C, 3, i, k) * at(B, 2, j, k);
            EXPECT_EQ(at(Q, 3, i, j), 0.5 * s);
        }
    // The temporary C B' (column order) read as 3 rows of 2 and transposed.
    std::vector<double> tmp(6);
    dgemm_nt_scaled(C.data(), B.data(), 3, 3, 2, tmp.data(), 1.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(T[size_t(c * 3 + r)], tmp[size_t(r * 2 + c)]);
}

TEST(ProductWrappers, ComplexForms) {
    // A 2 x 2 and B 2 x 2, interleaved column order.
    const cd a[4] = {{1, 1}, {0, 2}, {3, -1}, {1, 0}}, b[4] = {{2, 0}, {1, 1}, {0, -1}, {4, 2}};
    auto A = reinterpret_cast<const double*>(a);
    auto B = reinterpret_cast<const double*>(b);
    cd p[4], q[4], r[4], s[4];
    zgemm_nn(A, B, 2, 2, 2, reinterpret_cast<double*>(p));
    zgemm_cn(A, B, 2, 2, 2, reinterpret_cast<double*>(q));
    zgemm_nc_scaled(A, B, 2, 2, 2, reinterpret_cast<double*>(r), 0.0, 2.0);
    crossprod_complex_trans(A, 2, 2, B, 2, reinterpret_cast<double*>(s));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            cd nn = 0, cn = 0, nc = 0, tn = 0;
            for (int k = 0; k < 2; ++k) {
                nn += a[k * 2 + i] * b[j * 2 + k];
                cn += std::conj(a[i * 2 + k]) * b[j * 2 + k];
                nc += a[k * 2 + i] * std::conj(b[k * 2 + j]);
                tn += a[i * 2 + k] * b[j * 2 + k];
            }
            EXPECT_EQ(p[j * 2 + i], nn);
            EXPECT_EQ(q[j * 2 + i], cn);
            EXPECT_EQ(r[j * 2 + i], cd(0, 2) * nc);
            EXPECT_EQ(s[j * 2 + i], tn);
        }
}

TEST(ProductWrappers, RealCrossProductKernel) {
    // Row-major A (3 x 2) and B (3 x 2): P = A'B.
    const std::vector<double> A = {1, 2, 3, 4, 5, 6}, B = {1, 0, 0, 1, 2, 2};
    std::vector<double> P(4);
    ASSERT_EQ(crossprod_real_kernel(A.data(), B.data(), 6, 3, 2, 2, P.data()), 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += A[size_t(k * 2 + i)] * B[size_t(k * 2 + j)];
            EXPECT_DOUBLE_EQ(P[size_t(i * 2 + j)], s);
        }
}

} // namespace
