// Rayleigh numbers by inversion, beta numbers by the shape region (Johnk's
// method when both shapes are below 1, Cheng's BB when both exceed 1,
// Atkinson's switching method when one is below 1 and the other not, Cheng's
// BC when the smaller shape is 1) and lognormal numbers from Box-Muller pairs
// of normal numbers.
#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "draw_one.h"
#include "exp_lanes.h"
#include "log1p_lanes.h"
#include "log_lanes.h"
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

// Johnk: x = u^(1/p), y = v^(1/q) until x + y <= 1, in logarithms so that
// small shapes do not underflow; the result is x / (x + y).
double beta_johnk(vsl::OneAtATime& src, double p, double q) {
    while (src.status == VSL_STATUS_OK) {
        const double lx = std::log(src.open()) / p;
        const double ly = std::log(src.open()) / q;
        const double top = std::max(lx, ly);
        const double s = top + std::log(std::exp(lx - top) + std::exp(ly - top));
        if (s <= 0.0) return std::exp(lx - s);
    }
    return 0.0;
}

// Cheng's BB for min(p, q) > 1; its constants are made once a call.
struct ChengBB {
    ChengBB(double p, double q)
        : p(p), a(std::min(p, q)), b(std::max(p, q)), alpha(a + b),
          beta(std::sqrt((alpha - 2.0) / (2.0 * a * b - alpha))), gamma(a + 1.0 / beta) {}
    double p, a, b, alpha, beta, gamma;
};

double beta_cheng_bb(vsl::OneAtATime& src, const ChengBB& k) {
    const double p = k.p, a = k.a, b = k.b, alpha = k.alpha, beta = k.beta, gamma = k.gamma;
    while (src.status == VSL_STATUS_OK) {
        const double u1 = src.open(), u2 = src.open();
        const double v = beta * std::log(u1 / (1.0 - u1));
        const double w = a * std::exp(v);
        const double z = u1 * u1 * u2;
        const double r = gamma * v - 1.3862943611198906;
        const double s = a + r - w;
        bool accept = s + 2.6094379124341003 >= 5.0 * z;
        if (!accept) {
            const double t = std::log(z);
            accept = s > t || r + alpha * std::log(alpha / (b + w)) >= t;
        }
        if (accept) {
            if (std::isinf(w)) return a == p ? 1.0 : 0.0;
            return a == p ? w / (b + w) : b / (b + w);
        }
    }
    return 0.0;
}

// Cheng's BB for n variates, emit(x) for each: the candidates (two words
// each, as beta_cheng_bb takes them) of up to kPairs at a time with their
// logarithms and exponentials made in loops of their own (in lanes), then taken in
// order by the same test, and only the words of the candidates looked at
// taken from the stream. A candidate whose words straddle two blocks, and a
// generator read number by number, go through beta_cheng_bb.
template <class Emit>
void beta_cheng_bb_runs(vsl::OneAtATime& src, const ChengBB& k, int n, Emit emit) {
    constexpr int kPairs = 64;
    const double p = k.p, a = k.a, b = k.b, alpha = k.alpha, beta = k.beta, gamma = k.gamma;
    double u1s[kPairs], u2s[kPairs], vs[kPairs], ws[kPairs], lz[kPairs], lq[kPairs];
    int done = 0;
    while (done < n && src.status == VSL_STATUS_OK) {
        const uint32_t* words = nullptr;
        const int pairs = src.peek(&words, 2 * kPairs) / 2;
        if (pairs == 0) {
            const double x = beta_cheng_bb(src, k);
            if (src.status != VSL_STATUS_OK) return;
            emit(x);
            ++done;
            continue;
        }
        for (int j = 0; j < pairs; ++j) {
            u1s[j] = vsl::OneAtATime::open_of(words[2 * j]);
            u2s[j] = vsl::OneAtATime::open_of(words[2 * j + 1]);
        }
        // The logarithms and exponentials in lanes (the bits of log and exp).
        for (int j = 0; j < pairs; ++j) vs[j] = u1s[j] / (1.0 - u1s[j]);
        vsl::log_of(vs, vs, pairs);
        for (int j = 0; j < pairs; ++j) vs[j] = beta * vs[j];
        vsl::exp_of(vs, ws, pairs);
        for (int j = 0; j < pairs; ++j) ws[j] = a * ws[j];
        // The logarithms of the test past its squeeze, which fails for many
        // candidates, made for all of them: ln z and ln(alpha / (b + w)).
        for (int j = 0; j < pairs; ++j) lz[j] = u1s[j] * u1s[j] * u2s[j];
        vsl::log_of(lz, lz, pairs);
        for (int j = 0; j < pairs; ++j) lq[j] = alpha / (b + ws[j]);
        vsl::log_of(lq, lq, pairs);
        int j = 0;
        while (j < pairs && done < n) {
            const double u1 = u1s[j], u2 = u2s[j], v = vs[j], w = ws[j];
            const double t = lz[j], lnq = lq[j];
            ++j;
            const double z = u1 * u1 * u2;
            const double r = gamma * v - 1.3862943611198906;
            const double s = a + r - w;
            const bool accept = s + 2.6094379124341003 >= 5.0 * z || s > t || r + alpha * lnq >= t;
            if (accept) {
                emit(std::isinf(w) ? (a == p ? 1.0 : 0.0) : a == p ? w / (b + w) : b / (b + w));
                ++done;
            }
        }
        src.take(2 * j);
    }
}

// Cheng's BC for min(p, q) = 1; its constants are made once a call.
struct ChengBC {
    ChengBC(double p, double q)
        : p(p), a(std::max(p, q)), b(std::min(p, q)), alpha(a + b), beta(1.0 / b),
          delta(1.0 + a - b), k1(delta * (0.0138889 + 0.0416667 * b) / (a * beta - 0.777778)),
          k2(0.25 + (0.5 + 0.25 / delta) * b) {}
    double p, a, b, alpha, beta, delta, k1, k2;
};

double beta_cheng_bc(vsl::OneAtATime& src, const ChengBC& k) {
    const double p = k.p, a = k.a, b = k.b, alpha = k.alpha, beta = k.beta;
    const double k1 = k.k1, k2 = k.k2;
    while (src.status == VSL_STATUS_OK) {
        const double u1 = src.open(), u2 = src.open();
        double z;
        bool sure = false;
        if (u1 < 0.5) {
            const double y = u1 * u2;
            z = u1 * y;
            if (0.25 * u2 + z - y >= k1) continue;
        } else {
            z = u1 * u1 * u2;
            if (z <= 0.25) {
                sure = true;
            } else if (z >= k2) {
                continue;
            }
        }
        const double v = beta * std::log(u1 / (1.0 - u1));
        const double w = a * std::exp(v);
        if (!sure && alpha * (std::log(alpha / (b + w)) + v) - 1.3862943611198906 < std::log(z))
            continue;
        if (std::isinf(w)) return a == p ? 1.0 : 0.0;
        return a == p ? w / (b + w) : b / (b + w);
    }
    return 0.0;
}

// Atkinson's switching method for a < 1 <= b: the density x^(a-1) (1-x)^(b-1)
// lies below x^(a-1) on [0, t] and below t^(a-1) (1-x)^(b-1) on [t, 1]; one
// uniform picks the piece by its mass and, rescaled, inverts that piece's
// envelope, a second accepts by the ratio of density to envelope. The switch
// t = (1 - a) / (b + 1 - a) keeps the acceptance high over the region.
// Returns x and sets *complement to 1 - x, each computed without
// cancellation on its own side.
// Its constants are made once a call.
struct Atkinson {
    Atkinson(double a, double b)
        : a(a), b(b), t((1.0 - a) / (b + 1.0 - a)), ln_t(std::log(t)), ln_1t(std::log1p(-t)),
          // The first piece's share: (t^a / a) / (t^a / a + t^(a-1) (1-t)^b / b).
          share(b * t / (b * t + a * std::exp(b * ln_1t))) {}
    double a, b, t, ln_t, ln_1t, share;
};

double beta_atkinson(vsl::OneAtATime& src, const Atkinson& k, double* complement) {
    const double a = k.a, b = k.b, ln_t = k.ln_t, ln_1t = k.ln_1t, share = k.share;
    while (src.status == VSL_STATUS_OK) {
        const double u = src.open();
        const double ln_v = std::log(src.open());
        if (u <= share) {
            const double x = std::exp(ln_t + std::log(u / share) / a);
            if (ln_v <= (b - 1.0) * std::log1p(-x)) {
                *complement = 1.0 - x;
                return x;
            }
        } else {
            const double y = std::exp(ln_1t + std::log((1.0 - u) / (1.0 - share)) / b);
            if (ln_v <= (a - 1.0) * (std::log1p(-y) - ln_t)) {
                *complement = y;
                return 1.0 - y;
            }
        }
    }
    *complement = 1.0;
    return 0.0;
}

// r[k] = a + beta sqrt(-r[k]) of the logarithms r[k], floored at a when
// accurate, for the leading multiple of two (four) elements of n, whose
// count is returned: the same correctly rounded operations as one at a
// time, in lanes.
int rayleigh_of_logs2(double* r, int n, double a, double beta, bool accurate) {
    const __m128d va = _mm_set1_pd(a), vbeta = _mm_set1_pd(beta), sign = _mm_set1_pd(-0.0);
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        const __m128d e = _mm_xor_pd(_mm_loadu_pd(r + k), sign); // -ln(1 - u)
        __m128d x = _mm_add_pd(va, _mm_mul_pd(vbeta, _mm_sqrt_pd(e)));
        if (accurate) {
            const __m128d below = _mm_cmplt_pd(x, va);
            x = _mm_or_pd(_mm_and_pd(below, va), _mm_andnot_pd(below, x));
        }
        _mm_storeu_pd(r + k, x);
    }
    return k;
}

__attribute__((target("avx"))) int rayleigh_of_logs4(double* r, int n, double a, double beta,
                                                     bool accurate) {
    const __m256d va = _mm256_set1_pd(a), vbeta = _mm256_set1_pd(beta), sign = _mm256_set1_pd(-0.0);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d e = _mm256_xor_pd(_mm256_loadu_pd(r + k), sign); // -ln(1 - u)
        __m256d x = _mm256_add_pd(va, _mm256_mul_pd(vbeta, _mm256_sqrt_pd(e)));
        if (accurate) x = _mm256_blendv_pd(x, va, _mm256_cmp_pd(x, va, _CMP_LT_OQ));
        _mm256_storeu_pd(r + k, x);
    }
    return k;
}

} // namespace

int vdRngRayleigh(int method, VslStream* stream, int n, double* r, double a, double beta) {
    if (int st = check(stream, n, r)) return st;
    if ((method & ~VSL_RNG_METHOD_ACCURATE_FLAG) != 0 || !std::isfinite(a) || !positive(beta))
        return VSL_ERROR_BADARGS;
    vsl::touch_pages(r, n);
    if (int st = stream->gen->open_uniform(r, n)) return st;
    const bool accurate = method & VSL_RNG_METHOD_ACCURATE_FLAG;
    // x = a + beta sqrt(-ln(1 - u)), floored at a when accurate. In runs that
    // stay in the cache: the logarithms first, then the square roots,
    // products, sums and floors several at a time, each correctly rounded as
    // one at a time is, so that the square root does not hold up the next
    // logarithm.
    static const bool four = __builtin_cpu_supports("avx");
    vsl::in_cached_runs(n, [&](int i, int end) {
        vsl::log1p_negated(r + i, r + i, end - i);
        const int k = four ? rayleigh_of_logs4(r + i, end - i, a, beta, accurate) + i
                           : rayleigh_of_logs2(r + i, end - i, a, beta, accurate) + i;
        for (int j = k; j < end; ++j) {
            const double x = a + beta * std::sqrt(-r[j]);
            r[j] = accurate && x < a ? a : x;
        }
    });
    return VSL_STATUS_OK;
}

int vdRngBeta(int method, VslStream* stream, int n, double* r, double p, double q, double a,
              double beta) {
    if (int st = check(stream, n, r)) return st;
    if ((method & ~VSL_RNG_METHOD_ACCURATE_FLAG) != 0 || !positive(p) || !positive(q) ||
        !std::isfinite(a) || !positive(beta))
        return VSL_ERROR_BADARGS;
    const bool accurate = method & VSL_RNG_METHOD_ACCURATE_FLAG;
    vsl::OneAtATime src{stream, n};
    // One loop per shape region, with the region's constants made once.
    const auto fill = [&](auto draw) {
        for (int i = 0; i < n; ++i) {
            double x = draw();
            if (src.status) return src.status;
            x = a + beta * x;
            if (accurate) x = std::min(std::max(x, a), a + beta);
            r[i] = x;
        }
        return int(VSL_STATUS_OK);
    };
    if (p < 1.0 && q < 1.0) return fill([&] { return beta_johnk(src, p, q); });
    if (p > 1.0 && q > 1.0) {
        const ChengBB bb(p, q);
        int i = 0;
        beta_cheng_bb_runs(src, bb, n, [&](double x) {
            x = a + beta * x;
            if (accurate) x = std::min(std::max(x, a), a + beta);
            r[i++] = x;
        });
        return src.status;
    }
    if (p < 1.0) {
        const Atkinson atkinson(p, q);
        return fill([&] {
            double rest;
            return beta_atkinson(src, atkinson, &rest);
        });
    }
    if (q < 1.0) {
        const Atkinson atkinson(q, p);
        return fill([&] {
            double x;
            beta_atkinson(src, atkinson, &x);
            return x;
        });
    }
    const ChengBC bc(p, q);
    return fill([&] { return beta_cheng_bc(src, bc); });
}

int vdRngLognormal(int method, VslStream* stream, int n, double* r, double mean, double sigma,
                   double a, double beta) {
    if (int st = check(stream, n, r)) return st;
    if ((method & ~VSL_RNG_METHOD_ACCURATE_FLAG) != VSL_RNG_METHOD_LOGNORMAL_BOXMULLER2 &&
        (method & ~VSL_RNG_METHOD_ACCURATE_FLAG) != VSL_RNG_METHOD_LOGNORMAL_ICDF)
        return VSL_ERROR_BADARGS;
    if (!std::isfinite(mean) || !positive(sigma) || !std::isfinite(a) || !positive(beta))
        return VSL_ERROR_BADARGS;
    // Box-Muller gives its normal numbers in pairs; a call of an odd count
    // uses the first of its last pair and drops the second, so only even
    // counts match the numbers of longer calls.
    const int normal_method =
        (method & ~VSL_RNG_METHOD_ACCURATE_FLAG) == VSL_RNG_METHOD_LOGNORMAL_ICDF
            ? VSL_RNG_METHOD_GAUSSIAN_ICDF
            : VSL_RNG_METHOD_GAUSSIAN_BOXMULLER2;
    if (int st = vdRngGaussian(normal_method, stream, n, r, mean, sigma)) return st;
    const bool accurate = method & VSL_RNG_METHOD_ACCURATE_FLAG;
    // x = a + beta exp(z), floored at a when accurate: the exponentials of
    // a run that stays in the cache first (in lanes, the bits of exp), then
    // the products and sums.
    vsl::in_cached_runs(n, [&](int i, int end) {
        vsl::exp_of(r + i, r + i, end - i);
        for (int k = i; k < end; ++k) {
            const double x = a + beta * r[k];
            r[k] = accurate && x < a ? a : x;
        }
    });
    return VSL_STATUS_OK;
}

} // namespace mkl
