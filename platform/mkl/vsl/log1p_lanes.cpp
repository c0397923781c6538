// log1p(-u) four lanes at a time with the bits of the C library's log1p.
//
// The inversions of the exponential, Weibull, Gumbel and Rayleigh laws take
// log1p(-u) of every uniform, and their numbers for a seed are pinned to the
// bits of glibc's log1p. On processors with AVX2 and FMA glibc runs its
// log1p built with FMA: the classic reduction 1 + x = 2^k (1 + f),
// s = f / (2 + f), and the polynomial in s^2 split in four, with the
// multiply-adds fused exactly where its build fuses them. The lanes here do
// the same operations in the same order, for arguments in (-1, -2^-29]
// (every uniform of a 32-bit word and all but the smallest of other
// generators); any other lane, and the lanes whose reduced argument falls
// in the reduction's own short path (|f| < 2^-20), take the library's log1p.
// The file is built without contraction of multiplies and adds, so that
// only the fused operations written here are fused.
//
// Before the lanes are first used they are checked against the library's
// log1p over a table of arguments that crosses every branch of the
// reduction; a library that differs on any of them (another build, another
// version) keeps the element by element loop.
#include "log1p_lanes.h"

#include "lanes_check.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <immintrin.h>

namespace mkl::vsl {

namespace {

constexpr double kLp1 = 6.666666666666735130e-01;
constexpr double kLp2 = 3.999999999940941908e-01;
constexpr double kLp3 = 2.857142874366239149e-01;
constexpr double kLp4 = 2.222219843214978396e-01;
constexpr double kLp5 = 1.818357216161805012e-01;
constexpr double kLp6 = 1.531383769920937332e-01;
constexpr double kLp7 = 1.479819860511658591e-01;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;

// The smallest argument u of log1p(-u) whose 1 - u the library reduces:
// the double of high word 0x3fd2bec4 and low word 0 (x = -u from -0.2929).
constexpr double kReducedFrom = 0x1.2bec4p-2;

__attribute__((target("avx2,fma"), always_inline)) inline __m256i splat(int64_t v) {
    return _mm256_set1_epi64x(v);
}

// Four lanes of log1p(-u) into *out; the lanes that the library must
// compute are set in the returned mask (bit l for lane l). The library's
// tests on the high word of x and of 1 + x are made on whole 64-bit lanes:
// the range tests as comparisons of doubles (a high word bound with a zero
// low word is a double bound), the rest on the high word shifted down in
// place.
__attribute__((target("avx2,fma"), always_inline)) inline int log1p4(__m256d v, __m256d* out) {
    const __m256d x = _mm256_xor_pd(v, _mm256_set1_pd(-0.0));
    // In (-1, -2^-29]: 2^-29 <= u < 1, false for a NaN.
    const __m256d domain = _mm256_and_pd(_mm256_cmp_pd(v, _mm256_set1_pd(0x1p-29), _CMP_GE_OQ),
                                         _mm256_cmp_pd(v, _mm256_set1_pd(1.0), _CMP_LT_OQ));
    // From x <= -0.2929 (high word 0xbfd2bec4 and up) the argument is
    // reduced through 1 + x; above it f = x and k = 0.
    const __m256d reduced = _mm256_cmp_pd(v, _mm256_set1_pd(kReducedFrom), _CMP_GE_OQ);

    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d u = _mm256_add_pd(x, one);
    const __m256i ub = _mm256_castpd_si256(u);
    // The mantissa bits of the high word of 1 + x.
    const __m256i hm = _mm256_and_si256(_mm256_srli_epi64(ub, 32), splat(0xfffff));
    // Mantissas from sqrt(2) up are halved: (1 + x) / 2 in [sqrt(2)/2, 1), k + 1.
    const __m256i upper = _mm256_cmpgt_epi64(hm, splat(0x6a09d));
    // The exponent field of 1, or of 1/2 where halved.
    const __m256i exponent = _mm256_castpd_si256(
        _mm256_blendv_pd(one, _mm256_set1_pd(0.5), _mm256_castsi256_pd(upper)));
    const __m256d normal = _mm256_castsi256_pd(
        _mm256_or_si256(_mm256_and_si256(ub, splat(0x000fffffffffffff)), exponent));
    const __m256d f = _mm256_blendv_pd(x, _mm256_sub_pd(normal, one), reduced);
    // k = the exponent of 1 + x less 1023, plus 1 where halved, as a double
    // (the integer added to the bits of 1.5 2^52, less 1.5 2^52: exact), and
    // 0 where the argument is not reduced, and where halving brings the
    // reduced one back to k = 0 (just below x = -0.2929): both end as f - ...
    // (The bits of 1.5 2^52 - 1023, given as that double so that they are
    // read as a constant of doubles.)
    const __m256i kbits = _mm256_sub_epi64(
        _mm256_add_epi64(_mm256_srli_epi64(ub, 52),
                         _mm256_castpd_si256(_mm256_set1_pd(0x1.8p52 - 1023.0))),
        upper);
    const __m256d kd = _mm256_and_pd(
        _mm256_sub_pd(_mm256_castsi256_pd(kbits), _mm256_set1_pd(0x1.8p52)), reduced);
    // k <= 0 here (1 + x < 1): the correction term x - ((1 + x) - 1), over
    // 1 + x. Where 1 + x is exact (every uniform of a 32-bit word) the term
    // is zero, and zero over 1 + x > 0 is that zero: the division is left
    // out when every reduced lane has it (the lanes outside the domain take
    // the library's value).
    const __m256d t = _mm256_sub_pd(x, _mm256_sub_pd(u, one));
    const __m256d c = _mm256_movemask_pd(_mm256_and_pd(
                          _mm256_cmp_pd(t, _mm256_setzero_pd(), _CMP_NEQ_UQ), reduced))
                          ? _mm256_div_pd(t, u)
                          : t;

    const __m256d hfsq = _mm256_mul_pd(_mm256_mul_pd(f, _mm256_set1_pd(0.5)), f);
    const __m256d s = _mm256_div_pd(f, _mm256_add_pd(f, _mm256_set1_pd(2.0)));
    const __m256d z = _mm256_mul_pd(s, s);
    const __m256d r2 = _mm256_fmadd_pd(z, _mm256_set1_pd(kLp3), _mm256_set1_pd(kLp2));
    const __m256d r3 = _mm256_fmadd_pd(z, _mm256_set1_pd(kLp5), _mm256_set1_pd(kLp4));
    const __m256d r4 = _mm256_fmadd_pd(z, _mm256_set1_pd(kLp7), _mm256_set1_pd(kLp6));
    const __m256d z2 = _mm256_mul_pd(z, z);
    const __m256d z4 = _mm256_mul_pd(z2, z2);
    const __m256d z6 = _mm256_mul_pd(z2, z4);
    __m256d r = _mm256_fmadd_pd(z, _mm256_set1_pd(kLp1), _mm256_mul_pd(z2, r2));
    r = _mm256_fmadd_pd(z4, r3, r);
    r = _mm256_fmadd_pd(z6, r4, r);
    const __m256d m = _mm256_mul_pd(_mm256_add_pd(r, hfsq), s);
    // k = 0: f - (hfsq - s (hfsq + R)).
    const __m256d plain = _mm256_sub_pd(f, _mm256_sub_pd(hfsq, m));
    // k != 0: k ln2_hi - ((hfsq - (s (hfsq + R) + (k ln2_lo + c))) - f).
    const __m256d corr = _mm256_add_pd(_mm256_fmadd_pd(kd, _mm256_set1_pd(kLn2Lo), c), m);
    const __m256d scaled = _mm256_fmsub_pd(
        kd, _mm256_set1_pd(kLn2Hi), _mm256_sub_pd(_mm256_sub_pd(hfsq, corr), f));
    *out = _mm256_blendv_pd(plain, scaled, _mm256_cmp_pd(kd, _mm256_setzero_pd(), _CMP_NEQ_OQ));

    // The library's lanes: outside the domain, or reduced with |f| < 2^-20,
    // where the library's high word of f (the mantissa bits of the high
    // word, or 2^20 less them over 4 where halved) is zero: the mantissa
    // bits are 0 or 0xffffd and up.
    const __m256i short_path = _mm256_cmpgt_epi64(
        splat(4), _mm256_and_si256(_mm256_add_epi64(hm, splat(3)), splat(0xfffff)));
    const __m256d library = _mm256_or_pd(
        _mm256_andnot_pd(domain, _mm256_castsi256_pd(splat(-1))),
        _mm256_and_pd(reduced, _mm256_castsi256_pd(short_path)));
    return _mm256_movemask_pd(library);
}

__attribute__((target("avx2,fma"))) void lanes(const double* u, double* r, int n) {
    run_lanes<log1p4>(u, r, n, [](double a) { return std::log1p(-a); });
}

// Arguments across every branch: the uniforms of words spread over the
// range, around each boundary of the reduction (-0.2929, the powers of two
// of 1 + x, the halving at sqrt(2)), near 0 and near -1.
bool lanes_agree() {
    constexpr int kCount = 8192;
    std::vector<double> u(kCount), got(kCount);
    int n = 0;
    for (uint64_t w = 977; w < (uint64_t(1) << 32) && n < 4096; w += 1048573)
        u[n++] = (double(w) + 0.5) * 0x1p-32;
    const double edges[] = {0.29289321881345254, 0.5, 0.75, 0.875, 1.0 - 0x1p-10,
                            1.0 - 0.70710678118654757, 1.0 - 0.35355339059327379,
                            0x1p-29, 0x1p-20, 0x1p-33};
    for (double e : edges) {
        double lo = e, hi = e;
        for (int j = 0; j < 200 && n + 2 <= kCount; ++j) {
            lo = std::nextafter(lo, 0.0);
            hi = std::nextafter(hi, 1.0);
            u[n++] = lo;
            u[n++] = hi;
        }
    }
    for (int j = 1; j <= 32 && n < kCount; ++j) u[n++] = 1.0 - std::ldexp(1.0, -j) * 0.999999;
    lanes(u.data(), got.data(), n);
    for (int i = 0; i < n; ++i) {
        const double want = std::log1p(-u[i]);
        if (std::memcmp(&want, &got[i], sizeof want) != 0) return false;
    }
    return true;
}

} // namespace

bool log1p_negated_in_lanes() {
    static const bool yes =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && lanes_agree();
    return yes;
}

void log1p_negated(const double* u, double* r, int n) {
    if (log1p_negated_in_lanes()) {
        lanes(u, r, n);
        return;
    }
    for (int i = 0; i < n; ++i) r[i] = std::log1p(-u[i]);
}

} // namespace mkl::vsl
