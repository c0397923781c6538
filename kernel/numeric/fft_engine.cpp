// The prime factor FFT: n = P2 P3 P5 P7 with coprime factors (powers of 2,
// 3 and 5, and one 7). Each factor is one module applied to the whole row
// through the Good-Thomas index map, the same map for input and output,
// with the short transform rotated by m mod P so that the modules in
// sequence leave X(k) at position k: no reordering pass anywhere. A module
// of length P gathers its P elements, transforms them with a self-sorting
// (Stockham) mixed-radix transform whose twiddles all come straight from
// sin and cos, and scatters the rotated result back. The real mode computes
// a real transform of 2n samples through the complex transform of n points
// and one untangling pass.
#include "numeric/fft_engine.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.141592653589793238462643383280;
constexpr double kSin60 = 0.8660254037844386;
// cos(2 pi / 5) - cos(4 pi / 5), halved; sin(2 pi / 5); sin(4 pi / 5).
constexpr double kC51 = 0.5590169943749475;
constexpr double kC52 = 0.9510565162951535;
constexpr double kC53 = 0.5877852522924731;

constexpr int kMaxStages = 64;

// The work of one module: the table exp(+2 pi i k / q) for k < q and two
// ping-pong buffers of q complex elements, in one allocation.
struct Module {
    uint64_t q = 0;
    int stages = 0;
    int radix[kMaxStages] = {};
    double* block = nullptr;
    double *tc = nullptr, *ts = nullptr;
    double *ar = nullptr, *ai = nullptr, *br = nullptr, *bi = nullptr;
    double c7[7] = {}, s7[7] = {};
};

// cos and sin of 2 pi k / q for every k < q, from direct evaluations of the
// first octant (or the whole circle for lengths without the symmetry).
void fill_table(uint64_t q, double* c, double* s) {
    if (q % 8 == 0) {
        const uint64_t q8 = q / 8, q4 = q / 4, q2 = q / 2;
        for (uint64_t k = 0; k <= q8; ++k) {
            const double a = kTwoPi * double(k) / double(q);
            c[k] = std::cos(a);
            s[k] = std::sin(a);
        }
        for (uint64_t k = q8 + 1; k <= q4; ++k) {
            c[k] = s[q4 - k];
            s[k] = c[q4 - k];
        }
        for (uint64_t k = q4 + 1; k <= q2; ++k) {
            c[k] = -c[q2 - k];
            s[k] = s[q2 - k];
        }
        for (uint64_t k = q2 + 1; k < q; ++k) {
            c[k] = c[q - k];
            s[k] = -s[q - k];
        }
        return;
    }
    for (uint64_t k = 0; k < q; ++k) {
        const double a = kTwoPi * double(k) / double(q);
        c[k] = std::cos(a);
        s[k] = std::sin(a);
    }
}

// 0, or 2 when the module's memory cannot be had.
int module_open(Module& md, uint64_t q, int p) {
    md.q = q;
    md.stages = 0;
    uint64_t left = q;
    if (p == 2) {
        while (left % 4 == 0) {
            md.radix[md.stages++] = 4;
            left /= 4;
        }
        if (left == 2) md.radix[md.stages++] = 2;
    } else {
        while (left > 1) {
            md.radix[md.stages++] = p;
            left /= uint64_t(p);
        }
    }
    md.block = static_cast<double*>(std::malloc(size_t(6 * q) * sizeof(double)));
    if (!md.block) return 2;
    md.tc = md.block;
    md.ts = md.tc + q;
    md.ar = md.ts + q;
    md.ai = md.ar + q;
    md.br = md.ai + q;
    md.bi = md.br + q;
    fill_table(q, md.tc, md.ts);
    if (p == 7)
        for (int k = 0; k < 7; ++k) {
            md.c7[k] = md.tc[k];
            md.s7[k] = md.ts[k];
        }
    return 0;
}

void module_close(Module& md) {
    std::free(md.block);
    md.block = nullptr;
}

// One radix-p stage of the Stockham transform of sign +: from (xr, xi) of
// sub-length n at stride s into (yr, yi).
void stockham_stage(const Module& md, int p, uint64_t n, uint64_t s, const double* xr,
                    const double* xi, double* yr, double* yi) {
    const uint64_t m = n / uint64_t(p);
    const double* tc = md.tc;
    const double* ts = md.ts;
    for (uint64_t j = 0; j < m; ++j) {
        const uint64_t tw = j * s;
        const double* x0r = xr + s * j;
        const double* x0i = xi + s * j;
        double* y0r = yr + s * p * j;
        double* y0i = yi + s * p * j;
        const uint64_t ms = m * s;
        switch (p) {
        case 2: {
            const double w1r = tc[tw], w1i = ts[tw];
            for (uint64_t q = 0; q < s; ++q) {
                const double ar = x0r[q], ai = x0i[q], br = x0r[q + ms], bi = x0i[q + ms];
                y0r[q] = ar + br;
                y0i[q] = ai + bi;
                const double dr = ar - br, di = ai - bi;
                y0r[q + s] = dr * w1r - di * w1i;
                y0i[q + s] = dr * w1i + di * w1r;
            }
            break;
        }
        case 4: {
            const double w1r = tc[tw], w1i = ts[tw], w2r = tc[2 * tw], w2i = ts[2 * tw];
            const double w3r = tc[3 * tw], w3i = ts[3 * tw];
            for (uint64_t q = 0; q < s; ++q) {
                const double x0r_ = x0r[q], x0i_ = x0i[q];
                const double x1r = x0r[q + ms], x1i = x0i[q + ms];
                const double x2r = x0r[q + 2 * ms], x2i = x0i[q + 2 * ms];
                const double x3r = x0r[q + 3 * ms], x3i = x0i[q + 3 * ms];
                const double s02r = x0r_ + x2r, s02i = x0i_ + x2i;
                const double d02r = x0r_ - x2r, d02i = x0i_ - x2i;
                const double s13r = x1r + x3r, s13i = x1i + x3i;
                const double d13r = x1r - x3r, d13i = x1i - x3i;
                y0r[q] = s02r + s13r;
                y0i[q] = s02i + s13i;
                // y1 = d02 + i d13, y2 = s02 - s13, y3 = d02 - i d13.
                const double y1r = d02r - d13i, y1i = d02i + d13r;
                const double y2r = s02r - s13r, y2i = s02i - s13i;
                const double y3r = d02r + d13i, y3i = d02i - d13r;
                y0r[q + s] = y1r * w1r - y1i * w1i;
                y0i[q + s] = y1r * w1i + y1i * w1r;
                y0r[q + 2 * s] = y2r * w2r - y2i * w2i;
                y0i[q + 2 * s] = y2r * w2i + y2i * w2r;
                y0r[q + 3 * s] = y3r * w3r - y3i * w3i;
                y0i[q + 3 * s] = y3r * w3i + y3i * w3r;
            }
            break;
        }
        case 3: {
            const double w1r = tc[tw], w1i = ts[tw], w2r = tc[2 * tw], w2i = ts[2 * tw];
            for (uint64_t q = 0; q < s; ++q) {
                const double x0r_ = x0r[q], x0i_ = x0i[q];
                const double x1r = x0r[q + ms], x1i = x0i[q + ms];
                const double x2r = x0r[q + 2 * ms], x2i = x0i[q + 2 * ms];
                const double sr = x1r + x2r, si = x1i + x2i;
                const double tr = x0r_ - 0.5 * sr, ti = x0i_ - 0.5 * si;
                const double ur = kSin60 * (x1r - x2r), ui = kSin60 * (x1i - x2i);
                y0r[q] = x0r_ + sr;
                y0i[q] = x0i_ + si;
                const double y1r = tr - ui, y1i = ti + ur;
                const double y2r = tr + ui, y2i = ti - ur;
                y0r[q + s] = y1r * w1r - y1i * w1i;
                y0i[q + s] = y1r * w1i + y1i * w1r;
                y0r[q + 2 * s] = y2r * w2r - y2i * w2i;
                y0i[q + 2 * s] = y2r * w2i + y2i * w2r;
            }
            break;
        }
        case 5: {
            double wr[5], wi[5];
            for (int u = 1; u < 5; ++u) {
                wr[u] = tc[uint64_t(u) * tw];
                wi[u] = ts[uint64_t(u) * tw];
            }
            for (uint64_t q = 0; q < s; ++q) {
                const double x0r_ = x0r[q], x0i_ = x0i[q];
                const double x1r = x0r[q + ms], x1i = x0i[q + ms];
                const double x2r = x0r[q + 2 * ms], x2i = x0i[q + 2 * ms];
                const double x3r = x0r[q + 3 * ms], x3i = x0i[q + 3 * ms];
                const double x4r = x0r[q + 4 * ms], x4i = x0i[q + 4 * ms];
                const double s1r = x1r + x4r, s1i = x1i + x4i, s2r = x2r + x3r, s2i = x2i + x3i;
                const double d1r = x1r - x4r, d1i = x1i - x4i, d2r = x2r - x3r, d2i = x2i - x3i;
                const double t0r = x0r_ - 0.25 * (s1r + s2r), t0i = x0i_ - 0.25 * (s1i + s2i);
                const double t1r = kC51 * (s1r - s2r), t1i = kC51 * (s1i - s2i);
                const double Ar = t0r + t1r, Ai = t0i + t1i, Br = t0r - t1r, Bi = t0i - t1i;
                const double p1r = kC52 * d1r + kC53 * d2r, p1i = kC52 * d1i + kC53 * d2i;
                const double p2r = kC53 * d1r - kC52 * d2r, p2i = kC53 * d1i - kC52 * d2i;
                y0r[q] = x0r_ + s1r + s2r;
                y0i[q] = x0i_ + s1i + s2i;
                // y1 = A + i P1, y4 = A - i P1, y2 = B + i P2, y3 = B - i P2.
                const double yr_[5] = {0, Ar - p1i, Br - p2i, Br + p2i, Ar + p1i};
                const double yi_[5] = {0, Ai + p1r, Bi + p2r, Bi - p2r, Ai - p1r};
                for (int u = 1; u < 5; ++u) {
                    y0r[q + uint64_t(u) * s] = yr_[u] * wr[u] - yi_[u] * wi[u];
                    y0i[q + uint64_t(u) * s] = yr_[u] * wi[u] + yi_[u] * wr[u];
                }
            }
            break;
        }
        default: {
            // Seven points: y(k) = sum over l of x(l) exp(2 pi i k l / 7).
            for (uint64_t q = 0; q < s; ++q) {
                double xr7[7], xi7[7];
                for (int l = 0; l < 7; ++l) {
                    xr7[l] = x0r[q + uint64_t(l) * ms];
                    xi7[l] = x0i[q + uint64_t(l) * ms];
                }
                double pr[4], pi[4], qr[4], qi[4];
                for (int l = 1; l <= 3; ++l) {
                    pr[l] = xr7[l] + xr7[7 - l];
                    pi[l] = xi7[l] + xi7[7 - l];
                    qr[l] = xr7[l] - xr7[7 - l];
                    qi[l] = xi7[l] - xi7[7 - l];
                }
                y0r[q] = xr7[0] + pr[1] + pr[2] + pr[3];
                y0i[q] = xi7[0] + pi[1] + pi[2] + pi[3];
                for (int k = 1; k <= 3; ++k) {
                    double Ar = xr7[0], Ai = xi7[0], Br = 0, Bi = 0;
                    for (int l = 1; l <= 3; ++l) {
                        const int kl = (k * l) % 7;
                        Ar += md.c7[kl] * pr[l];
                        Ai += md.c7[kl] * pi[l];
                        Br += md.s7[kl] * qr[l];
                        Bi += md.s7[kl] * qi[l];
                    }
                    const double ykr = Ar - Bi, yki = Ai + Br;
                    const double ymr = Ar + Bi, ymi = Ai - Br;
                    const uint64_t ik = uint64_t(k) * tw, im = uint64_t(7 - k) * tw;
                    y0r[q + uint64_t(k) * s] = ykr * tc[ik] - yki * ts[ik];
                    y0i[q + uint64_t(k) * s] = ykr * ts[ik] + yki * tc[ik];
                    y0r[q + uint64_t(7 - k) * s] = ymr * tc[im] - ymi * ts[im];
                    y0i[q + uint64_t(7 - k) * s] = ymr * ts[im] + ymi * tc[im];
                }
            }
            break;
        }
        }
    }
}

// The unscaled transform of sign + of the module's buffer a; the result is
// left in a or b: the returned flag says b.
bool module_transform(Module& md) {
    uint64_t n = md.q, s = 1;
    double *xr = md.ar, *xi = md.ai, *yr = md.br, *yi = md.bi;
    bool in_b = false;
    for (int t = 0; t < md.stages; ++t) {
        const int p = md.radix[t];
        stockham_stage(md, p, n, s, xr, xi, yr, yi);
        n /= uint64_t(p);
        s *= uint64_t(p);
        std::swap(xr, yr);
        std::swap(xi, yi);
        in_b = !in_b;
    }
    return in_b;
}

// One module of length P over every row: the P elements at (j + l m) mod n,
// l = 0 .. P-1, for every base j = 0, P, .., n - P become
// y(k) = sum over l of x(l) exp(2 pi i e k l / P), e = P - (m mod P) forward
// and m mod P inverse. 0, or 2 without memory.
int run_module(double* re0, double* im0, uint64_t count, uint64_t stride, uint64_t n, uint64_t P,
               int p, int forward) {
    Module md;
    if (module_open(md, P, p)) return 2;
    const uint64_t m = n / P, r = m % P;
    const uint64_t e = P == 1 ? 0 : (forward ? P - r : r);
    for (uint64_t row = 0; row < count; ++row) {
        double* re = re0 + row * stride;
        double* im = im0 + row * stride;
        for (uint64_t j = 0; j < n; j += P) {
            uint64_t pos = j;
            for (uint64_t l = 0; l < P; ++l) {
                md.ar[l] = re[pos];
                md.ai[l] = im[pos];
                pos += m;
                if (pos >= n) pos -= n;
            }
            const bool in_b = module_transform(md);
            const double* yr = in_b ? md.br : md.ar;
            const double* yi = in_b ? md.bi : md.ai;
            pos = j;
            uint64_t idx = 0;
            for (uint64_t k = 0; k < P; ++k) {
                re[pos] = yr[idx];
                im[pos] = yi[idx];
                idx += e;
                if (idx >= P) idx -= P;
                pos += m;
                if (pos >= n) pos -= n;
            }
        }
    }
    module_close(md);
    return 0;
}

// cos and sin of sign * pi k / n for k = 0 .. n/2; null without memory.
double* half_turn_table(uint64_t n, double sign) {
    const uint64_t h = n / 2 + 1;
    auto* t = static_cast<double*>(std::malloc(size_t(2 * h) * sizeof(double)));
    if (!t) return nullptr;
    for (uint64_t k = 0; k < h; ++k) {
        const double a = kPi * double(k) / double(n);
        t[k] = std::cos(a);
        t[h + k] = sign * std::sin(a);
    }
    return t;
}

// Real mode, inverse: the spectrum X(0) .. X(n) of each row folded into the
// half-length sequence whose inverse transform interleaves the samples.
int real_fold(double* re0, double* im0, uint64_t count, uint64_t n) {
    double* t = half_turn_table(n, 1.0);
    if (!t) return 2;
    const uint64_t h = n / 2 + 1;
    for (uint64_t row = 0; row < count; ++row) {
        double* re = re0 + row * (n + 1);
        double* im = im0 + row * (n + 1);
        const double x0 = re[0], xn = re[n];
        re[0] = x0 + xn;
        im[0] = x0 - xn;
        re[n] = 0;
        im[n] = 0;
        if (n == 1) continue;
        for (uint64_t k = 1; k <= n / 2; ++k) {
            const uint64_t kk = n - k;
            const double c = t[k], s = t[h + k];
            const double Fr = re[k] + re[kk], Fi = im[k] - im[kk];
            const double Gr = re[k] - re[kk], Gi = im[k] + im[kk];
            re[k] = Fr - s * Gr - c * Gi;
            im[k] = Fi + c * Gr - s * Gi;
            re[kk] = Fr + s * Gr + c * Gi;
            im[kk] = -Fi + c * Gr - s * Gi;
        }
    }
    std::free(t);
    return 0;
}

// Real mode, forward: the scaled half-length transform Z of each row
// untangled into the spectral values X(0) .. X(n) of the 2n samples.
int real_untangle(double* re0, double* im0, uint64_t count, uint64_t n) {
    double* t = half_turn_table(n, -1.0);
    if (!t) return 2;
    const uint64_t h = n / 2 + 1;
    for (uint64_t row = 0; row < count; ++row) {
        double* re = re0 + row * (n + 1);
        double* im = im0 + row * (n + 1);
        const double z0r = re[0], z0i = im[0];
        if (n > 1)
            for (uint64_t k = 1; k <= n / 2; ++k) {
                const uint64_t kk = n - k;
                const double c = t[k], s = t[h + k];
                const double T1 = (re[k] + re[kk]) * 0.25, T2 = (im[k] - im[kk]) * 0.25;
                const double T3 = (im[k] + im[kk]) * 0.25, T4 = -(re[k] - re[kk]) * 0.25;
                re[k] = T1 + T3 * c - T4 * s;
                im[k] = T2 + T4 * c + T3 * s;
                re[kk] = T1 - T3 * c + T4 * s;
                im[kk] = T4 * c - T2 + T3 * s;
            }
        re[0] = (z0r + z0i) * 0.5;
        im[0] = 0;
        re[n] = (z0r - z0i) * 0.5;
        im[n] = 0;
    }
    std::free(t);
    return 0;
}

} // namespace

int fft_rows(double* data, uint64_t count, uint64_t n, int forward, int real) {
    if (!real && (count == 1 || n == 1)) {
        n *= count;
        count = 1;
    }
    if (n == 0 || count == 0) return 0;
    const uint64_t stride = real ? n + 1 : n;
    double* re0 = data;
    double* im0 = data + count * stride;
    if (real && !forward && real_fold(re0, im0, count, n)) return 2;
    uint64_t left = n, factor[4] = {1, 1, 1, 1};
    const int primes[4] = {2, 3, 5, 7};
    for (int i = 0; i < 3; ++i)
        while (left % uint64_t(primes[i]) == 0) {
            factor[i] *= uint64_t(primes[i]);
            left /= uint64_t(primes[i]);
        }
    if (left == 7) factor[3] = 7;
    for (int i = 0; i < 4; ++i)
        if (factor[i] > 1 && run_module(re0, im0, count, stride, n, factor[i], primes[i], forward))
            return 2;
    if (!forward) return 0;
    const double scale = 1.0 / double(n);
    if (!real) {
        for (uint64_t i = 0; i < 2 * count * n; ++i) data[i] *= scale;
        return 0;
    }
    for (uint64_t row = 0; row < count; ++row)
        for (uint64_t k = 0; k < n; ++k) {
            re0[row * stride + k] *= scale;
            im0[row * stride + k] *= scale;
        }
    return real_untangle(re0, im0, count, n);
}
