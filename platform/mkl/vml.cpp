// The vector-math functions of the mkl layer: loops over glibc's scalar
// functions (Boost.Math for the inverse error functions), and a vectorised
// exp on processors with AVX2 and FMA, split over oneTBB workers for long
// blocks. The split only decides which thread computes an element, never how,
// so results do not depend on the thread count.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "mkl_vml.h"

namespace mkl {

namespace {

// Boost's errors become values (+-inf at the poles, NaN outside the domain)
// instead of exceptions, and doubles are computed as doubles.
using ValuePolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_double<false>>;

template <class F> void for_each_element(MKL_INT n, const double* a, double* r, F f) {
    if (n <= 0) return;
    // A short block runs on the calling thread without asking for workers.
    const int threads = n < VML_PARALLEL_THRESHOLD ? 1 : mkl_get_max_threads();
    if (threads <= 1) {
        for (MKL_INT i = 0; i < n; ++i) r[i] = f(a[i]);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<MKL_INT>(0, n, VML_PARALLEL_THRESHOLD / 4),
                          [&](const tbb::blocked_range<MKL_INT>& part) {
                              for (MKL_INT i = part.begin(); i != part.end(); ++i) r[i] = f(a[i]);
                          });
    });
}

// The same split for a kernel that takes whole runs: block(a, r, count).
template <class B> void for_each_block(MKL_INT n, const double* a, double* r, B block) {
    if (n <= 0) return;
    const int threads = n < VML_PARALLEL_THRESHOLD ? 1 : mkl_get_max_threads();
    if (threads <= 1) {
        block(a, r, n);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<MKL_INT>(0, n, VML_PARALLEL_THRESHOLD / 4),
                          [&](const tbb::blocked_range<MKL_INT>& part) {
                              block(a + part.begin(), r + part.begin(), part.size());
                          });
    });
}

// exp(x) = 2^(k/128) exp(r): k = round(128 x / ln 2), r = x - k ln 2 / 128
// (|r| <= ln 2 / 256), 2^(j/128) from a table of the doubles nearest to it
// and their relative errors, exp(r) - 1 from its Taylor polynomial of degree
// 5 (the truncation is below 2^-60 relative). The error stays within 0.52
// units in the last place. Lanes of |x| >= 512, infinities and NaNs take the
// scalar exp, whose overflow, underflow and subnormal results need no further
// care here. Every lane is computed by itself, so an element's bits do not
// depend on its neighbours or on where a block starts.
struct ExpTable {
    double tail[128];
    uint64_t bits[128];
    ExpTable() {
        for (int j = 0; j < 128; ++j) {
            const long double exact = exp2l(static_cast<long double>(j) / 128.0L);
            const double nearest = static_cast<double>(exact);
            tail[j] = static_cast<double>((exact - nearest) / nearest);
            uint64_t u;
            memcpy(&u, &nearest, 8);
            // The shifted k adds its low seven bits at bit 45; take them back.
            bits[j] = u - (uint64_t(j) << 45);
        }
    }
};

const ExpTable& exp_table() {
    static const ExpTable table;
    return table;
}

__attribute__((target("avx2,fma"), always_inline)) inline __m256d exp4(__m256d x,
                                                                       const ExpTable& t) {
    const __m256d inv_ln2_n = _mm256_set1_pd(0x1.71547652b82fep0 * 128);
    const __m256d shift = _mm256_set1_pd(0x1.8p52);
    // ln 2 / 128 as a head of 36 bits, so that k times it is exact for every
    // |k| < 2^17, and the rest.
    const __m256d neg_ln2_hi = _mm256_set1_pd(-0x1.62e42fefa0000p-8);
    const __m256d neg_ln2_lo = _mm256_set1_pd(-0x1.cf79abc9e3b3ap-47);
    __m256d kd = _mm256_add_pd(_mm256_mul_pd(x, inv_ln2_n), shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, shift);
    __m256d r = _mm256_fmadd_pd(kd, neg_ln2_hi, x);
    r = _mm256_fmadd_pd(kd, neg_ln2_lo, r);
    const __m256i idx = _mm256_and_si256(ki, _mm256_set1_epi64x(127));
    const __m256i top = _mm256_slli_epi64(ki, 45);
    const __m256d tail = _mm256_i64gather_pd(t.tail, idx, 8);
    const __m256i sbits = _mm256_add_epi64(
        _mm256_i64gather_epi64(reinterpret_cast<const long long*>(t.bits), idx, 8), top);
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d p23 = _mm256_fmadd_pd(r, _mm256_set1_pd(1.0 / 6.0), _mm256_set1_pd(0.5));
    const __m256d p45 = _mm256_fmadd_pd(r, _mm256_set1_pd(1.0 / 120.0), _mm256_set1_pd(1.0 / 24.0));
    __m256d tmp = _mm256_fmadd_pd(_mm256_mul_pd(r2, r2), p45, _mm256_fmadd_pd(r2, p23, r));
    tmp = _mm256_add_pd(tmp, tail);
    const __m256d scale = _mm256_castsi256_pd(sbits);
    return _mm256_fmadd_pd(scale, tmp, scale);
}

// Four elements from in to out.
__attribute__((target("avx2,fma"))) void exp_run4(const double* in, double* out,
                                                  const ExpTable& t) {
    const __m256d x = _mm256_loadu_pd(in);
    const __m256d y = exp4(x, t);
    // Not (|x| < 512): out of the table's range, infinite or NaN.
    const __m256d abs_x = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    const int outside =
        _mm256_movemask_pd(_mm256_cmp_pd(abs_x, _mm256_set1_pd(512.0), _CMP_NLT_UQ));
    _mm256_storeu_pd(out, y);
    if (outside)
        for (int l = 0; l < 4; ++l)
            if (outside & (1 << l)) out[l] = std::exp(in[l]);
}

void exp_avx2(const double* a, double* r, MKL_INT n) {
    const ExpTable& t = exp_table();
    MKL_INT i = 0;
    for (; i + 4 <= n; i += 4) exp_run4(a + i, r + i, t);
    if (i < n) {
        double in[4] = {0.0, 0.0, 0.0, 0.0}, out[4];
        memcpy(in, a + i, size_t(n - i) * sizeof(double));
        exp_run4(in, out, t);
        memcpy(r + i, out, size_t(n - i) * sizeof(double));
    }
}

// The square root is correctly rounded in every form, so four at a time give
// the bits of std::sqrt (a negative argument the same default NaN), without
// its call for errno on each negative element that keeps the plain loop from
// vectorising.
__attribute__((target("avx"))) void sqrt_avx(const double* a, double* r, MKL_INT n) {
    MKL_INT i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(r + i, _mm256_sqrt_pd(_mm256_loadu_pd(a + i)));
    for (; i < n; ++i) r[i] = std::sqrt(a[i]);
}

bool has_avx2_fma() {
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

double erf_inverse(double x) {
    if (std::isnan(x)) return x;
    if (x == 1.0) return HUGE_VAL;
    if (x == -1.0) return -HUGE_VAL;
    if (!(std::fabs(x) < 1.0)) return std::nan("");
    return boost::math::erf_inv(x, ValuePolicy());
}

double erfc_inverse(double x) {
    if (std::isnan(x)) return x;
    if (x == 0.0) return HUGE_VAL;
    if (x == 2.0) return -HUGE_VAL;
    if (!(x > 0.0 && x < 2.0)) return std::nan("");
    return boost::math::erfc_inv(x, ValuePolicy());
}

} // namespace

void vdExp(MKL_INT n, const double* a, double* r) {
    if (has_avx2_fma())
        for_each_block(n, a, r, exp_avx2);
    else
        for_each_element(n, a, r, [](double x) { return std::exp(x); });
}

void vdLn(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::log(x); });
}

void vdLog10(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::log10(x); });
}

void vdSqrt(MKL_INT n, const double* a, double* r) {
    if (has_avx2_fma())
        for_each_block(n, a, r, sqrt_avx);
    else
        for_each_element(n, a, r, [](double x) { return std::sqrt(x); });
}

void vdPowx(MKL_INT n, const double* a, double b, double* r) {
    for_each_element(n, a, r, [b](double x) { return std::pow(x, b); });
}

void vdErf(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::erf(x); });
}

void vdErfc(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::erfc(x); });
}

void vdCdfNorm(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return 0.5 * std::erfc(-x * M_SQRT1_2); });
}

void vdErfInv(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, erf_inverse);
}

void vdErfcInv(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, erfc_inverse);
}

void vdCdfNormInv(MKL_INT n, const double* a, double* r) {
    // Phi^-1(p) = -sqrt(2) erfcinv(2p): accurate in the lower tail, where
    // 2p keeps all its digits.
    for_each_element(n, a, r, [](double p) { return -M_SQRT2 * erfc_inverse(2.0 * p); });
}

} // namespace mkl
