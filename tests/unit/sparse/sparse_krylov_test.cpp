// Dense vector kernels, the complex CG and BiCG solvers, power iteration and
// the Lanczos and Arnoldi processes, checked against closed forms: residuals
// of the solutions computed densely, the eigenvalues 2 - 2 cos(k pi/(n+1)) of
// the second-difference matrix, and characteristic polynomials of matrices
// with three known eigenvalues; deflation against the closed form and
// numpy.linalg.eigvalsh spectra.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <complex>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "dense_vec_kernels.h"
#include "sparse_krylov.h"
#include "sparse_test_util.h"

namespace {

using cplx = std::complex<double>;
using CEntries = std::vector<std::tuple<uint64_t, uint64_t, cplx>>;

SparsePtr real_matrix(uint64_t n, const std::vector<std::tuple<uint64_t, uint64_t, double>>& e,
                      int structure = SPARSE_PROP_GENERAL) {
    SparsePtr A = make_real(n, n, structure);
    for (auto [i, j, v] : e) EXPECT_EQ(sp_insert_entry_real(A.get(), i, j, v), 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

SparsePtr complex_matrix(uint64_t n, const CEntries& e, int structure = SPARSE_PROP_GENERAL) {
    SparsePtr A = make_complex(n, n, structure);
    for (auto [i, j, v] : e)
        EXPECT_EQ(sp_insert_entry_complex(A.get(), i, j, v.real(), v.imag()), 0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

// The second-difference matrix (2 on the diagonal, -1 beside it), upper
// triangle and diagonal only when symmetric storage is asked for.
SparsePtr laplacian(uint64_t n, int structure = SPARSE_PROP_GENERAL) {
    std::vector<std::tuple<uint64_t, uint64_t, double>> e;
    for (uint64_t i = 0; i < n; ++i) {
        e.emplace_back(i, i, 2.0);
        if (i + 1 < n) e.emplace_back(i, i + 1, -1.0);
        if (i + 1 < n && structure == SPARSE_PROP_GENERAL) e.emplace_back(i + 1, i, -1.0);
    }
    return real_matrix(n, e, structure);
}

double laplacian_eigenvalue(uint64_t k, uint64_t n) {
    return 2 - 2 * std::cos(double(k) * std::numbers::pi / double(n + 1));
}

// Tridiagonal complex entries: diagonal d, above u, below l.
CEntries tridiagonal(uint64_t n, cplx d, cplx u, cplx l) {
    CEntries e;
    for (uint64_t i = 0; i < n; ++i) {
        e.emplace_back(i, i, d);
        if (i + 1 < n) e.emplace_back(i, i + 1, u), e.emplace_back(i + 1, i, l);
    }
    return e;
}

// max_i |(A x - b)_i| with the product formed here from the entry list.
double residual(uint64_t n, const CEntries& e, const std::vector<double>& x,
                const std::vector<double>& b) {
    std::vector<cplx> ax(n);
    for (auto [i, j, v] : e) ax[i] += v * cplx(x[j], x[n + j]);
    double worst = 0;
    for (uint64_t i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(ax[i] - cplx(b[i], b[n + i])));
    return worst;
}

std::vector<double> random_vector(uint64_t n, uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = u(gen);
    return v;
}

// Number of eigenvalues of the symmetric tridiagonal T below s (Sturm count
// over the pivots of T - s I).
int eigenvalues_below(const sparseDenseOperand& T, double s) {
    const uint64_t m = T.rows;
    int count = 0;
    double d = 1;
    for (uint64_t j = 0; j < m; ++j) {
        const double off = j > 0 ? T.data[(j - 1) * m + j] : 0.0;
        d = T.data[j * m + j] - s - (j > 0 ? off * off / d : 0.0);
        if (d < 0) ++count;
    }
    return count;
}

// det(M - s I) for the 3 x 3 block of a complex m x m result starting at
// column c0 (real block then imaginary block).
cplx det3_shifted(const sparseDenseOperand& M, uint64_t c0, cplx s) {
    const uint64_t m = M.rows;
    auto at = [&](uint64_t i, uint64_t j) {
        const uint64_t k = i * m + j + c0;
        return cplx(M.data[k], M.field == SPARSE_PROP_COMPLEX ? M.data[m * m + k] : 0.0) -
               (i == j ? s : 0.0);
    };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

} // namespace

TEST(DenseVecKernels, RealKernels) {
    std::vector<double> x = {3.0, -4.0}, y = {1.0, 2.0};
    EXPECT_EQ(vec_dot(2, x.data(), y.data()), -5.0);
    EXPECT_EQ(vec_dot(0, nullptr, nullptr), 0.0);
    EXPECT_EQ(vec_norm2(2, x.data()), 5.0);
    vec_axpy(2, 2.0, x.data(), y.data());
    EXPECT_EQ(y, (std::vector<double>{7.0, -6.0}));
    vec_xpby(2, x.data(), 0.5, y.data());
    EXPECT_EQ(y, (std::vector<double>{6.5, -7.0}));
    vec_axpby(2, 2.0, x.data(), -1.0, y.data());
    EXPECT_EQ(y, (std::vector<double>{-0.5, -1.0}));
    double norm = 0, maxabs = -1;
    vec_normalize2(2, x.data(), &norm);
    EXPECT_EQ(norm, 5.0);
    EXPECT_EQ(x, (std::vector<double>{0.6, -0.8}));
    std::vector<double> z = {2.0, -8.0, 4.0};
    vec_scale_maxabs(3, z.data(), &maxabs);
    EXPECT_EQ(maxabs, 8.0);
    EXPECT_EQ(z, (std::vector<double>{0.25, -1.0, 0.5}));
    std::vector<double> zeros = {0.0, 0.0};
    vec_scale_maxabs(2, zeros.data(), &maxabs);
    EXPECT_EQ(maxabs, 0.0);
    EXPECT_EQ(zeros, (std::vector<double>{0.0, 0.0}));
    vec_negate_first(3, z.data());
    EXPECT_EQ(z[0], -0.25);
}

TEST(DenseVecKernels, ToleranceTests) {
    const double nan = std::nan("");
    const double a[] = {0.5, -1.0}, b[] = {0.5, nan}, c[] = {1.5, -0.5};
    struct Case {
        int got, want;
    } cases[] = {
        {vec_within_tol(2, a, 1.0), 1},         {vec_within_tol(2, a, 0.99), 0},
        {vec_within_tol(0, a, -1.0), 1},        {vec_within_tol(2, b, 1e300), 0},
        {vec_diff_within_tol(2, a, c, 1.0), 1}, {vec_diff_within_tol(2, a, c, 0.75), 0},
        {vec_diff_within_tol(2, a, b, 9.0), 0}, {vec_pair_within_tol(2, a, c, 1.5), 1},
        {vec_pair_within_tol(2, a, c, 1.0), 0}, {vec_pair_within_tol(2, c, a, 1.0), 0},
    };
    for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(cases[k].got, cases[k].want) << k;
}

TEST(DenseVecKernels, ComplexKernels) {
    // x = (1+2i, 3), y = (2-i, i): the bilinear x.y = (4+3i) + 3i.
    std::vector<double> xr = {1, 3}, xi = {2, 0}, yr = {2, 0}, yi = {-1, 1};
    double re, im;
    cvec_dot(2, xr.data(), xi.data(), yr.data(), yi.data(), &re, &im);
    EXPECT_EQ(re, 4.0);
    EXPECT_EQ(im, 6.0);
    // y += (0+1i) x; then y := (2+0i) y + x.
    cvec_axpy(2, 0.0, 1.0, xr.data(), xi.data(), yr.data(), yi.data());
    EXPECT_EQ(yr, (std::vector<double>{0, 0}));
    EXPECT_EQ(yi, (std::vector<double>{0, 4}));
    cvec_xpby(2, xr.data(), xi.data(), 0.0, 1.0, yr.data(), yi.data());
    EXPECT_EQ(yr, (std::vector<double>{1, -1}));
    EXPECT_EQ(yi, (std::vector<double>{2, 0}));
    std::vector<double> zr = {3, 0}, zi = {0, 4};
    double norm;
    cvec_normalize2(2, zr.data(), zi.data(), &norm);
    EXPECT_EQ(norm, 5.0);
    EXPECT_EQ(zr[0], 0.6);
    EXPECT_EQ(zi[1], 0.8);
    EXPECT_EQ(cplx_abs2(3, -4), 25.0);
    EXPECT_DOUBLE_EQ(cplx_arg(0, -2), -std::numbers::pi / 2);
    cplx_sqrt(3, 4, &re, &im);
    EXPECT_DOUBLE_EQ(re, 2.0);
    EXPECT_DOUBLE_EQ(im, 1.0);
    cplx_sqrt(-4, 0, &re, &im);
    EXPECT_NEAR(re, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(im, 2.0);
}

TEST(DenseVecKernels, PrintVector) {
    const double x[] = {1.0, 2.5, -1e-7};
    testing::internal::CaptureStdout();
    sp_print_vector(3, x);
    sp_print_vector(0, x);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ 1 2.5 -1e-07 ]\n[ ]\n");
}

// Complex symmetric systems (A' = A, not hermitian), stored whole and as an
// upper triangle, solved by CG; unsymmetric ones by BiCG.
TEST(SparseKrylov, ComplexSolversReachSmallResiduals) {
    const uint64_t n = 60;
    const CEntries sym = tridiagonal(n, {4, 1}, {-1, 0.5}, {-1, 0.5});
    CEntries upper;
    for (auto [i, j, v] : sym)
        if (i <= j) upper.emplace_back(i, j, v);
    const CEntries unsym = tridiagonal(n, {5, 1}, {-1, 0.5}, {0.3, -2});
    const std::vector<double> b = random_vector(2 * n, 7);
    struct Case {
        const CEntries& entries;
        int structure;
        bool cg;
    } cases[] = {{sym, SPARSE_PROP_GENERAL, true},
                 {upper, SPARSE_PROP_SYMMETRIC, true},
                 {sym, SPARSE_PROP_GENERAL, false},
                 {unsym, SPARSE_PROP_GENERAL, false}};
    for (size_t k = 0; k < std::size(cases); ++k) {
        SparsePtr A = complex_matrix(n, cases[k].entries, cases[k].structure);
        std::vector<double> x = b;
        const int st = cases[k].cg ? sp_conjgrad_complex(A.get(), x.data(), 500, 1e-24)
                                   : sp_biconjgrad_complex(A.get(), x.data(), 500, 1e-12);
        ASSERT_EQ(st, 0) << k;
        EXPECT_LT(residual(n, cases[k].cg ? sym : cases[k].entries, x, b), 1e-9) << k;
    }
}

TEST(SparseKrylov, ComplexSolversEdges) {
    const uint64_t n = 40;
    SparsePtr A = complex_matrix(n, tridiagonal(n, {4, 1}, {-1, 0.5}, {-1, 0.5}));
    for (auto solve : {sp_conjgrad_complex, sp_biconjgrad_complex}) {
        // A zero right-hand side passes at once; the solution is zero.
        std::vector<double> zero(2 * n, 0.0);
        EXPECT_EQ(solve(A.get(), zero.data(), 0, 1e-12), 0);
        EXPECT_EQ(zero, std::vector<double>(2 * n, 0.0));
        // One iteration is not enough: 478, b left as it was.
        const std::vector<double> b = random_vector(2 * n, 3);
        std::vector<double> x = b;
        EXPECT_EQ(solve(A.get(), x.data(), 0, 1e-14), SPARSE_ERR_NO_CONVERGENCE);
        EXPECT_EQ(x, b);
        EXPECT_EQ(solve(nullptr, x.data(), 10, 1e-6), SPARSE_ERR_NULL);
        EXPECT_EQ(solve(A.get(), nullptr, 10, 1e-6), SPARSE_ERR_NULL_ARRAY);
        // A real matrix is refused by the complex product.
        SparsePtr R = laplacian(n);
        EXPECT_EQ(solve(R.get(), x.data(), 10, 1e-6), SPARSE_ERR_NOT_COMPLEX);
    }
}

TEST(SparseKrylov, EigenRatioTest) {
    const double x[] = {1.0, 0.0, -0.5}, y2[] = {2.0, 0.0, -1.0}, yoff[] = {2.0, 0.1, -1.0};
    const double zeros[] = {0.0, 0.0, 0.0};
    double l = -7;
    EXPECT_EQ(sp_eigen_ratio_test(&l, y2, x, 3, 1e-12), 1);
    EXPECT_EQ(l, 2.0);
    l = -7;
    EXPECT_EQ(sp_eigen_ratio_test(&l, yoff, x, 3, 0.05), 0);
    EXPECT_EQ(sp_eigen_ratio_test(&l, yoff, x, 3, 0.1), 1);
    EXPECT_EQ(l, 2.0);
    l = -7;
    EXPECT_EQ(sp_eigen_ratio_test(&l, zeros, x, 3, 1.0), 0);
    EXPECT_EQ(sp_eigen_ratio_test(&l, y2, zeros, 3, 1.0), 0);
    EXPECT_EQ(l, -7.0);
}

TEST(SparseKrylov, PowerIterationFindsTheDominantPair) {
    const uint64_t n = 6;
    SparsePtr A = laplacian(n);
    std::vector<double> x(n);
    double l = 0;
    ASSERT_EQ(sp_power_iteration(A.get(), 5000, x.data(), &l, 1e-12), 0);
    EXPECT_NEAR(l, laplacian_eigenvalue(n, n), 1e-10);
    // The eigenvector sin(j n pi/(n+1)), up to sign and scale.
    std::vector<double> v(n);
    for (uint64_t j = 0; j < n; ++j)
        v[j] = std::sin(double((j + 1) * n) * std::numbers::pi / double(n + 1));
    vec_scale_maxabs(n, v.data(), nullptr);
    const double sign = x[0] * v[0] > 0 ? 1.0 : -1.0;
    for (uint64_t j = 0; j < n; ++j) EXPECT_NEAR(x[j], sign * v[j], 1e-9) << j;

    std::vector<double> before = x;
    EXPECT_EQ(sp_power_iteration(A.get(), 2, x.data(), &l, 1e-12), SPARSE_ERR_NO_CONVERGENCE);
    EXPECT_EQ(x, before);
    SparsePtr wide = make_real(2, 3);
    ASSERT_EQ(sp_end_construction(wide.get()), 0);
    EXPECT_EQ(sp_power_iteration(wide.get(), 10, x.data(), &l, 1e-12), SPARSE_ERR_DIMENSIONS);
    EXPECT_EQ(sp_power_iteration(A.get(), 10, nullptr, &l, 1e-12), SPARSE_ERR_NULL_ARRAY);
}

TEST(SparseKrylov, RealLanczosGivesTheLaplacianSpectrum) {
    const uint64_t n = 12;
    SparsePtr A = laplacian(n, SPARSE_PROP_SYMMETRIC);
    std::vector<double> t(n * n, -1.0);
    sparseDenseOperand T{0, 0, 0, t.data()};
    ASSERT_EQ(sp_lanczos_real(A.get(), n, &T), 0);
    EXPECT_EQ(T.rows, n);
    EXPECT_EQ(T.field, uint32_t(SPARSE_PROP_REAL));
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t j = 0; j < n; ++j) {
            if (i == j + 1) {
                EXPECT_GT(t[i * n + j], 0.0);
                EXPECT_EQ(t[i * n + j], t[j * n + i]);
            }
            if (i > j + 1 || j > i + 1) {
                EXPECT_EQ(t[i * n + j], 0.0);
            }
        }
    for (uint64_t k = 1; k <= n; ++k) {
        const double l = laplacian_eigenvalue(k, n);
        EXPECT_EQ(eigenvalues_below(T, l - 1e-8), int(k - 1)) << k;
        EXPECT_EQ(eigenvalues_below(T, l + 1e-8), int(k)) << k;
    }

    SparsePtr general = laplacian(n);
    EXPECT_EQ(sp_lanczos_real(general.get(), n, &T), SPARSE_ERR_NOT_SYMMETRIC);
    EXPECT_EQ(sp_lanczos_real(A.get(), n + 1, &T), SPARSE_ERR_DIMENSIONS);
    EXPECT_EQ(sp_lanczos_real(A.get(), 0, &T), SPARSE_ERR_DIMENSIONS);
    EXPECT_EQ(sp_lanczos_real(A.get(), n, nullptr), SPARSE_ERR_NULL_ARRAY);
}

// Three copies of an upper triangular 3 x 3 block with eigenvalues e0, e1,
// e2: the Krylov space has dimension 3, so three Arnoldi (or two Lanczos)
// steps give a Hessenberg block with exactly these eigenvalues.
CEntries three_blocks(const cplx (&block)[3][3]) {
    CEntries e;
    for (uint64_t b = 0; b < 3; ++b)
        for (uint64_t i = 0; i < 3; ++i)
            for (uint64_t j = 0; j < 3; ++j)
                if (block[i][j] != 0.0) e.emplace_back(3 * b + i, 3 * b + j, block[i][j]);
    return e;
}

TEST(SparseKrylov, ArnoldiFindsAnInvariantSubspace) {
    const cplx real_block[3][3] = {{1, 1, 0}, {0, 2, 1}, {0, 0, 3}};
    const cplx complex_block[3][3] = {{{1, 1}, 1, 0}, {0, 2, {0, 1}}, {0, 0, {3, -1}}};
    std::vector<std::tuple<uint64_t, uint64_t, double>> real_entries;
    for (auto [i, j, v] : three_blocks(real_block)) real_entries.emplace_back(i, j, v.real());
    SparsePtr R = real_matrix(9, real_entries);
    SparsePtr C = complex_matrix(9, three_blocks(complex_block));
    const uint64_t m = 4;
    for (bool complex : {false, true}) {
        std::vector<double> h(2 * m * m, -1.0);
        sparseDenseOperand H{0, 0, 0, h.data()};
        ASSERT_EQ(complex ? sp_arnoldi_complex(C.get(), m, &H) : sp_arnoldi_real(R.get(), m, &H),
                  0);
        EXPECT_EQ(H.field, uint32_t(complex ? SPARSE_PROP_COMPLEX : SPARSE_PROP_REAL));
        for (uint64_t i = 0; i < m; ++i) {
            EXPECT_EQ(h[i * m], 0.0) << "column 0 stays zero";
            for (uint64_t j = 1; j < i; ++j) EXPECT_EQ(h[i * m + j], 0.0) << i << j;
        }
        const auto& block = complex ? complex_block : real_block;
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(std::abs(det3_shifted(H, 1, block[k][k])), 1e-9) << complex << k;
        EXPECT_GT(std::abs(det3_shifted(H, 1, 1.5)), 0.1) << complex;
    }
    std::vector<double> h(2 * 100, 0.0);
    sparseDenseOperand H{0, 0, 0, h.data()};
    EXPECT_EQ(sp_arnoldi_real(R.get(), 10, &H), SPARSE_ERR_DIMENSIONS);
    EXPECT_EQ(sp_arnoldi_complex(R.get(), m, &H), SPARSE_ERR_NOT_COMPLEX);
    EXPECT_EQ(sp_arnoldi_real(C.get(), m, &H), SPARSE_ERR_NOT_REAL);
}

TEST(SparseKrylov, ComplexLanczosOnAComplexSymmetricMatrix) {
    // diag(1+i, 2, 3-i) three times over: complex symmetric with three distinct
    // eigenvalues, so two Lanczos steps span an invariant subspace.
    const cplx d[3] = {{1, 1}, 2, {3, -1}};
    CEntries e;
    for (uint64_t i = 0; i < 9; ++i) e.emplace_back(i, i, d[i % 3]);
    SparsePtr A = complex_matrix(9, e, SPARSE_PROP_SYMMETRIC);
    const uint64_t m = 3;
    std::vector<double> t(2 * m * m, -1.0);
    sparseDenseOperand T{0, 0, 0, t.data()};
    ASSERT_EQ(sp_lanczos_complex(A.get(), m, &T), 0);
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t j = 0; j < m; ++j) {
            const cplx a(t[i * m + j], t[m * m + i * m + j]), b(t[j * m + i], t[m * m + j * m + i]);
            EXPECT_EQ(a, b) << "complex symmetric T";
        }
    EXPECT_EQ(t[2], 0.0);
    EXPECT_EQ(t[m * m + 2], 0.0);
    for (const cplx& l : d) EXPECT_LT(std::abs(det3_shifted(T, 0, l)), 1e-9) << l;
    SparsePtr general = complex_matrix(9, e);
    EXPECT_EQ(sp_lanczos_complex(general.get(), m, &T), SPARSE_ERR_NOT_SYMMETRIC);
}

namespace {

// The unit eigenvectors of the second-difference matrix:
// v_k(j) = sqrt(2/(n+1)) sin(j k pi/(n+1)), j = 1 .. n.
std::vector<double> laplacian_eigenvector(uint64_t k, uint64_t n) {
    std::vector<double> v(n);
    for (uint64_t j = 0; j < n; ++j)
        v[j] = std::sqrt(2.0 / double(n + 1)) *
               std::sin(double((j + 1) * k) * std::numbers::pi / double(n + 1));
    return v;
}

// max_i |(B v)_i - mu v_i| with B dense row-major.
double eigen_residual(const std::vector<double>& B, const std::vector<double>& v, double mu) {
    const uint64_t n = v.size();
    double worst = 0;
    for (uint64_t i = 0; i < n; ++i) {
        double s = 0;
        for (uint64_t j = 0; j < n; ++j) s += B[i * n + j] * v[j];
        worst = std::max(worst, std::fabs(s - mu * v[i]));
    }
    return worst;
}

} // namespace

// A - lambda v v' for each unit eigenvector of the second-difference matrix:
// the result is exactly symmetric, v goes to 0 and every other eigenpair is
// kept, for whole and for symmetric (upper triangle) storage.
TEST(SparseKrylov, DeflationStepKeepsTheOtherEigenpairs) {
    const uint64_t n = 7;
    for (int structure : {SPARSE_PROP_GENERAL, SPARSE_PROP_SYMMETRIC}) {
        SparsePtr A = laplacian(n, structure);
        for (uint64_t k = 1; k <= n; ++k) {
            const std::vector<double> v = laplacian_eigenvector(k, n);
            sparseMatrix* out = nullptr;
            ASSERT_EQ(sp_deflate_real(A.get(), v.data(), laplacian_eigenvalue(k, n), 0.0, &out), 0);
            SparsePtr B(out);
            EXPECT_EQ(sparse_structure(B.get()), uint32_t(SPARSE_GENERAL));
            const std::vector<double> d = dense_of(B.get());
            ASSERT_EQ(d.size(), n * n);
            for (uint64_t i = 0; i < n; ++i)
                for (uint64_t j = 0; j < i; ++j) EXPECT_EQ(d[i * n + j], d[j * n + i]) << i << j;
            for (uint64_t l = 1; l <= n; ++l) {
                const double mu = l == k ? 0.0 : laplacian_eigenvalue(l, n);
                EXPECT_LT(eigen_residual(d, laplacian_eigenvector(l, n), mu), 1e-14)
                    << structure << " " << k << " " << l;
            }
        }
    }
}

// The update creates the positions it needs, leaves entries of v below tol
// out of it, and leaves A as it was.
TEST(SparseKrylov, DeflationStepFillsAndThresholds) {
    SparsePtr A = real_matrix(3, {{0, 0, 4.0}, {1, 1, 3.0}, {2, 2, 2.0}});
    const double v[] = {0.6, 0.8, 1e-9};
    sparseMatrix* out = nullptr;
    ASSERT_EQ(sp_deflate_real(A.get(), v, 2.0, 1e-6, &out), 0);
    SparsePtr B(out);
    const std::vector<double> want = {4 - 0.72, -0.96, 0, -0.96, 3 - 1.28, 0, 0, 0, 2};
    const std::vector<double> got = dense_of(B.get());
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-15) << k;
    EXPECT_EQ(row_of(B.get(), 2), (RowView{{2}, {2.0}}));
    EXPECT_EQ(dense_of(A.get()), (std::vector<double>{4, 0, 0, 0, 3, 0, 0, 0, 2}));

    EXPECT_EQ(sp_deflate_real(nullptr, v, 2.0, 0.0, &out), SPARSE_ERR_NULL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(sp_deflate_real(A.get(), nullptr, 2.0, 0.0, &out), SPARSE_ERR_NULL_ARRAY);
    SparsePtr wide = make_real(2, 3);
    ASSERT_EQ(sp_end_construction(wide.get()), 0);
    EXPECT_EQ(sp_deflate_real(wide.get(), v, 2.0, 0.0, &out), SPARSE_ERR_DIMENSIONS);
    SparsePtr C = complex_matrix(3, {{0, 0, {1, 1}}});
    EXPECT_EQ(sp_deflate_real(C.get(), v, 2.0, 0.0, &out), SPARSE_ERR_NOT_REAL);
    EXPECT_EQ(out, nullptr);
}

// Every eigenvalue by deflation, largest magnitude first, against the closed
// form of the second-difference matrix and numpy.linalg.eigh of a sparse
// symmetric matrix and of its shift by -3 (eigenvalues of both signs). The
// matrix is irreducible, so that no eigenvector has components near zero,
// where the ratio test of power iteration cannot settle. The dense and list
// forms give the same bits from the same random starts.
TEST(SparseKrylov, DeflationFindsTheWholeSpectrum) {
    const uint64_t n = 8;
    std::vector<std::tuple<uint64_t, uint64_t, double>> e;
    const double diag[n] = {10, 8, 6.5, 5, 3.5, 2, 1, 0.5};
    for (uint64_t i = 0; i < n; ++i) e.emplace_back(i, i, diag[i]);
    for (auto [i, j, v] : {std::tuple<uint64_t, uint64_t, double>{0, 3, 1.0},
                           {1, 5, -0.7},
                           {2, 6, 0.4},
                           {4, 7, 0.9},
                           {3, 4, 0.3},
                           {0, 6, -0.5},
                           {1, 2, 0.8},
                           {5, 7, -0.6},
                           {0, 1, 0.7},
                           {2, 4, 0.5}})
        e.emplace_back(i, j, v);
    std::vector<std::tuple<uint64_t, uint64_t, double>> shifted = e;
    for (uint64_t i = 0; i < n; ++i) shifted.emplace_back(i, i, -3.0);
    const std::vector<double> spectrum = {
        10.430928297343979, 8.238092496439464,  6.261005983199695, 4.862420551174412,
        3.62152588487303,   2.0756280712478294, 0.942293701399744, 0.06810501432184805};
    std::vector<double> shifted_spectrum;
    for (double l : spectrum) shifted_spectrum.push_back(l - 3.0);
    std::sort(shifted_spectrum.begin(), shifted_spectrum.end(),
              [](double a, double b) { return std::fabs(a) > std::fabs(b); });
    std::vector<double> closed;
    for (uint64_t k = n; k >= 1; --k) closed.push_back(laplacian_eigenvalue(k, n));

    struct Case {
        SparsePtr A;
        std::vector<double> want;
    } cases[] = {{laplacian(n), closed},
                 {laplacian(n, SPARSE_PROP_SYMMETRIC), closed},
                 {real_matrix(n, e, SPARSE_PROP_SYMMETRIC), spectrum},
                 {real_matrix(n, shifted, SPARSE_PROP_SYMMETRIC), shifted_spectrum}};
    for (size_t c = 0; c < std::size(cases); ++c) {
        sparseMatrix* A = cases[c].A.get();
        const std::vector<double> before = dense_of(A);
        std::vector<double> values(n), vectors(n * n, -1.0);
        std::srand(unsigned(11 + c));
        ASSERT_EQ(sp_eigen_deflation_dense(A, 100000, vectors.data(), values.data(), 1e-10), 0)
            << c;
        EXPECT_EQ(dense_of(A), before) << c;
        for (uint64_t k = 0; k < n; ++k) {
            EXPECT_NEAR(values[k], cases[c].want[k], 1e-8) << c << " " << k;
            std::vector<double> v(n);
            for (uint64_t i = 0; i < n; ++i) v[i] = vectors[i * n + k];
            EXPECT_NEAR(vec_norm2(n, v.data()), 1.0, 1e-15) << c << " " << k;
            EXPECT_LT(eigen_residual(before, v, values[k]), 1e-7) << c << " " << k;
        }
        std::vector<double> list_values(n);
        std::vector<double*> list(n, reinterpret_cast<double*>(1));
        std::srand(unsigned(11 + c));
        ASSERT_EQ(sp_eigen_deflation_list(A, 100000, list.data(), list_values.data(), 1e-10), 0);
        EXPECT_EQ(list_values, values) << c;
        for (uint64_t k = 0; k < n; ++k) {
            ASSERT_NE(list[k], nullptr);
            for (uint64_t i = 0; i < n; ++i) EXPECT_EQ(list[k][i], vectors[i * n + k]);
            std::free(list[k]);
        }
    }
}

TEST(SparseKrylov, DeflationStatuses) {
    const uint64_t n = 6;
    SparsePtr A = laplacian(n);
    std::vector<double> values(n, -1.0), vectors(n * n, -1.0);
    std::vector<double*> list(n, reinterpret_cast<double*>(1));
    EXPECT_EQ(sp_eigen_deflation_dense(nullptr, 10, nullptr, values.data(), 1e-12),
              SPARSE_ERR_NULL);
    EXPECT_EQ(sp_eigen_deflation_dense(A.get(), 10, nullptr, nullptr, 1e-12),
              SPARSE_ERR_NULL_ARRAY);
    SparsePtr wide = make_real(2, 3);
    ASSERT_EQ(sp_end_construction(wide.get()), 0);
    EXPECT_EQ(sp_eigen_deflation_dense(wide.get(), 10, nullptr, values.data(), 1e-12),
              SPARSE_ERR_DIMENSIONS);
    EXPECT_EQ(sp_eigen_deflation_list(wide.get(), 10, list.data(), values.data(), 1e-12),
              SPARSE_ERR_DIMENSIONS);
    SparsePtr C = complex_matrix(2, {{0, 0, {1, 1}}});
    EXPECT_EQ(sp_eigen_deflation_dense(C.get(), 10, nullptr, values.data(), 1e-12),
              SPARSE_ERR_NOT_REAL);
    // Two power steps are too few for the first eigenvalue: both forms report
    // it, and the list form hands out no vector.
    EXPECT_EQ(sp_eigen_deflation_dense(A.get(), 2, vectors.data(), values.data(), 1e-12),
              SPARSE_ERR_NO_CONVERGENCE);
    EXPECT_EQ(sp_eigen_deflation_list(A.get(), 2, list.data(), values.data(), 1e-12),
              SPARSE_ERR_NO_CONVERGENCE);
    EXPECT_EQ(list, std::vector<double*>(n, nullptr));
    // Without a vector array the values still come.
    ASSERT_EQ(sp_eigen_deflation_list(A.get(), 100000, nullptr, values.data(), 1e-13), 0);
    EXPECT_NEAR(values[n - 1], laplacian_eigenvalue(1, n), 1e-10);
    SparsePtr empty = make_real(0, 0);
    ASSERT_EQ(sp_end_construction(empty.get()), 0);
    EXPECT_EQ(sp_eigen_deflation_dense(empty.get(), 10, nullptr, values.data(), 1e-12), 0);
}
