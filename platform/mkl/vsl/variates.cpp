// The generator functions of the streams: raw 32-bit words, uniform numbers
// on [a, b) and normal numbers by inversion or by the Box-Muller transform.
#include <algorithm>
#include <cmath>
#include <new>

#include <emmintrin.h>
#include <vector>

#include "generator.h"
#include "mkl.h"
#include "mkl_vml.h"
#include "mkl_vsl.h"
#include "parallel.h"
#include "sincos_lanes.h"

namespace mkl {

namespace {

using vsl::in_parallel;
using vsl::touch_pages;
using vsl::transform_in_parallel;

int check(const VslStream* stream, int n, const void* r) {
    if (!stream || (n > 0 && !r)) return VSL_ERROR_NULL_PTR;
    if (n < 0) return VSL_RNG_ERROR_BAD_N;
    return VSL_STATUS_OK;
}

} // namespace

int viRngUniformBits32(int method, VslStream* stream, int n, uint32_t* r) {
    if (int st = check(stream, n, r)) return st;
    if (method != 0) return VSL_ERROR_BADARGS;
    return stream->gen->words(r, n);
}

int vdRngUniform(int method, VslStream* stream, int n, double* r, double a, double b) {
    if (int st = check(stream, n, r)) return st;
    if (method != VSL_RNG_METHOD_UNIFORM_STD && method != VSL_RNG_METHOD_UNIFORM_STD_ACCURATE)
        return VSL_ERROR_BADARGS;
    if (!(a < b)) return VSL_ERROR_BADARGS;
    touch_pages(r, n);
    if (int st = stream->gen->uniform(r, n)) return st;
    if (a == 0.0 && b == 1.0) return VSL_STATUS_OK;
    const double w = b - a;
    const bool accurate = method == VSL_RNG_METHOD_UNIFORM_STD_ACCURATE;
    // The largest double below b: rounding of a + w u may reach b itself.
    const double below_b = std::nextafter(b, a);
    for (int i = 0; i < n; ++i) {
        double x = a + w * r[i];
        if (accurate && x >= b) x = below_b;
        r[i] = x;
    }
    return VSL_STATUS_OK;
}

int vdRngGaussian(int method, VslStream* stream, int n, double* r, double a, double sigma) {
    if (int st = check(stream, n, r)) return st;
    if (!(sigma > 0)) return VSL_ERROR_BADARGS;
    switch (method) {
    case VSL_RNG_METHOD_GAUSSIAN_ICDF: {
        touch_pages(r, n);
        if (int st = stream->gen->open_uniform(r, n)) return st;
        // The vector-math layer's inverse normal, split over its own threads.
        vdCdfNormInv(n, r, r);
        transform_in_parallel(r, n, [a, sigma](double z) { return a + sigma * z; });
        return VSL_STATUS_OK;
    }
    case VSL_RNG_METHOD_GAUSSIAN_BOXMULLER:
    case VSL_RNG_METHOD_GAUSSIAN_BOXMULLER2: {
        // Each pair of uniforms gives one normal number (BOXMULLER) or two.
        // The uniforms are drawn first, in the order the pairs take them:
        // BOXMULLER2 fills r itself (an odd count's last pair takes one
        // more), BOXMULLER a buffer of two per number; the pairs are then
        // turned into normal numbers element by element.
        const bool both = method == VSL_RNG_METHOD_GAUSSIAN_BOXMULLER2;
        const int pairs = both ? (n + 1) / 2 : n;
        const auto normal_pair = [a, sigma](double u0, double u1, double* z0, double* z1) {
            const double rad = std::sqrt(-2 * std::log(u0));
            *z0 = a + sigma * rad * std::sin(2 * M_PI * u1);
            if (z1) *z1 = a + sigma * rad * std::cos(2 * M_PI * u1);
        };
        if (both) {
            touch_pages(r, n);
            if (int st = stream->gen->open_uniform(r, n)) return st;
            double extra = 0.0;
            if (n % 2)
                if (int st = stream->gen->open_uniform(&extra, 1)) return st;
            // In runs that stay in the cache: the logarithms, then the radii
            // two at a time (correctly rounded as one at a time), then the
            // sines and cosines of the run in lanes (the bits of sincos),
            // so that no pair waits on its own root.
            in_parallel(pairs, [&](int lo, int hi) {
                constexpr int kRun = 128;
                double rad[kRun + 1], angle[kRun], sine[kRun], cosine[kRun];
                for (int k0 = lo; k0 < hi; k0 += kRun) {
                    const int m = std::min(hi, k0 + kRun) - k0;
                    for (int j = 0; j < m; ++j) rad[j] = std::log(r[2 * (k0 + j)]);
                    rad[m] = -1.0;
                    for (int j = 0; j < m; j += 2)
                        _mm_storeu_pd(rad + j, _mm_sqrt_pd(_mm_mul_pd(_mm_set1_pd(-2.0),
                                                                      _mm_loadu_pd(rad + j))));
                    for (int j = 0; j < m; ++j) {
                        const int i = 2 * (k0 + j);
                        angle[j] = 2 * M_PI * (i + 1 < n ? r[i + 1] : extra);
                    }
                    vsl::sincos_of(angle, sine, cosine, m);
                    for (int j = 0; j < m; ++j) {
                        const int i = 2 * (k0 + j);
                        if (i + 1 < n) {
                            r[i] = a + sigma * rad[j] * sine[j];
                            r[i + 1] = a + sigma * rad[j] * cosine[j];
                        } else {
                            // The last pair of an odd count has always taken
                            // the sine alone, whose bits may differ from
                            // sincos's.
                            r[i] = a + sigma * rad[j] * std::sin(angle[j]);
                        }
                    }
                }
            });
            return VSL_STATUS_OK;
        }
        std::vector<double> u;
        try {
            u.resize(2 * size_t(pairs));
        } catch (const std::bad_alloc&) {
            return VSL_ERROR_MEM_FAILURE;
        }
        if (int st = stream->gen->open_uniform(u.data(), int64_t(u.size()))) return st;
        in_parallel(pairs, [&](int lo, int hi) {
            for (int k = lo; k < hi; ++k) normal_pair(u[2 * k], u[2 * k + 1], &r[k], nullptr);
        });
        return VSL_STATUS_OK;
    }
    default:
        return VSL_ERROR_BADARGS;
    }
}

} // namespace mkl
