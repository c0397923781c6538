// The multivariate rectangle kernel and its scalar functions: the normal cdf,
// quantile, integer Student t and the bivariate normal and t orthants
// against mpmath quadrature (mvn_reference.inc, from make_mvn_reference.py)
// and closed forms; the lattice tables and the shift generator; the
// rectangle kernel's closed forms, statuses and reproducibility, also with
// several threads at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "distributions/mvt_kernels.h"
#include "distributions/mvt_lattice.h"
#include "distributions/mvt_rectangle.h"

#include "mvn_reference.inc"

namespace {

constexpr double PI = 3.141592653589793;

uint64_t bits(double x) {
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

TEST(MvtNormalCdf, EdgesAndAccuracy) {
    EXPECT_EQ(mvt_normal_cdf(0), 0.5);
    EXPECT_EQ(mvt_normal_cdf(37.5), 1.0);
    EXPECT_EQ(mvt_normal_cdf(-37.5), 0.0);
    // Hart's rational function hands over to the continued fraction at
    // 7.0710678...: no visible jump. Both are accurate to about 1e-15 in
    // absolute terms and to about 1e-8 relative to the small tail values.
    const double below = mvt_normal_cdf(-std::nextafter(7.071067811865475, 0.0));
    const double above = mvt_normal_cdf(-7.071067811865475);
    EXPECT_NEAR(below / above, 1.0, 2e-8);
    for (const auto& r : NORMAL_CDF_REF)
        EXPECT_NEAR(mvt_normal_cdf(r[0]), r[1], 1e-15 + 1e-8 * r[1]) << r[0];
}

// Inside the rational function's range Phi is good to a few units of the
// last place of its larger values (mpmath's values, 20 digits): a slip in a
// coefficient shows as an error of 1e-14 near z = -1.9.
TEST(MvtNormalCdf, RationalRangeToTheLastPlaces) {
    const double ref[][2] = {
        {-1.94, 0.026189844940452691964}, {-1.5, 0.066807201268858066004},
        {-1, 0.15865525393145705141},     {-0.5, 0.30853753872598689636},
        {-2.5, 0.006209665325776135167},  {-3.3, 0.00048342414238377720111},
        {-5, 2.8665157187919391167e-7},   {0.15, 0.55961769237024251796},
        {1.94, 0.97381015505954730804},
    };
    for (const auto& r : ref) EXPECT_NEAR(mvt_normal_cdf(r[0]), r[1], 4e-16) << r[0];
}

TEST(MvtNormalQuantile, EdgesAndAccuracy) {
    EXPECT_EQ(mvt_normal_quantile(0), -9.0);
    EXPECT_EQ(mvt_normal_quantile(1), 9.0);
    EXPECT_EQ(mvt_normal_quantile(0.5), 0.0);
    for (const auto& r : NORMAL_QUANTILE_REF)
        EXPECT_NEAR(mvt_normal_quantile(r[0]), r[1], 1e-15 * (1 + std::fabs(r[1]))) << r[0];
}

TEST(StudentTIntegerCdf, ClosedFormsAndAccuracy) {
    EXPECT_EQ(student_t_cdf_integer(1, 1), 0.75);
    EXPECT_NEAR(student_t_cdf_integer(2, 1), (1 + 1 / std::sqrt(3.0)) / 2, 1e-16);
    for (double t : {-3.0, -0.2, 0.0, 1.7})
        EXPECT_EQ(student_t_cdf_integer(0, t), mvt_normal_cdf(t)) << t;
    for (const auto& r : STUDENT_T_REF)
        EXPECT_NEAR(student_t_cdf_integer(static_cast<int32_t>(r[0]), r[1]), r[2], 2e-15)
            << r[0] << " " << r[1];
}

TEST(BivariateNormalUpper, OrthantsAndAccuracy) {
    EXPECT_EQ(bivariate_normal_upper(0, 0, 0), 0.25);
    EXPECT_NEAR(bivariate_normal_upper(0, 0, 0.93), 0.44009670829099, 1e-14);
    // Every rule and both branches at the origin: 1/4 + asin(r)/(2 pi).
    for (double r :
         {-0.99, -0.93, -0.8, -0.5, -0.2, 0.1, 0.29, 0.31, 0.74, 0.76, 0.92, 0.926, 0.999})
        EXPECT_NEAR(bivariate_normal_upper(0, 0, r), 0.25 + std::asin(r) / (2 * PI), 2e-15) << r;
    EXPECT_NEAR(bivariate_normal_upper(1.2, -0.4, 1), mvt_normal_cdf(-1.2), 1e-16);
    EXPECT_NEAR(bivariate_normal_upper(1.2, -0.4, -1), 0.0, 1e-16);
    // The normal cdf of the kernel is within 1.2e-14 of Phi; a few of its
    // values enter each result.
    for (const auto& r : BVN_UPPER_REF)
        EXPECT_NEAR(bivariate_normal_upper(r[0], r[1], r[2]), r[3], 3e-14)
            << r[0] << " " << r[1] << " " << r[2];
}

TEST(BivariateTLower, OrthantsAndAccuracy) {
    // An elliptical law: the orthant at the origin does not depend on nu.
    for (int32_t nu : {1, 2, 3, 6, 11})
        for (double r : {-0.7, 0.0, 0.45})
            EXPECT_NEAR(bivariate_t_lower(nu, 0, 0, r), 0.25 + std::asin(r) / (2 * PI), 1e-15)
                << nu << " " << r;
    // Independent components at large nu approach the normal product.
    EXPECT_NEAR(bivariate_t_lower(2000, 0.8, -0.3, 0), mvt_normal_cdf(0.8) * mvt_normal_cdf(-0.3),
                2e-4);
    for (const auto& r : BVT_LOWER_REF)
        EXPECT_NEAR(bivariate_t_lower(static_cast<int32_t>(r[0]), r[1], r[2], r[3]), r[4], 1e-14)
            << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
}

TEST(MvtLatticeTables, FirstRowSizeAndFirstColumn) {
    static_assert(sizeof(MVT_KOROBOV_GENERATORS) == 99 * 28 * sizeof(int32_t));
    static_assert(sizeof(MVT_LATTICE_PRIMES) == 28 * sizeof(int32_t));
    const int32_t first_row[28] = {12,    13,     27,     35,     64,     111,    163,
                                   246,   347,    505,    794,    1189,   1763,   2872,
                                   4309,  6610,   9861,   10327,  19540,  34566,  31929,
                                   40701, 103650, 165843, 130365, 333459, 500884, 858339};
    for (int j = 0; j < 28; ++j) EXPECT_EQ(MVT_KOROBOV_GENERATORS[0][j], first_row[j]) << j;
    const int32_t first_column[15] = {12, 9, 9, 13, 12, 12, 12, 12, 12, 12, 12, 12, 3, 3, 3};
    for (int d = 0; d < 15; ++d) EXPECT_EQ(MVT_KOROBOV_GENERATORS[d][0], first_column[d]) << d;
    EXPECT_EQ(MVT_LATTICE_PRIMES[0], 31);
    EXPECT_EQ(MVT_LATTICE_PRIMES[27], 2031713);
    // Each generator is a residue of its prime.
    for (int d = 0; d < 99; ++d)
        for (int j = 0; j < 28; ++j) {
            EXPECT_GT(MVT_KOROBOV_GENERATORS[d][j], 0);
            EXPECT_LT(MVT_KOROBOV_GENERATORS[d][j], MVT_LATTICE_PRIMES[j]);
        }
}

TEST(MvtUniform, FirstDrawsAreExact) {
    MvtUniformState s;
    mvt_uniform_reset(&s);
    for (int64_t z : UNIFORM_REF)
        EXPECT_EQ(bits(mvt_uniform_next(&s)), bits(static_cast<double>(z) * 4.656612873077393e-10));
}

TEST(MvtSwapVariables, PermutesTheSymmetricMatrix) {
    // A symmetric 5 x 5 matrix with element (i, j) = 10 i + j for i >= j;
    // exchanging 1 and 3 must give the matrix of the permuted indices.
    const int n = 5;
    double factor[15];
    auto value = [](int i, int j) { return i >= j ? 10.0 * i + j : 10.0 * j + i; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) factor[i * (i + 1) / 2 + j] = value(i, j);
    double lower[5] = {0, 1, 2, 3, 4}, upper[5] = {5, 6, 7, 8, 9}, shifts[5] = {0, 0.1, 0, 0.3, 0};
    int32_t codes[5] = {0, 1, 2, -1, 2};
    mvt_swap_variables(1, 3, lower, upper, shifts, codes, n, factor);
    const int perm[5] = {0, 3, 2, 1, 4};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_EQ(factor[i * (i + 1) / 2 + j], value(perm[i], perm[j])) << i << " " << j;
    EXPECT_EQ(lower[1], 3);
    EXPECT_EQ(upper[3], 6);
    EXPECT_EQ(shifts[1], 0.3);
    EXPECT_EQ(codes[1], -1);
    EXPECT_EQ(codes[3], 1);
}

struct Row {
    double value, error;
    int status;
};

Row rectangle(int n, int32_t nu, const std::vector<double>& lower, const std::vector<double>& upper,
              const std::vector<int32_t>& codes, const std::vector<double>& corr,
              const std::vector<double>& shifts, int32_t budget = 100000, double abs_goal = 1e-6,
              MvtUniformState* state = nullptr) {
    MvtUniformState own;
    if (!state) {
        mvt_uniform_reset(&own);
        state = &own;
    }
    std::vector<double> work(static_cast<size_t>(mvt_work_words(n > 0 ? n : 1)));
    Row r{};
    mvt_rectangle_probability(n, nu, lower.data(), upper.data(), codes.data(),
                              corr.empty() ? nullptr : corr.data(), shifts.data(), budget, abs_goal,
                              0, &r.error, &r.value, &r.status, work.data(), state);
    return r;
}

TEST(MvtRectangle, ClosedFormsAndStatuses) {
    // One variable, normal, both limits: Phi(b - s) - Phi(a - s).
    Row r = rectangle(1, 0, {-1}, {0.5}, {2}, {}, {0.2});
    EXPECT_NEAR(r.value, mvt_normal_cdf(0.3) - mvt_normal_cdf(-1.2), 1e-16);
    EXPECT_EQ(r.error, 2e-16);
    EXPECT_EQ(r.status, 0);
    // A lower limit above the upper one is an empty interval, not a negative
    // probability.
    r = rectangle(1, 0, {1}, {-1}, {2}, {}, {0});
    EXPECT_EQ(r.value, 0.0);
    r = rectangle(1, 5, {1}, {-1}, {2}, {}, {0});
    EXPECT_EQ(r.value, 0.0);
    // Two variables at the origin: 1/4 + asin(0.5)/(2 pi) = 1/3.
    r = rectangle(2, 0, {0, 0}, {0, 0}, {0, 0}, {0.5}, {0, 0});
    EXPECT_NEAR(r.value, 1.0 / 3, 1e-15);
    EXPECT_EQ(r.error, 1e-15);
    // Four variables, two of them unconstrained: the closed form of two.
    r = rectangle(4, 0, {0, 0, -1, -1}, {0, 0, 1, 1}, {-1, -1, 2, 2}, {0.3, 0.1, 0.2, 0, 0.4, 0.5},
                  {0, 0, 0, 0});
    EXPECT_NEAR(r.value,
                bivariate_normal_upper(-1, -1, 0.5) - bivariate_normal_upper(1, -1, 0.5) -
                    bivariate_normal_upper(-1, 1, 0.5) + bivariate_normal_upper(1, 1, 0.5),
                1e-15);
    // No constrained variable at all.
    r = rectangle(3, 0, {0, 0, 0}, {0, 0, 0}, {-1, -2, -5}, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(r.value, 1.0);
    EXPECT_EQ(r.error, 0.0);
    // A correlation matrix with a negative eigenvalue.
    r = rectangle(3, 0, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0.9, 0.9, -0.9}, {0, 0, 0});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.value, 0.0);
    EXPECT_EQ(r.error, 1.0);
    // Too many or too few variables.
    r = rectangle(101, 0, {}, {}, {}, {}, {});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.value, 0.0);
    EXPECT_EQ(r.error, 1.0);
    r = rectangle(0, 0, {}, {}, {}, {}, {});
    EXPECT_EQ(r.status, 2);
}

TEST(MvtRectangle, SingularCorrelationFollowsTheDependence) {
    // X2 = X1 exactly: P(X1 <= 0.3, X2 <= 0.8, X3 <= 0) with X3 independent
    // is Phi(0.3)/2.
    Row r = rectangle(3, 0, {0, 0, 0}, {0.3, 0.8, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0});
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.value, mvt_normal_cdf(0.3) / 2, 1e-6);
    EXPECT_LE(std::fabs(r.value - mvt_normal_cdf(0.3) / 2), r.error + 1e-12);
}

TEST(MvtRectangle, BudgetZeroStillRunsOneRound) {
    const std::vector<double> corr = {0.5, 0.5, 0.5};
    Row r = rectangle(3, 0, {-1, -1, -1}, {1, 1, 1}, {2, 2, 2}, corr, {0, 0, 0}, 0, 1e-12);
    EXPECT_EQ(r.status, 0);
    EXPECT_GT(r.value, 0.37);
    EXPECT_LT(r.value, 0.38);
    EXPECT_GT(r.error, 1e-12);
}

TEST(MvtRectangle, IndependentVariablesGiveTheProduct) {
    // Ten independent normals and ten independent t's with shared chi are
    // different laws; for the normal the product of the intervals is exact.
    std::vector<double> lower(10), upper(10), corr(45, 0.0), shifts(10, 0.0);
    std::vector<int32_t> codes(10, 2);
    double product = 1;
    for (int i = 0; i < 10; ++i) {
        lower[i] = -1.5 + 0.1 * i;
        upper[i] = 1 + 0.2 * i;
        product *= mvt_normal_cdf(upper[i]) - mvt_normal_cdf(lower[i]);
    }
    Row r = rectangle(10, 0, lower, upper, codes, corr, shifts, 1000000, 1e-7);
    EXPECT_LE(std::fabs(r.value - product), r.error + 1e-15);
    EXPECT_LT(r.error, 1e-7);
}

TEST(MvtRectangle, SameCallGivesSameBitsOnEveryThread) {
    std::vector<double> lower(6, -0.5), upper(6, 1.0), corr(15), shifts(6, 0.0);
    std::vector<int32_t> codes = {2, 2, 0, 1, 2, 2};
    for (int i = 0; i < 15; ++i) corr[i] = 0.1 + 0.02 * i;
    const Row first = rectangle(6, 3, lower, upper, codes, corr, shifts);
    const Row again = rectangle(6, 3, lower, upper, codes, corr, shifts);
    EXPECT_EQ(bits(first.value), bits(again.value));
    EXPECT_EQ(bits(first.error), bits(again.error));
    std::vector<Row> rows(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t] { rows[t] = rectangle(6, 3, lower, upper, codes, corr, shifts); });
    for (auto& th : threads) th.join();
    for (const Row& row : rows) {
        EXPECT_EQ(bits(row.value), bits(first.value));
        EXPECT_EQ(bits(row.error), bits(first.error));
    }
    // The generator carries from one row to the next: a second row with the
    // same limits draws other shifts.
    MvtUniformState state;
    mvt_uniform_reset(&state);
    const Row one = rectangle(6, 3, lower, upper, codes, corr, shifts, 100000, 1e-6, &state);
    const Row two = rectangle(6, 3, lower, upper, codes, corr, shifts, 100000, 1e-6, &state);
    EXPECT_EQ(bits(one.value), bits(first.value));
    EXPECT_NE(bits(two.value), bits(one.value));
    EXPECT_LE(std::fabs(two.value - one.value), one.error + two.error);
}

} // namespace

namespace {

// The lattice rule evaluates the integrand at several points at once: every
// lane must give the bits of the same point evaluated alone, on random
// factors with fixed variables (a zero diagonal keeps limits pending), every
// limit code, empty intervals that end a lane early, and the normal and t
// scalings.
TEST(MvtIntegrand, LanesGiveTheBitsOfOnePoint) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int ended = 0, pending = 0;
    for (int round = 0; round < 400; ++round) {
        const int32_t nus[] = {0, 0, 1, 2, 3, 7};
        const int32_t nu = nus[rng() % 6];
        const int count = 2 + int(rng() % 11);
        std::vector<int32_t> codes(count);
        std::vector<double> lower(count), upper(count), shifts(count);
        std::vector<double> factor(count * (count + 1) / 2);
        for (int i = 0; i < count; ++i) {
            codes[i] = int32_t(rng() % 3);
            lower[i] = -2.5 + 3 * unit(rng);
            // Now and then an interval that is empty for most points.
            upper[i] = rng() % 16 == 0 ? lower[i] - 0.5 : lower[i] + 0.2 + 2.5 * unit(rng);
            shifts[i] = rng() % 2 ? 0.0 : unit(rng) - 0.5;
            for (int j = 0; j < i; ++j) factor[i * (i + 1) / 2 + j] = unit(rng) - 0.4;
            const bool fixed = i > 0 && rng() % 5 == 0;
            pending += fixed;
            factor[i * (i + 1) / 2 + i] = fixed ? 0.0 : 0.5 + unit(rng);
        }
        std::vector<double> y(MVT_LANES * MVT_MAX_VARIABLES);
        MvtIntegrandContext c{nu,
                              nu < 1 ? 0.0 : std::sqrt(double(nu)),
                              codes.data(),
                              lower.data(),
                              upper.data(),
                              shifts.data(),
                              factor.data(),
                              y.data(),
                              0,
                              0.0};
        const int m = nu < 1 ? count - 1 : count;
        double points[MVT_LANES][MVT_MAX_VARIABLES];
        const double* lanes[MVT_LANES];
        for (int l = 0; l < MVT_LANES; ++l) {
            for (int j = 0; j < m; ++j) points[l][j] = unit(rng);
            lanes[l] = points[l];
        }
        double out[MVT_LANES];
        mvt_integrand_lanes(m, lanes, c, out);
        for (int l = 0; l < MVT_LANES; ++l) {
            const double alone = mvt_integrand(m, points[l], c);
            ended += alone == 0;
            ASSERT_EQ(bits(out[l]), bits(alone)) << "round " << round << " lane " << l;
        }
    }
    // The cases the table meant to reach were reached.
    EXPECT_GT(ended, 20);
    EXPECT_GT(pending, 20);
}

} // namespace
