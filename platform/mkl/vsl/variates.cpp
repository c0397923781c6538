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
#include "mkl_vsl.h"

namespace mkl {

namespace {

// Inverse of the standard normal distribution function on (0, 1): Acklam's
// rational approximation, refined by one Halley step against erfc, which
// brings it to about full double precision. It stands in for the vector-math
// layer's inverse normal, which is built with the element-wise functions and
// should replace this once it exists.
double placeholder_inverse_normal(double p) {
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                               -2.759285104469687e+02, 1.383577518672690e+02,
                               -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                               -1.556989798598866e+02, 6.680131188771972e+01,
                               -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                               -2.400758277161838e+00, -2.549732539343734e+00,
                               4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    constexpr double low = 0.02425;
    double x;
    if (p < low) {
        const double q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else if (p <= 1 - low) {
        const double q = p - 0.5;
        const double r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    } else {
        const double q = std::sqrt(-2 * std::log1p(-p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    // Halley's step on the upper tail works with its complement, where p
    // itself has lost the digits.
    const double e = p > 0.5 ? (p - 1) + 0.5 * std::erfc(x / std::sqrt(2.0))
                             : 0.5 * std::erfc(-x / std::sqrt(2.0)) - p;
    const double sign = p > 0.5 ? -1.0 : 1.0;
    const double u = sign * e * std::sqrt(2 * M_PI) * std::exp(x * x / 2);
    return x - u / (1 + x * u / 2);
}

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
        transform_in_parallel(
            r, n, [a, sigma](double u) { return a + sigma * placeholder_inverse_normal(u); });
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
