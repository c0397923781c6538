// The continuous generator functions by inversion of one uniform per
// variate: exponential, Weibull, Laplace, Cauchy and Gumbel (the
// minimum-type form a + beta ln(-ln(1 - u))). The accurate flag (bit 30)
// keeps the results of the one-sided laws at or above their displacement.
#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "draw_one.h"
#include "log1p_lanes.h"
#include "mkl_vsl_variates.h"
#include "parallel.h"

namespace mkl {

namespace {

int check(const VslStream* stream, int n, const void* r) {
    if (!stream || (n > 0 && !r)) return VSL_ERROR_NULL_PTR;
    if (n < 0) return VSL_RNG_ERROR_BAD_N;
    return VSL_STATUS_OK;
}

bool positive(double x) {
    return x > 0.0 && x < INFINITY;
}

// n inversions f(u) of uniforms on (0, 1), then the floor a when accurate:
// the uniforms in one serial run of the generator, the inversions element
// by element on the library's threads.
template <class F> int invert(VslStream* stream, int n, double* r, bool accurate, double a, F f) {
    vsl::touch_pages(r, n);
    if (int st = stream->gen->open_uniform(r, n)) return st;
    vsl::transform_in_parallel(r, n, [&](double u) {
        const double x = f(u);
        return accurate && x < a ? a : x;
    });
    return VSL_STATUS_OK;
}

// The leading elements of a run that a law does several at a time after
// its logarithms: none by default.
struct NoneAtATime {
    int operator()(double*, int) const { return 0; }
};

// The same for the laws whose inversion is g(log1p(-u)): the logarithms
// of a run in lanes first (the bits of log1p), then the first several(run,
// count) elements of the run by the law's own lanes, the rest by g.
template <class G, class Several = NoneAtATime>
int invert_log1p(VslStream* stream, int n, double* r, bool accurate, double a, G g,
                 Several several = {}) {
    vsl::touch_pages(r, n);
    if (int st = stream->gen->open_uniform(r, n)) return st;
    vsl::in_cached_runs(n, [&](int i, int end) {
        vsl::log1p_negated(r + i, r + i, end - i);
        for (int k = i + several(r + i, end - i); k < end; ++k) {
            const double x = g(r[k]);
            r[k] = accurate && x < a ? a : x;
        }
    });
    return VSL_STATUS_OK;
}

// a - beta l for the logarithms l of a run, floored at a when accurate, four
// at a time: the product and the difference each rounded as one at a time
// (no multiply-add), the floor a where x < a as the element loop has it.
// The count done.
__attribute__((target("avx"))) int exponential_of_logs4(double* r, int n, double a, double beta,
                                                        bool accurate) {
    const __m256d va = _mm256_set1_pd(a), vbeta = _mm256_set1_pd(beta);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        __m256d x = _mm256_sub_pd(va, _mm256_mul_pd(vbeta, _mm256_loadu_pd(r + k)));
        if (accurate) x = _mm256_blendv_pd(x, va, _mm256_cmp_pd(x, va, _CMP_LT_OQ));
        _mm256_storeu_pd(r + k, x);
    }
    return k;
}

bool known_method(int method) {
    return (method & ~VSL_RNG_METHOD_ACCURATE_FLAG) == 0;
}

} // namespace

int vdRngExponential(int method, VslStream* stream, int n, double* r, double a, double beta) {
    if (int st = check(stream, n, r)) return st;
    if (!known_method(method) || !std::isfinite(a) || !positive(beta)) return VSL_ERROR_BADARGS;
    const bool accurate = method & VSL_RNG_METHOD_ACCURATE_FLAG;
    static const bool four = __builtin_cpu_supports("avx");
    return invert_log1p(
        stream, n, r, accurate, a, [=](double l) { return a - beta * l; },
        [=](double* run, int count) {
            return four ? exponential_of_logs4(run, count, a, beta, accurate) : 0;
        });
}

int vdRngWeibull(int method, VslStream* stream, int n, double* r, double alpha, double a,
                 double beta) {
    if (int st = check(stream, n, r)) return st;
    if (!known_method(method) || !positive(alpha) || !std::isfinite(a) || !positive(beta))
        return VSL_ERROR_BADARGS;
    return invert_log1p(stream, n, r, method & VSL_RNG_METHOD_ACCURATE_FLAG, a,
                        [=](double l) { return a + beta * std::pow(-l, 1.0 / alpha); });
}

int vdRngLaplace(int method, VslStream* stream, int n, double* r, double a, double beta) {
    if (int st = check(stream, n, r)) return st;
    if (method != 0 || !std::isfinite(a) || !positive(beta)) return VSL_ERROR_BADARGS;
    return invert(stream, n, r, false, a, [=](double u) {
        return u < 0.5 ? a + beta * std::log(2.0 * u) : a - beta * std::log(2.0 * (1.0 - u));
    });
}

int vdRngCauchy(int method, VslStream* stream, int n, double* r, double a, double beta) {
    if (int st = check(stream, n, r)) return st;
    if (method != 0 || !std::isfinite(a) || !positive(beta)) return VSL_ERROR_BADARGS;
    return invert(stream, n, r, false, a,
                  [=](double u) { return a + beta * std::tan(M_PI * (u - 0.5)); });
}

int vdRngGumbel(int method, VslStream* stream, int n, double* r, double a, double beta) {
    if (int st = check(stream, n, r)) return st;
    if (method != 0 || !std::isfinite(a) || !positive(beta)) return VSL_ERROR_BADARGS;
    return invert_log1p(stream, n, r, false, a,
                        [=](double l) { return a + beta * std::log(-l); });
}

} // namespace mkl
