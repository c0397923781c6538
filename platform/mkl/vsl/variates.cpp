// The generator functions of the streams: raw 32-bit words, uniform numbers
// on [a, b) and normal numbers by inversion or by the Box-Muller transform.
#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "generator.h"
#include "mkl.h"
#include "mkl_vml.h"
#include "mkl_vsl.h"

namespace mkl {

namespace {

// run(lo, hi) over the pieces of 0 .. n, on the library's threads when n
// is long.
template <class Run> void in_parallel(int n, Run run) {
    constexpr int kPiece = 1 << 16;
    const int threads = std::min(mkl_get_max_threads(), (n + kPiece - 1) / kPiece);
    if (threads <= 1) {
        run(0, n);
        return;
    }
    std::vector<std::thread> pool;
    try {
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(run, int(int64_t(n) * t / threads),
                              int(int64_t(n) * (t + 1) / threads));
    } catch (const std::system_error&) {
        // Fewer threads than asked: the pieces without one run here.
    }
    const int started = int(pool.size());
    run(0, int(int64_t(n) / threads));
    for (int t = started + 1; t < threads; ++t)
        run(int(int64_t(n) * t / threads), int(int64_t(n) * (t + 1) / threads));
    for (auto& th : pool) th.join();
}

// f applied to every element. Each element depends on itself only, so the
// numbers are those of the serial loop.
template <class F> void transform_in_parallel(double* r, int n, F f) {
    in_parallel(n, [&](int lo, int hi) {
        for (int i = lo; i < hi; ++i) r[i] = f(r[i]);
    });
}

// A fresh output buffer takes its pages from the system at the first write
// of each; touching them from several threads first spares the serial
// generator most of that wait.
void touch_pages(double* r, int n) {
    constexpr int kPerPage = 4096 / sizeof(double);
    if (n < (1 << 20)) return;
    in_parallel(n, [&](int lo, int hi) {
        for (int i = lo; i < hi; i += kPerPage) r[i] = 0.0;
    });
}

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
        const bool both = method == VSL_RNG_METHOD_GAUSSIAN_BOXMULLER2;
        double u[2];
        for (int i = 0; i < n;) {
            if (int st = stream->gen->open_uniform(u, 2)) return st;
            const double rad = std::sqrt(-2 * std::log(u[0]));
            r[i++] = a + sigma * rad * std::sin(2 * M_PI * u[1]);
            if (both && i < n) r[i++] = a + sigma * rad * std::cos(2 * M_PI * u[1]);
        }
        return VSL_STATUS_OK;
    }
    default:
        return VSL_ERROR_BADARGS;
    }
}

} // namespace mkl
