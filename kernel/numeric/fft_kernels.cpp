// The Stockham stages of radix 2, 3, 4, 5 and 7 over blocks of
// interleaved sequences. One template body serves the one-value form and
// the vector forms: a lane is one sequence of the block (one index q of the
// stage), the twiddles of a butterfly are the same for every lane, so a
// vector of lanes runs the scalar operations side by side, bit for bit. The
// AVX2 form is compiled for that instruction set alone (no fused
// multiply-adds) and chosen at run time; the SSE2 form runs everywhere else.
#include "numeric/fft_kernels.h"

#include <atomic>
#include <utility>

namespace fft_kernels {
namespace {

constexpr double kSin60 = 0.8660254037844386;
// cos(2 pi / 5) - cos(4 pi / 5), halved; sin(2 pi / 5); sin(4 pi / 5).
constexpr double kC51 = 0.5590169943749475;
constexpr double kC52 = 0.9510565162951535;
constexpr double kC53 = 0.5877852522924731;

// Every function that takes or returns a vector is inlined into the one
// road that calls it: no call passes one, whatever the instruction set.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double Lanes2 __attribute__((vector_size(16)));
typedef double Lanes4 __attribute__((vector_size(32)));

#define FFT_INLINE inline __attribute__((always_inline))

template <class V> FFT_INLINE V load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof(V));
    return v;
}

template <class V> FFT_INLINE void store(double* p, const V& v) {
    __builtin_memcpy(p, &v, sizeof(V));
}

// y = (re + i im) w, w = wr + i wi.
template <class V>
FFT_INLINE void twiddle(double* yr, double* yi, const V& re, const V& im, double wr, double wi) {
    store<V>(yr, re * wr - im * wi);
    store<V>(yi, re * wi + im * wr);
}

// The radix-p butterfly of sign + on inputs x(q + t ms) and outputs
// y(q + u s), output u multiplied by the u-th twiddle w[u], for the lanes of
// V side by side.
template <int P, class V>
FFT_INLINE void butterfly(const Module& md, const double* xr, const double* xi, double* yr,
                          double* yi, uint64_t ms, uint64_t s, const double* wr, const double* wi) {
    auto Xr = [&](int t) __attribute__((always_inline)) {
        return load<V>(xr + uint64_t(t) * ms);
    };
    auto Xi = [&](int t) __attribute__((always_inline)) {
        return load<V>(xi + uint64_t(t) * ms);
    };
    if constexpr (P == 2) {
        const V ar = Xr(0), ai = Xi(0), br = Xr(1), bi = Xi(1);
        store<V>(yr, ar + br);
        store<V>(yi, ai + bi);
        twiddle<V>(yr + s, yi + s, ar - br, ai - bi, wr[1], wi[1]);
    } else if constexpr (P == 4) {
        const V x0r = Xr(0), x0i = Xi(0), x1r = Xr(1), x1i = Xi(1);
        const V x2r = Xr(2), x2i = Xi(2), x3r = Xr(3), x3i = Xi(3);
        const V s02r = x0r + x2r, s02i = x0i + x2i;
        const V d02r = x0r - x2r, d02i = x0i - x2i;
        const V s13r = x1r + x3r, s13i = x1i + x3i;
        const V d13r = x1r - x3r, d13i = x1i - x3i;
        store<V>(yr, s02r + s13r);
        store<V>(yi, s02i + s13i);
        // y1 = d02 + i d13, y2 = s02 - s13, y3 = d02 - i d13.
        twiddle<V>(yr + s, yi + s, d02r - d13i, d02i + d13r, wr[1], wi[1]);
        twiddle<V>(yr + 2 * s, yi + 2 * s, s02r - s13r, s02i - s13i, wr[2], wi[2]);
        twiddle<V>(yr + 3 * s, yi + 3 * s, d02r + d13i, d02i - d13r, wr[3], wi[3]);
    } else if constexpr (P == 3) {
        const V x0r = Xr(0), x0i = Xi(0), x1r = Xr(1), x1i = Xi(1), x2r = Xr(2), x2i = Xi(2);
        const V sr = x1r + x2r, si = x1i + x2i;
        const V tr = x0r - 0.5 * sr, ti = x0i - 0.5 * si;
        const V ur = kSin60 * (x1r - x2r), ui = kSin60 * (x1i - x2i);
        store<V>(yr, x0r + sr);
        store<V>(yi, x0i + si);
        twiddle<V>(yr + s, yi + s, tr - ui, ti + ur, wr[1], wi[1]);
        twiddle<V>(yr + 2 * s, yi + 2 * s, tr + ui, ti - ur, wr[2], wi[2]);
    } else if constexpr (P == 5) {
        const V x0r = Xr(0), x0i = Xi(0);
        const V s1r = Xr(1) + Xr(4), s1i = Xi(1) + Xi(4);
        const V s2r = Xr(2) + Xr(3), s2i = Xi(2) + Xi(3);
        const V d1r = Xr(1) - Xr(4), d1i = Xi(1) - Xi(4);
        const V d2r = Xr(2) - Xr(3), d2i = Xi(2) - Xi(3);
        const V t0r = x0r - 0.25 * (s1r + s2r), t0i = x0i - 0.25 * (s1i + s2i);
        const V t1r = kC51 * (s1r - s2r), t1i = kC51 * (s1i - s2i);
        const V Ar = t0r + t1r, Ai = t0i + t1i, Br = t0r - t1r, Bi = t0i - t1i;
        const V p1r = kC52 * d1r + kC53 * d2r, p1i = kC52 * d1i + kC53 * d2i;
        const V p2r = kC53 * d1r - kC52 * d2r, p2i = kC53 * d1i - kC52 * d2i;
        store<V>(yr, x0r + s1r + s2r);
        store<V>(yi, x0i + s1i + s2i);
        // y1 = A + i P1, y4 = A - i P1, y2 = B + i P2, y3 = B - i P2.
        twiddle<V>(yr + s, yi + s, Ar - p1i, Ai + p1r, wr[1], wi[1]);
        twiddle<V>(yr + 2 * s, yi + 2 * s, Br - p2i, Bi + p2r, wr[2], wi[2]);
        twiddle<V>(yr + 3 * s, yi + 3 * s, Br + p2i, Bi - p2r, wr[3], wi[3]);
        twiddle<V>(yr + 4 * s, yi + 4 * s, Ar + p1i, Ai - p1r, wr[4], wi[4]);
    } else {
        // Seven points: y(k) = sum over l of x(l) exp(2 pi i k l / 7).
        const V x0r = Xr(0), x0i = Xi(0);
        V pr[4], pi[4], qr[4], qi[4];
        for (int l = 1; l <= 3; ++l) {
            const V ar = Xr(l), ai = Xi(l), br = Xr(7 - l), bi = Xi(7 - l);
            pr[l] = ar + br;
            pi[l] = ai + bi;
            qr[l] = ar - br;
            qi[l] = ai - bi;
        }
        store<V>(yr, x0r + pr[1] + pr[2] + pr[3]);
        store<V>(yi, x0i + pi[1] + pi[2] + pi[3]);
        for (int k = 1; k <= 3; ++k) {
            V Ar = x0r, Ai = x0i, Br = {}, Bi = {};
            for (int l = 1; l <= 3; ++l) {
                const int kl = (k * l) % 7;
                Ar += md.c7[kl] * pr[l];
                Ai += md.c7[kl] * pi[l];
                Br += md.s7[kl] * qr[l];
                Bi += md.s7[kl] * qi[l];
            }
            twiddle<V>(yr + k * s, yi + k * s, Ar - Bi, Ai + Br, wr[k], wi[k]);
            twiddle<V>(yr + (7 - k) * s, yi + (7 - k) * s, Ar + Bi, Ai - Br, wr[7 - k], wi[7 - k]);
        }
    }
}

// One radix-P stage of the Stockham transform of sign + over a block of
// interleaved sequences: sub-length n, stride s (in sequences) of the
// already transformed parts, batch sequences side by side. The inner loop
// runs over the longer of the two free indices; over q it takes the lanes
// of V at once.
template <int P, class V>
FFT_INLINE void stockham_stage(const Module& md, uint64_t n, uint64_t s, uint64_t batch,
                               const double* xr, const double* xi, double* yr, double* yi) {
    constexpr uint64_t W = sizeof(V) / sizeof(double);
    const uint64_t m = n / uint64_t(P), sb = s * batch, ms = m * sb;
    double wr[P], wi[P];
    auto twiddles = [&](uint64_t j) {
        for (int u = 0; u < P; ++u) {
            wr[u] = md.tc[uint64_t(u) * j * s];
            wi[u] = md.ts[uint64_t(u) * j * s];
        }
    };
    if (sb >= 8 || m == 1) {
        for (uint64_t j = 0; j < m; ++j) {
            twiddles(j);
            const double* x0r = xr + sb * j;
            const double* x0i = xi + sb * j;
            double* y0r = yr + sb * P * j;
            double* y0i = yi + sb * P * j;
            uint64_t q = 0;
            for (; q + W <= sb; q += W)
                butterfly<P, V>(md, x0r + q, x0i + q, y0r + q, y0i + q, ms, sb, wr, wi);
            for (; q < sb; ++q)
                butterfly<P, double>(md, x0r + q, x0i + q, y0r + q, y0i + q, ms, sb, wr, wi);
        }
        return;
    }
    for (uint64_t q = 0; q < sb; ++q)
        for (uint64_t j = 0; j < m; ++j) {
            twiddles(j);
            butterfly<P, double>(md, xr + sb * j + q, xi + sb * j + q, yr + sb * P * j + q,
                                 yi + sb * P * j + q, ms, sb, wr, wi);
        }
}

template <class V>
FFT_INLINE bool transform(const Module& md, uint64_t batch, double* ar, double* ai, double* br,
                          double* bi) {
    uint64_t n = md.q, s = 1;
    double *xr = ar, *xi = ai, *yr = br, *yi = bi;
    bool in_b = false;
    for (int t = 0; t < md.stages; ++t) {
        const int p = md.radix[t];
        switch (p) {
        case 2:
            stockham_stage<2, V>(md, n, s, batch, xr, xi, yr, yi);
            break;
        case 3:
            stockham_stage<3, V>(md, n, s, batch, xr, xi, yr, yi);
            break;
        case 4:
            stockham_stage<4, V>(md, n, s, batch, xr, xi, yr, yi);
            break;
        case 5:
            stockham_stage<5, V>(md, n, s, batch, xr, xi, yr, yi);
            break;
        default:
            stockham_stage<7, V>(md, n, s, batch, xr, xi, yr, yi);
            break;
        }
        n /= uint64_t(p);
        s *= uint64_t(p);
        std::swap(xr, yr);
        std::swap(xi, yi);
        in_b = !in_b;
    }
    return in_b;
}

__attribute__((target("avx2"))) bool transform_avx2(const Module& md, uint64_t batch, double* ar,
                                                    double* ai, double* br, double* bi) {
    return transform<Lanes4>(md, batch, ar, ai, br, bi);
}

bool transform_sse2(const Module& md, uint64_t batch, double* ar, double* ai, double* br,
                    double* bi) {
    return transform<Lanes2>(md, batch, ar, ai, br, bi);
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

std::atomic<int> avx2_on{-1}; // -1: not chosen yet

} // namespace

int avx2_butterflies(int set) {
    int before = avx2_on.load(std::memory_order_relaxed);
    if (before < 0) before = has_avx2() ? 1 : 0;
    if (set >= 0) avx2_on.store(set && has_avx2() ? 1 : 0, std::memory_order_relaxed);
    return before;
}

bool module_transform(const Module& md, uint64_t batch, double* ar, double* ai, double* br,
                      double* bi) {
    int on = avx2_on.load(std::memory_order_relaxed);
    if (on < 0) on = has_avx2() ? 1 : 0;
    return on ? transform_avx2(md, batch, ar, ai, br, bi)
              : transform_sse2(md, batch, ar, ai, br, bi);
}

} // namespace fft_kernels
