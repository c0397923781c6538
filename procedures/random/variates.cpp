// Gamma, beta, negative binomial, Poisson and von Mises variates drawn from a
// generator state the caller holds: the KM state of rndkmu (the _KM
// procedures) or the linear congruential state of rndlcu (the _LC ones). The
// step and seeding are the engine's own (random/km_lc_step.h), so a state
// passed between the engine and these procedures stays one stream.
//
// Uniforms are drawn strictly in the order the samplers name them, so equal
// states give equal streams. An element whose parameters lie outside their
// domain is the missing value and draws nothing; that includes parameters
// that are not finite and those so large that a sampler's set-up constants
// overflow, for which the rejection loops would never accept.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "common/procedures.h"
#include "random/km_lc_step.h"

// The lanes and their one-at-a-time forms must round alike, and the streams
// and tails must not change with the build's target flags: no contraction of
// a multiply and an add into one fused operation, even where the target has
// it (the fused operations the code names itself are unaffected).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

constexpr double TWO_TO_MINUS_32 = 0x1p-32;
constexpr double PI = 3.141592653589793;

struct KmUniform {
    km_lc::KmState* s;
    double operator()() { return km_lc::km_step(*s) * TWO_TO_MINUS_32; }
};

struct LcUniform {
    uint32_t x, a, c;
    double operator()() {
        x = km_lc::lc_step(x, a, c);
        return x * TWO_TO_MINUS_32;
    }
};

// The word as a double, exactly: 2^52 + w read from its bits, less 2^52
// (no integer conversion instruction, whose merge into the register
// before would chain the loop's steps together).
inline double word_to_double(uint32_t w) {
    const uint64_t bits = 0x4330000000000000ULL | w;
    double d;
    std::memcpy(&d, &bits, 8);
    return d - 0x1p52;
}

// n uniforms in a row, as n calls of u() give them.
template <class U> void uniforms(U& u, double* out, int64_t n) {
    for (int64_t m = 0; m < n; ++m) out[m] = u();
}

// The KM step of km_lc::km_step on local copies of the state's words, so
// that they stay in registers across the loop (the table's stores would
// otherwise make the compiler reload every word each step); the words go
// back to the state at the end, x_before and t_last as the last step left
// them.
void uniforms(KmUniform& u, double* out, int64_t n) {
    if (n <= 0) return;
    km_lc::KmState& s = *u.s;
    uint32_t* const table = s.table;
    uint32_t i = s.i, j = s.j, borrow = s.borrow, a = s.a, b = s.b, k = s.k, c = s.c, x = s.x;
    uint32_t x_before = s.x_before, t_last = s.t_last;
    auto step = [&](int64_t m) __attribute__((always_inline)) {
        const uint32_t d = table[i] + borrow;
        const uint32_t tj = table[j];
        const uint32_t t = tj - d;
        borrow = tj < d ? 1 : 0;
        table[i] = t;
        const uint64_t v = ((uint64_t(a) + b) << 17) + k;
        k = uint32_t(v >> 32);
        a = b;
        b = uint32_t(v);
        c = 69069u * c + 1234567u;
        const uint32_t x_next = km_lc::xorshift(x);
        const uint32_t w = (c ^ b) + x + x_next + t;
        x_before = x;
        t_last = t;
        x = x_next;
        out[m] = word_to_double(w) * TWO_TO_MINUS_32;
    };
    // Both indices step down by one and wrap at 0: until the first of them
    // reaches 0, no step needs the wrap.
    for (int64_t m = 0; m < n;) {
        const int64_t plain = std::min<int64_t>(std::min(i, j), n - m);
        for (const int64_t stop = m + plain; m < stop; ++m) {
            --i;
            --j;
            step(m);
        }
        if (m < n) {
            i = i == 0 ? km_lc::KM_TABLE - 1 : i - 1;
            j = j == 0 ? km_lc::KM_TABLE - 1 : j - 1;
            step(m++);
        }
    }
    s.i = i;
    s.j = j;
    s.borrow = borrow;
    s.a = a;
    s.b = b;
    s.k = k;
    s.c = c;
    s.x = x;
    s.x_before = x_before;
    s.t_last = t_last;
}

template <class U> double km_exponential(U& u) {
    double v;
    do v = u();
    while (!(v > 0));
    return -std::log(v);
}

// Best's algorithm XG for alpha above 1; b and c are its set-up constants.
template <class U> double km_gamma_large(U& u, double b, double c) {
    for (;;) {
        const double u1 = u();
        const double w = u1 - u1 * u1;
        if (w <= 0) continue;
        const double y = (u1 - 0.5) * c / std::sqrt(w);
        const double x = b + y;
        if (x <= 0) continue;
        const double v = u();
        const double vw = v * w;
        const double z = vw * vw * 64 * w;
        if (z <= 0 || x - 2 * y * y > x * z) return x;
        if (std::log(z) < 2 * (b * std::log(x / b) - y)) return x;
    }
}

// Alpha below 1: a power law below t = 1 - alpha and an exponential tail
// above it, with rejection.
template <class U> double km_gamma_small(U& u, double alpha) {
    const double t = 1 - alpha;
    const double p = t / (t + alpha * std::exp(-t));
    const double lowest = p * std::pow(DBL_MIN / t, alpha);
    for (;;) {
        const double u1 = u();
        double x, w;
        if (u1 > p) {
            x = t - std::log((1 - u1) / (1 - p));
            w = t * std::log(x / t);
        } else {
            if (u1 <= lowest) return 0;
            x = t * std::pow(u1 / p, 1 / alpha);
            w = x;
        }
        const double u2 = u();
        if (w < 1 - u2 || u2 == 0) return x;
        if ((w + 1) * u2 >= 1) continue;
        if (w < -std::log(u2)) return x;
    }
}

// Gamma set-up: false when alpha is outside the domain or so large that
// 3 alpha overflows.
bool gamma_domain(double alpha) {
    return alpha > 0 && std::isfinite(3 * alpha);
}

template <class U> double gamma_variate(U& u, double alpha) {
    if (alpha > 1) return km_gamma_large(u, alpha - 1, std::sqrt(3 * alpha - 0.75));
    if (alpha == 1) return km_exponential(u);
    return km_gamma_small(u, alpha);
}

// Cheng's algorithm BA, drawn for (max, min) and mirrored when b > a.
struct BetaSetup {
    double m, big, s, r, scale, gamma, limit;
    bool ok;
};

BetaSetup beta_setup(double a, double b) {
    BetaSetup z{};
    if (!(a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b))) return z;
    z.m = std::fmin(a, b);
    z.big = std::fmax(a, b);
    z.s = a + b;
    z.r = z.big / z.m;
    if (z.m > 1) {
        const double g = std::sqrt((2 * z.big * z.m - z.s) / (z.s - 2));
        z.scale = g;
        z.gamma = z.big + g;
        z.limit = 1;
    } else {
        z.scale = z.m;
        z.gamma = z.s;
        z.limit = 1 / (1 + std::pow(z.big / (z.m * DBL_MAX), z.m));
    }
    z.ok = std::isfinite(z.s) && std::isfinite(z.r) && std::isfinite(z.scale) &&
           std::isfinite(z.gamma) && z.scale > 0;
    return z;
}

template <class U> double km_beta(U& u, const BetaSetup& z, bool mirror) {
    const double ln4 = std::log(4.0);
    double x;
    for (;;) {
        const double u1 = u();
        const double u2 = u();
        if (u1 < DBL_MIN) continue;
        const double zz = u1 * u1 * u2;
        if (zz <= 0) continue;
        if (u1 >= z.limit) {
            if (4 * zz <= std::pow(1 + 1 / z.r, z.s)) {
                x = 1;
                break;
            }
            continue;
        }
        const double v = std::log(u1 / (1 - u1)) / z.scale;
        const double w = z.r * std::exp(v);
        const double q = z.gamma * v + z.s * std::log((z.r + 1) / (w + 1)) - ln4;
        x = w / (w + 1);
        if (zz - 1 <= q) break;
        if (zz - zz * q > 1) continue;
        if (std::log(zz) <= q) break;
    }
    return mirror ? 1 - x : x;
}

template <class U> double km_poisson_small(U& u, double lambda) {
    double v = u();
    double n = 0;
    double p = std::exp(-lambda);
    while (v > p) {
        v -= p;
        n += 1;
        p = p * lambda / n;
    }
    return n;
}

double poisson_d(double lambda) {
    static const double LIMITS[] = {2, 5, 10, 20, 30, 50, 100, 200, 1000};
    static const double D[] = {22.069, 13.249, 9.316, 7.729, 7.029,
                               6.747,  6.461,  6.183, 6.015, 5.801};
    int i = 0;
    while (i < 9 && lambda >= LIMITS[i]) ++i;
    return D[i];
}

// Rejection from a logistic envelope for lambda of 20 and more.
template <class U> double km_poisson_large(U& u, double lambda) {
    const double g = std::sqrt(3 * lambda) / PI;
    const double e = std::exp((lambda + 0.5) / g);
    const double limit = 1 / (e / DBL_MAX + 1);
    const double k = std::log((e + 1) / poisson_d(lambda)) - lambda;
    const double h = 0.5 * std::log(2 * PI * lambda);
    for (;;) {
        double u1;
        do u1 = u();
        while (!(1 - u1 > DBL_MIN));
        const double y = e * u1 + 1;
        const double x =
            u1 >= limit ? lambda + 0.5 + g * std::log(u1 / (1 - u1)) : g * std::log(y / (1 - u1));
        const double u2 = u();
        const double q = y * (1 - u1) * u2;
        if (q <= 0) continue;
        // The count's integer part, held as a double: beyond 2^31 a 32-bit
        // integer would wrap into a negative count.
        const double n = x > 0 ? std::trunc(x) : 0;
        const double l = std::log(q);
        double s = 0;
        if (n > 0) {
            const double a = (n + 0.5) * std::log(n / lambda) + l - n;
            if (a + 1 / (12 * n) <= k) return n;
            if (a > k) continue;
            const double step = 1 / lambda;
            double ratio = 0;
            for (double j = 1; j <= n; ++j) {
                ratio += step;
                s += std::log(ratio);
            }
        }
        if (s + l <= h + k) return n;
    }
}

template <class U> double poisson_variate(U& u, double lambda) {
    return lambda < 20 ? km_poisson_small(u, lambda) : km_poisson_large(u, lambda);
}

// Negative binomial: for p above 0.7 the whole part of k as geometric
// passes, then inversion with what is left of k. The caller has checked
// that (1 - p)^k is above 0, without which the inversion never ends.
template <class U> double km_negbin(U& u, double k, double p) {
    double first = 0;
    if (p > 0.7) {
        const double passes = std::floor(k);
        const double inv = 1 / std::log(p);
        for (double i = 0; i < passes; ++i) {
            double v;
            do v = u();
            while (!(v > 0));
            first += std::trunc(std::log(v) * inv);
        }
        k -= passes;
    }
    double prob = std::pow(1 - p, k);
    double v = u();
    double n = 0;
    while (prob < v) {
        v -= prob;
        n += 1;
        prob = prob * p * (k + n - 1) / n;
        // Past the last representable term the remaining mass is below
        // rounding: the count reached is the draw.
        if (prob == 0) break;
    }
    return n + first;
}

bool negbin_domain(double k, double p) {
    if (!(k > 0 && std::isfinite(k) && p > 0 && p < 1)) return false;
    const double rest = p > 0.7 ? k - std::floor(k) : k;
    return std::pow(1 - p, rest) > 0;
}

// Best and Fisher's algorithm, mean 0; s is its set-up constant.
template <class U> double km_vonmises(U& u, double kappa, double s) {
    double f;
    for (;;) {
        const double z = std::cos(PI * u());
        f = (1 + s * z) / (s + z);
        f = std::fmin(1.0, std::fmax(-1.0, f));
        const double c = kappa * (s - f);
        const double u2 = u();
        if (u2 >= c * (2 - c) && c > std::log(c / u2) + 1) continue;
        if (c > 0) break;
    }
    const double u3 = u();
    return u3 < 0.5 ? std::acos(f) : -std::acos(f);
}

// The von Mises set-up constant s, or NaN when kappa is so large that the
// envelope degenerates (s no longer above 1 in doubles) and no draw would
// ever be accepted.
double vonmises_s(double kappa) {
    if (!(kappa > 0 && std::isfinite(kappa))) return NAN;
    const double r = 1 + std::sqrt(1 + 4 * kappa * kappa);
    const double rho = (r - std::sqrt(2 * r)) / (2 * kappa);
    const double s = rho == 0 ? 1 / kappa : (1 + rho * rho) / (2 * rho);
    return s > 1 && std::isfinite(s) ? s : NAN;
}

double wrap_angle(double theta, double mu) {
    const double y = theta + mu + PI;
    return y - std::floor(y / (2 * PI)) * 2 * PI - PI;
}

// A parameter matrix conforming to the output by its shape: the output's
// shape, the output's columns (element j), the output's rows (element i),
// or anything else (the first element).
struct Param {
    const double* data;
    int64_t rows, cols;

    Param(const void* d, const void* r, const void* c)
        : data(static_cast<const double*>(d)),
          rows(procs::to_count(*static_cast<const double*>(r))),
          cols(procs::to_count(*static_cast<const double*>(c))) {}

    double at(int64_t i, int64_t j, int64_t out_rows, int64_t out_cols) const {
        if (rows == out_rows && cols == out_cols) return data[i * out_cols + j];
        if (cols == out_cols) return data[j];
        if (rows == out_rows) return data[i];
        return data[0];
    }
};

struct Shape {
    int64_t rows, cols;
};

Shape shape_of(const void* r, const void* c) {
    return {procs::to_count(*static_cast<const double*>(r)),
            procs::to_count(*static_cast<const double*>(c))};
}

// Fills the output element by element: draw(u, i, j) gives one element.
template <class U, class Draw> void fill(double* out, Shape sh, U& u, Draw&& draw) {
    if (sh.rows < 1 || sh.cols < 1) return;
    for (int64_t i = 0; i < sh.rows; ++i)
        for (int64_t j = 0; j < sh.cols; ++j) out[i * sh.cols + j] = draw(u, i, j);
}

// Runs a KM procedure: checks or seeds the state, draws with its uniforms
// and writes the state back.
template <class Body> int32_t with_km(void* state, void* status, Body&& body) {
    auto* v = static_cast<double*>(state);
    const double marker = v[0];
    km_lc::KmState s;
    if (marker == 0) {
        const auto seed = uint32_t(uint64_t(procs::to_count(v[1])));
        km_lc::km_seed(s, seed);
        km_lc::km_write(s, v);
        v[0] = 4294967296.0;
        v[km_lc::KM_STATE_DOUBLES - 1] = double(seed);
    } else if (marker == 4294967296.0 || marker == 4294967295.0) {
        km_lc::km_read(v, s);
    } else {
        procs::set_double(status, 1);
        return 0;
    }
    KmUniform u{&s};
    body(u);
    km_lc::km_write(s, v);
    return 0;
}

uint32_t lc_word(double x) {
    return uint32_t(uint64_t(procs::to_count(x)));
}

template <class Body> int32_t with_lc(void* state, Body&& body) {
    auto* v = static_cast<double*>(state);
    LcUniform u{lc_word(v[0]), lc_word(v[1]), lc_word(v[2])};
    body(u);
    v[0] = double(u.x);
    return 0;
}

const double MISSING = procs::missing_value();

// Runs of elements with one parameter set draw from a buffer of uniforms
// made ahead, so that the generator, the square roots and the logarithms of
// many candidates run in tight loops of independent work, apart from the
// sequential accept-or-reject walk. Every element still takes its uniforms
// strictly in order, and the buffer never holds a uniform the run will not
// consume: an element still to be drawn takes at least two more uniforms
// (its accepting pass draws two), so at most two per element left are made
// ahead. Shorter runs than this draw element by element.
constexpr int64_t SHORT_RUN = 16;
constexpr int64_t AHEAD = 512;

// Walks the output's elements in row-major order, row and column at hand.
struct Cursor {
    int64_t i = 0, j = 0, cols;
    void next() {
        if (++j == cols) {
            j = 0;
            ++i;
        }
    }
};

// The elements from the cursor on, up to left of them, whose parameters
// have the same bits as the cursor's (same(i, j)); the cursor ends past them.
template <class Same> int64_t run_length(Cursor& at, int64_t left, Same&& same) {
    int64_t n = 1;
    for (at.next(); n < left && same(at.i, at.j); at.next()) ++n;
    return n;
}

bool same_bits(double a, double b) {
    return procs::bits_of(a) == procs::bits_of(b);
}

// w = u1 - u1^2 and y = (u1 - 0.5) c / sqrt(w) of XG for n uniforms, each
// as a possible first uniform of a pass (the y of a w <= 0 is never read),
// and whether such a pass goes on to its second uniform (w > 0 and
// x = b + y > 0), in a loop of independent square roots and quotients:
// four at a time where the processor has AVX. Square roots and quotients
// are correctly rounded, so both forms give the same bits.
void xg_first_uniforms_plain(const double* uu, double* ww, double* yy, uint8_t* whole, int64_t n,
                             double b, double c) {
    for (int64_t i = 0; i < n; ++i) {
        const double u1 = uu[i];
        const double w = u1 - u1 * u1;
        ww[i] = w;
        yy[i] = w > 0 ? (u1 - 0.5) * c / std::sqrt(w) : 0;
        whole[i] = (w > 0) & (b + yy[i] > 0);
    }
}

__attribute__((target("avx"))) void xg_first_uniforms_avx(const double* uu, double* ww, double* yy,
                                                          uint8_t* whole, int64_t n, double b,
                                                          double c) {
    const __m256d half = _mm256_set1_pd(0.5), cc = _mm256_set1_pd(c), one = _mm256_set1_pd(1.0),
                  zero = _mm256_setzero_pd(), bb = _mm256_set1_pd(b);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d u1 = _mm256_loadu_pd(uu + i);
        const __m256d w = _mm256_sub_pd(u1, _mm256_mul_pd(u1, u1));
        _mm256_storeu_pd(ww + i, w);
        const __m256d positive = _mm256_cmp_pd(w, zero, _CMP_GT_OQ);
        const __m256d root = _mm256_sqrt_pd(_mm256_blendv_pd(one, w, positive));
        const __m256d y = _mm256_div_pd(_mm256_mul_pd(_mm256_sub_pd(u1, half), cc), root);
        _mm256_storeu_pd(yy + i, y);
        const int go = _mm256_movemask_pd(
            _mm256_and_pd(positive, _mm256_cmp_pd(_mm256_add_pd(bb, y), zero, _CMP_GT_OQ)));
        for (int l = 0; l < 4; ++l) whole[i + l] = uint8_t(go >> l & 1);
    }
    xg_first_uniforms_plain(uu + i, ww + i, yy + i, whole + i, n - i, b, c);
}

void xg_first_uniforms(const double* uu, double* ww, double* yy, uint8_t* whole, int64_t n,
                       double b, double c) {
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        xg_first_uniforms_avx(uu, ww, yy, whole, n, b, c);
    else
        xg_first_uniforms_plain(uu, ww, yy, whole, n, b, c);
}

// The passes of a buffer of n uniforms from the flags whole[i] (a pass
// starting at i takes i + 1 too), 64 positions to a word: a position is a
// second uniform when the one before it starts a pass and is whole, so a
// run of whole flags starting at a pass alternates between starts and
// seconds, and the parity of each run's start decides which positions are
// which, found for a word at once with one addition (the carry of which is
// whether the next word begins with a second uniform). Writes where each
// whole pass starts, in order, and returns whether the last position starts
// a whole pass that the buffer cuts off (that pass is not written). whole
// holds n rounded up to 64 flags, the ones past n zero.
bool pass_starts(const uint8_t* whole, int64_t n, int32_t* starts, int64_t* count) {
    constexpr uint64_t EVEN = 0x5555555555555555ULL;
    uint64_t second_in = 0;
    int64_t k = 0;
    bool cut = false;
    for (int64_t base = 0; base < n; base += 64) {
        uint64_t w = 0;
        for (int l = 0; l < 64; l += 16) {
            const __m128i flags =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(whole + base + l));
            const int bits = _mm_movemask_epi8(_mm_cmpgt_epi8(flags, _mm_setzero_si128()));
            w |= uint64_t(uint16_t(bits)) << l;
        }
        // Runs of whole flags that do not begin on a second uniform.
        const uint64_t lead = w & ~second_in;
        const uint64_t after = lead << 1 | second_in;
        const uint64_t odd_runs = lead & ~EVEN & ~after;
        uint64_t even_runs;
        const bool over = __builtin_add_overflow(odd_runs, lead, &even_runs);
        const uint64_t seconds = (EVEN ^ (even_runs << 1)) & after;
        second_in = over;
        uint64_t go = w & ~seconds;
        if (n - base <= 64) {
            const int last = int(n - base - 1);
            cut = go >> last & 1;
            go &= last == 63 ? ~(uint64_t{1} << 63) : (uint64_t{1} << last) - 1;
        }
        while (go) {
            starts[k++] = int32_t(base + __builtin_ctzll(go));
            go &= go - 1;
        }
    }
    *count = k;
    return cut;
}

// XG's last test, log(z) < 2 (b log(x / b) - y), for n passes at once,
// with the C library's logarithms, so that each answer is the one
// km_gamma_large reaches. Where the processor has AVX2 and FMA, the test is
// first made with a quick logarithm in lanes, whose series stops at s^13
// (relative error below s^14 / (15 (1 - s^2)) = 1.4e-12 for |s| < 0.172,
// 1.3e-12 measured); only a pass whose two sides come within a margin of
// 1e-10 of their size (seventy times that error, and the rounding of the
// right side) of each other is decided by the C library's logarithms, as
// every other answer must then be theirs too.
// x holds each pass's x (the logarithm is of x / b).
__attribute__((noinline)) void xg_log_tests_plain(const double* z, const double* x, const double* y,
                                                  uint8_t* accept, int64_t n, double b) {
    for (int64_t q = 0; q < n; ++q)
        accept[q] = std::log(z[q]) < 2 * (b * std::log(x[q] / b) - y[q]);
}

// The screen only needs to be within its margin, so it may fuse as it likes;
// its answers near the margin come from the plain test above, which keeps
// the rounding of km_gamma_large (it is never inlined into the screen).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("fp-contract=fast")
#endif
__attribute__((target("avx2,fma"), always_inline)) inline __m256d quick_log4(__m256d v) {
    // v = 2^k m with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh(s),
    // s = (m - 1) / (m + 1), |s| < 0.172, by its series to s^13.
    const __m256i root_half = _mm256_set1_epi64x(0x3FE6A09E667F3BCDLL);
    const __m256i t = _mm256_add_epi64(_mm256_sub_epi64(_mm256_castpd_si256(v), root_half),
                                       _mm256_set1_epi64x(int64_t{1} << 62));
    const __m256i mant =
        _mm256_add_epi64(_mm256_and_si256(t, _mm256_set1_epi64x(0x000FFFFFFFFFFFFFLL)), root_half);
    const __m256d m = _mm256_castsi256_pd(mant);
    const __m256d magic = _mm256_set1_pd(0x1.8p52);
    const __m256i k = _mm256_sub_epi64(_mm256_srli_epi64(t, 52), _mm256_set1_epi64x(1024));
    const __m256d kd =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(k, _mm256_castpd_si256(magic))), magic);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d sv = _mm256_div_pd(_mm256_sub_pd(m, one), _mm256_add_pd(m, one));
    const __m256d s2 = _mm256_mul_pd(sv, sv);
    __m256d poly = _mm256_set1_pd(2.0 / 13);
    for (int j = 5; j >= 0; --j)
        poly = _mm256_fmadd_pd(poly, s2, _mm256_set1_pd(2.0 / (2 * j + 1)));
    const __m256d ln2_hi = _mm256_set1_pd(0x1.62e42fefa3800p-1),
                  ln2_lo = _mm256_set1_pd(0x1.ef35793c76730p-45);
    return _mm256_fmadd_pd(kd, ln2_hi, _mm256_fmadd_pd(sv, poly, _mm256_mul_pd(kd, ln2_lo)));
}

__attribute__((target("avx2,fma"))) void xg_log_tests_avx2(const double* z, const double* x,
                                                           const double* y, uint8_t* accept,
                                                           int64_t n, double b) {
    const __m256d bb = _mm256_set1_pd(b), two = _mm256_set1_pd(2.0), width = _mm256_set1_pd(1e-10),
                  sign = _mm256_set1_pd(-0.0);
    int64_t q = 0;
    for (; q + 4 <= n; q += 4) {
        const __m256d lz = quick_log4(_mm256_loadu_pd(z + q));
        const __m256d blx =
            _mm256_mul_pd(bb, quick_log4(_mm256_div_pd(_mm256_loadu_pd(x + q), bb)));
        const __m256d yv = _mm256_loadu_pd(y + q);
        const __m256d right = _mm256_mul_pd(two, _mm256_sub_pd(blx, yv));
        const __m256d size =
            _mm256_add_pd(_mm256_andnot_pd(sign, lz),
                          _mm256_mul_pd(two, _mm256_add_pd(_mm256_andnot_pd(sign, blx),
                                                           _mm256_andnot_pd(sign, yv))));
        const __m256d margin = _mm256_mul_pd(width, size);
        const int below =
            _mm256_movemask_pd(_mm256_cmp_pd(lz, _mm256_sub_pd(right, margin), _CMP_LT_OQ));
        const int above =
            _mm256_movemask_pd(_mm256_cmp_pd(lz, _mm256_add_pd(right, margin), _CMP_GT_OQ));
        for (int l = 0; l < 4; ++l) accept[q + l] = uint8_t(below >> l & 1);
        const int close = ~(below | above) & 15;
        if (close)
            for (int l = 0; l < 4; ++l)
                if (close >> l & 1)
                    xg_log_tests_plain(z + q + l, x + q + l, y + q + l, accept + q + l, 1, b);
    }
    xg_log_tests_plain(z + q, x + q, y + q, accept + q, n - q, b);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

void xg_log_tests(const double* z, const double* x, const double* y, uint8_t* accept, int64_t n,
                  double b) {
    static const bool lanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (lanes)
        xg_log_tests_avx2(z, x, y, accept, n, b);
    else
        xg_log_tests_plain(z, x, y, accept, n, b);
}

// Best's algorithm XG for a run of count elements with one alpha above 1,
// exactly as km_gamma_large draws each of them, a buffer at a time. A pass
// takes one uniform when its w or x is not positive and two otherwise,
// whether it accepts or not, so the passes of a buffer are known before any
// test: they are found first, then their squeezes, then the logarithmic
// test of the passes the squeeze leaves undecided in a loop of their own,
// and last the accepted values in order. Every uniform of the buffer is one
// the element-by-element draw takes (see AHEAD), so every whole pass in it
// is one that draw makes; a pass cut by the buffer's end keeps its first
// uniform for the next buffer.
template <class U> void gamma_large_run(U& u, double b, double c, double* out, int64_t count) {
    double uu[AHEAD], ww[AHEAD], yy[AHEAD];
    alignas(16) uint8_t whole[AHEAD];
    // At most AHEAD / 2 whole passes fit in a buffer.
    constexpr int64_t PASSES = AHEAD / 2 + 1;
    double xs[PASSES], zs[PASSES], xb[PASSES], ys[PASSES];
    int32_t starts[PASSES], undecided[PASSES];
    uint8_t accept[PASSES], tested[PASSES];
    int64_t left = 0, e = 0;
    while (e < count) {
        const int64_t room = AHEAD - left, safe = 2 * (count - e) - left;
        const int64_t n = room < safe ? room : safe;
        uniforms(u, uu + left, n);
        xg_first_uniforms(uu + left, ww + left, yy + left, whole + left, n, b, c);
        const int64_t end = left + n;
        // The passes: where each starts, and whether it reads a second
        // uniform.
        for (int64_t i = end; i < (end + 63) / 64 * 64; ++i) whole[i] = 0;
        int64_t passes = 0;
        const bool cut = pass_starts(whole, end, starts, &passes);
        int64_t open = 0;
        for (int64_t p = 0; p < passes; ++p) {
            const int64_t at = starts[p];
            const double w = ww[at], y = yy[at];
            const double x = b + y;
            const double vw = uu[at + 1] * w;
            const double z = vw * vw * 64 * w;
            xs[p] = x;
            const bool squeeze = (z <= 0) | (x - 2 * y * y > x * z);
            accept[p] = squeeze;
            zs[open] = z;
            xb[open] = x;
            ys[open] = y;
            undecided[open] = int32_t(p);
            open += !squeeze;
        }
        xg_log_tests(zs, xb, ys, tested, open, b);
        for (int64_t q = 0; q < open; ++q) accept[undecided[q]] = tested[q];
        for (int64_t p = 0; p < passes && e < count; ++p) {
            out[e] = xs[p];
            e += accept[p];
        }
        left = cut ? 1 : 0;
        if (cut) {
            uu[0] = uu[end - 1];
            ww[0] = ww[end - 1];
            yy[0] = yy[end - 1];
            whole[0] = whole[end - 1];
        }
    }
}

template <class U>
void draw_gamma(U& u, void* out, void* r, void* c, void* alpha, void* ar, void* ac) {
    const Shape sh = shape_of(r, c);
    if (sh.rows < 1 || sh.cols < 1) return;
    const Param a(alpha, ar, ac);
    auto* o = static_cast<double*>(out);
    int64_t total;
    if (__builtin_mul_overflow(sh.rows, sh.cols, &total)) return;
    Cursor at{0, 0, sh.cols};
    // A single alpha serves every element: one run.
    const bool single = a.rows == 1 && a.cols == 1;
    for (int64_t e = 0; e < total;) {
        const double x = a.at(at.i, at.j, sh.rows, sh.cols);
        const int64_t n = single ? total - e : run_length(at, total - e, [&](int64_t i, int64_t j) {
            return same_bits(a.at(i, j, sh.rows, sh.cols), x);
        });
        if (gamma_domain(x) && x > 1 && n >= SHORT_RUN) {
            gamma_large_run(u, x - 1, std::sqrt(3 * x - 0.75), o + e, n);
        } else {
            for (int64_t f = e; f < e + n; ++f)
                o[f] = gamma_domain(x) ? gamma_variate(u, x) : MISSING;
        }
        e += n;
    }
}

// Cheng's v = log(u1 / (1 - u1)) / scale, w = r exp(v), q = gamma v +
// s log((r + 1) / (w + 1)) - log 4 and x = w / (w + 1) of n pairs: the C
// library's log and exp in loops of their own, the quotients and products
// between them four at a time where the processor has AVX (correctly rounded
// either way, so the bits are those of one pair at a time).
void cheng_pairs_plain(const double* u1s, double* qs, double* xs, int64_t n, const BetaSetup& z,
                       double ln4) {
    for (int64_t i = 0; i < n; ++i) {
        const double u1 = u1s[i];
        const double v = std::log(u1 / (1 - u1)) / z.scale;
        const double w = z.r * std::exp(v);
        qs[i] = z.gamma * v + z.s * std::log((z.r + 1) / (w + 1)) - ln4;
        xs[i] = w / (w + 1);
    }
}

__attribute__((target("avx"))) void cheng_pairs_avx(const double* u1s, double* qs, double* xs,
                                                    int64_t n, const BetaSetup& z, double ln4) {
    double t[AHEAD / 2], v[AHEAD / 2];
    const __m256d one = _mm256_set1_pd(1.0), scale = _mm256_set1_pd(z.scale),
                  r = _mm256_set1_pd(z.r), r1 = _mm256_set1_pd(z.r + 1),
                  g = _mm256_set1_pd(z.gamma), s = _mm256_set1_pd(z.s), l4 = _mm256_set1_pd(ln4);
    const int64_t wide = n & ~int64_t{3};
    for (int64_t i = 0; i < wide; i += 4) {
        const __m256d u1 = _mm256_loadu_pd(u1s + i);
        _mm256_storeu_pd(t + i, _mm256_div_pd(u1, _mm256_sub_pd(one, u1)));
    }
    for (int64_t i = 0; i < wide; ++i) t[i] = std::log(t[i]);
    for (int64_t i = 0; i < wide; i += 4)
        _mm256_storeu_pd(v + i, _mm256_div_pd(_mm256_loadu_pd(t + i), scale));
    for (int64_t i = 0; i < wide; ++i) t[i] = std::exp(v[i]);
    for (int64_t i = 0; i < wide; i += 4) {
        const __m256d w = _mm256_mul_pd(r, _mm256_loadu_pd(t + i));
        const __m256d w1 = _mm256_add_pd(w, one);
        _mm256_storeu_pd(xs + i, _mm256_div_pd(w, w1));
        _mm256_storeu_pd(t + i, _mm256_div_pd(r1, w1));
    }
    for (int64_t i = 0; i < wide; ++i) t[i] = std::log(t[i]);
    for (int64_t i = 0; i < wide; i += 4) {
        const __m256d gv = _mm256_mul_pd(g, _mm256_loadu_pd(v + i));
        const __m256d sl = _mm256_mul_pd(s, _mm256_loadu_pd(t + i));
        _mm256_storeu_pd(qs + i, _mm256_sub_pd(_mm256_add_pd(gv, sl), l4));
    }
    cheng_pairs_plain(u1s + wide, qs + wide, xs + wide, n - wide, z, ln4);
}

void cheng_pairs(const double* u1s, double* qs, double* xs, int64_t n, const BetaSetup& z,
                 double ln4) {
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        cheng_pairs_avx(u1s, qs, xs, n, z, ln4);
    else
        cheng_pairs_plain(u1s, qs, xs, n, z, ln4);
}

// Cheng's algorithm for a run of count elements with one parameter pair,
// exactly as km_beta draws each of them: every pass draws two uniforms, so
// the buffer holds whole pairs, and each pair's logarithms and exponential
// are worked out ahead.
template <class U>
void beta_run(U& u, const BetaSetup& z, bool mirror, double* out, int64_t count) {
    constexpr int64_t PAIRS = AHEAD / 2;
    const double ln4 = std::log(4.0);
    double u1s[PAIRS], u2s[PAIRS], qs[PAIRS], xs[PAIRS];
    int64_t pos = 0, end = 0;
    for (int64_t e = 0; e < count;) {
        if (pos == end) {
            const int64_t left = count - e;
            const int64_t n = left < PAIRS ? left : PAIRS;
            for (int64_t i = 0; i < n; ++i) {
                u1s[i] = u();
                u2s[i] = u();
            }
            cheng_pairs(u1s, qs, xs, n, z, ln4);
            pos = 0;
            end = n;
        }
        const double u1 = u1s[pos], u2 = u2s[pos];
        const double q = qs[pos], x = xs[pos];
        ++pos;
        if (u1 < DBL_MIN) continue;
        const double zz = u1 * u1 * u2;
        if (zz <= 0) continue;
        if (u1 >= z.limit) {
            if (4 * zz <= std::pow(1 + 1 / z.r, z.s)) out[e++] = mirror ? 1 - 1.0 : 1.0;
            continue;
        }
        if (zz - 1 <= q || (!(zz - zz * q > 1) && std::log(zz) <= q)) out[e++] = mirror ? 1 - x : x;
    }
}

template <class U>
void draw_beta(U& u, void* out, void* r, void* c, void* pa, void* par, void* pac, void* pb,
               void* pbr, void* pbc) {
    const Shape sh = shape_of(r, c);
    if (sh.rows < 1 || sh.cols < 1) return;
    const Param pa_(pa, par, pac), pb_(pb, pbr, pbc);
    auto* o = static_cast<double*>(out);
    int64_t total;
    if (__builtin_mul_overflow(sh.rows, sh.cols, &total)) return;
    Cursor at{0, 0, sh.cols};
    for (int64_t e = 0; e < total;) {
        const double a = pa_.at(at.i, at.j, sh.rows, sh.cols),
                     b = pb_.at(at.i, at.j, sh.rows, sh.cols);
        const int64_t n = run_length(at, total - e, [&](int64_t i, int64_t j) {
            return same_bits(pa_.at(i, j, sh.rows, sh.cols), a) &&
                   same_bits(pb_.at(i, j, sh.rows, sh.cols), b);
        });
        const BetaSetup z = beta_setup(a, b);
        if (!z.ok) {
            for (int64_t f = e; f < e + n; ++f) o[f] = MISSING;
        } else if (n >= SHORT_RUN) {
            beta_run(u, z, b > a, o + e, n);
        } else {
            for (int64_t f = e; f < e + n; ++f) o[f] = km_beta(u, z, b > a);
        }
        e += n;
    }
}

template <class U>
void draw_negbin(U& u, void* out, void* r, void* c, void* pk, void* pkr, void* pkc, void* pp,
                 void* ppr, void* ppc) {
    const Shape sh = shape_of(r, c);
    const Param k_(pk, pkr, pkc), p_(pp, ppr, ppc);
    fill(static_cast<double*>(out), sh, u, [&](U& g, int64_t i, int64_t j) {
        const double k = k_.at(i, j, sh.rows, sh.cols), p = p_.at(i, j, sh.rows, sh.cols);
        return negbin_domain(k, p) ? km_negbin(g, k, p) : MISSING;
    });
}

template <class U>
void draw_poisson(U& u, void* out, void* r, void* c, void* pl, void* plr, void* plc) {
    const Shape sh = shape_of(r, c);
    const Param l_(pl, plr, plc);
    fill(static_cast<double*>(out), sh, u, [&](U& g, int64_t i, int64_t j) {
        const double lambda = l_.at(i, j, sh.rows, sh.cols);
        // 3 lambda must not overflow, or the envelope's scale is infinite.
        return lambda > 0 && std::isfinite(3 * lambda) ? poisson_variate(g, lambda) : MISSING;
    });
}

template <class U>
void draw_vonmises(U& u, void* out, void* r, void* c, void* pm, void* pmr, void* pmc, void* pk,
                   void* pkr, void* pkc) {
    const Shape sh = shape_of(r, c);
    const Param m_(pm, pmr, pmc), k_(pk, pkr, pkc);
    fill(static_cast<double*>(out), sh, u, [&](U& g, int64_t i, int64_t j) {
        const double mu = m_.at(i, j, sh.rows, sh.cols), kappa = k_.at(i, j, sh.rows, sh.cols);
        const double s = vonmises_s(kappa);
        if (!std::isfinite(mu) || std::isnan(s)) return MISSING;
        return wrap_angle(km_vonmises(g, kappa, s), mu);
    });
}

} // namespace

ORVIK_PROCEDURE int32_t rndgamdll_KM(void* state, void* out, void* r, void* c, void* alpha,
                                     void* ar, void* ac, void* status) {
    return with_km(state, status, [&](KmUniform& u) { draw_gamma(u, out, r, c, alpha, ar, ac); });
}

ORVIK_PROCEDURE int32_t rndgamdll_LC(void* state, void* out, void* r, void* c, void* alpha,
                                     void* ar, void* ac) {
    return with_lc(state, [&](LcUniform& u) { draw_gamma(u, out, r, c, alpha, ar, ac); });
}

ORVIK_PROCEDURE int32_t rndbetadll_KM(void* state, void* out, void* r, void* c, void* a, void* ar,
                                      void* ac, void* b, void* br, void* bc, void* status) {
    return with_km(state, status,
                   [&](KmUniform& u) { draw_beta(u, out, r, c, a, ar, ac, b, br, bc); });
}

ORVIK_PROCEDURE int32_t rndbetadll_LC(void* state, void* out, void* r, void* c, void* a, void* ar,
                                      void* ac, void* b, void* br, void* bc) {
    return with_lc(state, [&](LcUniform& u) { draw_beta(u, out, r, c, a, ar, ac, b, br, bc); });
}

ORVIK_PROCEDURE int32_t rndnbdll_KM(void* state, void* out, void* r, void* c, void* k, void* kr,
                                    void* kc, void* p, void* pr, void* pc, void* status) {
    return with_km(state, status,
                   [&](KmUniform& u) { draw_negbin(u, out, r, c, k, kr, kc, p, pr, pc); });
}

ORVIK_PROCEDURE int32_t rndnbdll_LC(void* state, void* out, void* r, void* c, void* k, void* kr,
                                    void* kc, void* p, void* pr, void* pc) {
    return with_lc(state, [&](LcUniform& u) { draw_negbin(u, out, r, c, k, kr, kc, p, pr, pc); });
}

ORVIK_PROCEDURE int32_t rndpdll_KM(void* state, void* out, void* r, void* c, void* lambda, void* lr,
                                   void* lc, void* status) {
    return with_km(state, status,
                   [&](KmUniform& u) { draw_poisson(u, out, r, c, lambda, lr, lc); });
}

ORVIK_PROCEDURE int32_t rndpdll_LC(void* state, void* out, void* r, void* c, void* lambda, void* lr,
                                   void* lc) {
    return with_lc(state, [&](LcUniform& u) { draw_poisson(u, out, r, c, lambda, lr, lc); });
}

ORVIK_PROCEDURE int32_t rndvmdll_KM(void* state, void* out, void* r, void* c, void* mu, void* mr,
                                    void* mc, void* kappa, void* kr, void* kc, void* status) {
    return with_km(state, status,
                   [&](KmUniform& u) { draw_vonmises(u, out, r, c, mu, mr, mc, kappa, kr, kc); });
}

ORVIK_PROCEDURE int32_t rndvmdll_LC(void* state, void* out, void* r, void* c, void* mu, void* mr,
                                    void* mc, void* kappa, void* kr, void* kc) {
    return with_lc(state,
                   [&](LcUniform& u) { draw_vonmises(u, out, r, c, mu, mr, mc, kappa, kr, kc); });
}
