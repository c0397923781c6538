// The Poisson inversion of many counts at once. One count's search ends at
// a step that the uniform decides, so element by element the loop's end is
// a branch the processor mostly guesses wrong; here eight searches run side
// by side, each lane stepping only while its own search goes on, until all
// have ended. The steps are the element loop's operations (a subtraction,
// a division of the mean by the step's count, a multiplication), done to
// the same operands in the same order, so the counts are its counts. All
// lanes still searching at step k have count k, so the step's divisor is
// one number for all of them, and the division does not wait on the
// comparison before it. The file is built without contraction of
// multiplies and adds.
#include "poisson_lanes.h"

#include <immintrin.h>

namespace mkl::vsl {

namespace {

// One group of four searches.
struct Group {
    __m256d u, px, lambda, x;
};

__attribute__((target("avx"), always_inline)) inline Group load(const double* u,
                                                                 const double* lambda,
                                                                 const double* p0) {
    return {_mm256_loadu_pd(u), _mm256_loadu_pd(p0), _mm256_loadu_pd(lambda), _mm256_setzero_pd()};
}

// One step of the searches still going on; false when none is.
__attribute__((target("avx"), always_inline)) inline bool step(Group& g, __m256d count,
                                                                __m256d one) {
    const __m256d going = _mm256_cmp_pd(g.u, g.px, _CMP_GT_OQ);
    if (_mm256_movemask_pd(going) == 0) return false;
    g.u = _mm256_blendv_pd(g.u, _mm256_sub_pd(g.u, g.px), going);
    g.x = _mm256_add_pd(g.x, _mm256_and_pd(going, one));
    g.px = _mm256_blendv_pd(g.px, _mm256_mul_pd(g.px, _mm256_div_pd(g.lambda, count)), going);
    return true;
}

__attribute__((target("avx"), always_inline)) inline void store(int* x, const Group& g) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(x), _mm256_cvttpd_epi32(g.x));
}

__attribute__((target("avx"))) void lanes(const double* u, const double* lambda,
                                          const double* p0, int* x, int n) {
    const __m256d one = _mm256_set1_pd(1.0);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Group a = load(u + i, lambda + i, p0 + i);
        Group b = load(u + i + 4, lambda + i + 4, p0 + i + 4);
        bool more_a = true, more_b = true;
        for (int k = 1; k <= kPoissonInversionCap && (more_a || more_b); ++k) {
            const __m256d count = _mm256_set1_pd(double(k));
            if (more_a) more_a = step(a, count, one);
            if (more_b) more_b = step(b, count, one);
        }
        store(x + i, a);
        store(x + i + 4, b);
    }
    for (; i < n; ++i) x[i] = poisson_inversion_count(u[i], lambda[i], p0[i]);
}

} // namespace

void poisson_inversions(const double* u, const double* lambda, const double* p0, int* x, int n) {
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        lanes(u, lambda, p0, x, n);
        return;
    }
    for (int i = 0; i < n; ++i) x[i] = poisson_inversion_count(u[i], lambda[i], p0[i]);
}

} // namespace mkl::vsl
