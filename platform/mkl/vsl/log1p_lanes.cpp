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

// The high 32 bits of each lane.
__attribute__((target("avx2,fma"), always_inline)) inline __m128i high_words(__m256d x) {
    const __m256i odd = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(x), odd));
}

// Four lanes of log1p(-u) into *out; the lanes that the library must
// compute are set in the returned mask (bit l for lane l).
__attribute__((target("avx2,fma"), always_inline)) inline int log1p4(__m256d minus_x, __m256d* out) {
    const __m256d x = _mm256_xor_pd(minus_x, _mm256_set1_pd(-0.0));
    const __m128i hx = high_words(x);
    const __m128i ax = _mm_and_si128(hx, _mm_set1_epi32(0x7fffffff));
    // In (-1, -2^-29]: negative, 0x3e200000 <= |hx| < 0x3ff00000.
    const __m128i negative = _mm_cmplt_epi32(hx, _mm_setzero_si128());
    const __m128i in_range =
        _mm_and_si128(_mm_cmpgt_epi32(ax, _mm_set1_epi32(0x3e1fffff)),
                      _mm_cmplt_epi32(ax, _mm_set1_epi32(0x3ff00000)));
    const __m128i domain = _mm_and_si128(negative, in_range);
    // From x <= -0.2929 (high word 0xbfd2bec4 and up) the argument is
    // reduced through u = 1 + x; above it f = x and k = 0.
    const __m128i reduced = _mm_cmpgt_epi32(hx, _mm_set1_epi32(int32_t(0xbfd2bec3)));

    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d u = _mm256_add_pd(x, one);
    const __m128i hu = high_words(u);
    __m128i k = _mm_sub_epi32(_mm_srai_epi32(hu, 20), _mm_set1_epi32(1023));
    // k <= 0 here (u < 1): the correction term x - (u - 1), over u.
    const __m256d c = _mm256_div_pd(_mm256_sub_pd(x, _mm256_sub_pd(u, one)), u);
    const __m128i hm = _mm_and_si128(hu, _mm_set1_epi32(0x000fffff));
    // Mantissas from sqrt(2) up are halved: u / 2 in [sqrt(2)/2, 1), k + 1.
    const __m128i upper = _mm_cmpgt_epi32(hm, _mm_set1_epi32(0x6a09d));
    const __m128i top = _mm_or_si128(hm, _mm_blendv_epi8(_mm_set1_epi32(0x3ff00000),
                                                         _mm_set1_epi32(0x3fe00000), upper));
    // k = 0 where the argument is not reduced, and where halving brings the
    // reduced one back to k = 0 (just below x = -0.2929): both end as f - ...
    k = _mm_and_si128(_mm_sub_epi32(k, upper), reduced);
    const __m128i hu_after =
        _mm_blendv_epi8(hm, _mm_srai_epi32(_mm_sub_epi32(_mm_set1_epi32(0x00100000), hm), 2), upper);
    const __m256i low = _mm256_and_si256(_mm256_castpd_si256(u), _mm256_set1_epi64x(0xffffffffll));
    const __m256d normal =
        _mm256_castsi256_pd(_mm256_or_si256(low, _mm256_slli_epi64(_mm256_cvtepu32_epi64(top), 32)));
    const __m256d f_reduced = _mm256_sub_pd(normal, one);

    const __m256d reduced_lanes = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(reduced));
    const __m256d f = _mm256_blendv_pd(x, f_reduced, reduced_lanes);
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
    const __m256d kd = _mm256_cvtepi32_pd(k);
    const __m256d corr = _mm256_add_pd(_mm256_fmadd_pd(kd, _mm256_set1_pd(kLn2Lo), c), m);
    const __m256d scaled = _mm256_fmsub_pd(
        kd, _mm256_set1_pd(kLn2Hi), _mm256_sub_pd(_mm256_sub_pd(hfsq, corr), f));
    const __m256d scaled_lanes = _mm256_castsi256_pd(
        _mm256_cvtepi32_epi64(_mm_andnot_si128(_mm_cmpeq_epi32(k, _mm_setzero_si128()),
                                               _mm_set1_epi32(-1))));
    *out = _mm256_blendv_pd(plain, scaled, scaled_lanes);

    // The library's lanes: outside the domain, or reduced with |f| < 2^-20.
    const __m128i short_path = _mm_and_si128(reduced, _mm_cmpeq_epi32(hu_after, _mm_setzero_si128()));
    const __m128i library = _mm_or_si128(_mm_andnot_si128(domain, _mm_set1_epi32(-1)), short_path);
    return _mm_movemask_ps(_mm_castsi128_ps(library));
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
