// Standard normal probabilities and their logarithms, accurate far into the
// tails: lncdfndll, lncdfncdll (log of the lower and upper tail), cdfn2dll and
// lncdfn2dll (an interval and its log) and lncdfbvndll (log of the bivariate
// normal lower orthant).
//
// The series and continued fractions stop when a new value no longer differs
// from an earlier one in floating point, not on a tolerance, and the continued
// fraction rescales its convergents by 1e-100 rather than working in logs.
// Everything here reads only constant tables, so calls may run concurrently.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include <immintrin.h>

#include "common/procedures.h"

// The lanes and their one-at-a-time forms must round alike, and the streams
// and tails must not change with the build's target flags: no contraction of
// a multiply and an add into one fused operation, even where the target has
// it (the fused operations the code names itself are unaffected).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

constexpr double INV_SQRT_2PI = 0.3989422804014327;
constexpr double INV_2PI = 0.15915494309189535;
constexpr double INV_4PI = 0.07957747154594767;

double density(double x) {
    return INV_SQRT_2PI * std::exp(-x * x / 2);
}

// The upper tail Q(a), a > 0, by the continued fraction's forward three-term
// recurrence; phi is the density at a (or the bare constant for the scaled
// tail). With large set, the values are 1 - Q(a).
double tail_fraction(double x, double a, double phi, bool large) {
    const double x2 = x * x;
    double a_prev = phi, b_prev = a;
    double a_cur = (x2 + 2) * phi, b_cur = (x2 + 3) * a;
    auto value = [large](double num, double den) { return large ? 1 - num / den : num / den; };
    double v_older = value(a_prev, b_prev);
    double v_old = value(a_cur, b_cur);
    if (v_old + 1 == v_old || v_old == v_older) return v_old;
    for (int n = 1;; ++n) {
        const double bn = x2 + 3 + 4.0 * n;
        const double cn = -(2.0 * n) * (2.0 * n + 1);
        const double a_next = bn * a_cur + cn * a_prev;
        const double b_next = bn * b_cur + cn * b_prev;
        a_prev = a_cur;
        b_prev = b_cur;
        a_cur = a_next;
        b_cur = b_next;
        if (b_cur > 1e100) {
            a_prev *= 1e-100;
            b_prev *= 1e-100;
            a_cur *= 1e-100;
            b_cur *= 1e-100;
        }
        const double v = value(a_cur, b_cur);
        if (v == v_old || v == v_older) return v;
        v_older = v_old;
        v_old = v;
    }
}

// The integral of the density from 0 to a: s + s x^2/3 + s x^4/(3 5) + ...
// with s = a phi, summed until the sum stops changing.
double centre_series(double x, double a, double phi) {
    const double s = a * phi;
    if (s == 0) return 0;
    const double x2 = x * x;
    double sum = s, term = s;
    for (double k = 3;; k += 2) {
        term = term * x2 / k;
        const double next = sum + term;
        if (next == sum) return sum;
        sum = next;
    }
}

// What normal_tail does for x: a value at once, the continued fraction of
// a (phi the density at x; of the large tail when large is set), or the
// centre series, 0.5 + S when large is set and 0.5 - S otherwise.
enum class TailWay : uint8_t { DIRECT, FRACTION, SERIES };

struct TailSetup {
    TailWay way;
    double value, a, phi;
    bool large;
};

// The tails decided before the density: true with the value in *value.
bool tail_at_once(int upper, double x, double* value) {
    if (!upper) {
        if (x > 8.3) return *value = 1.0, true;
        if (x < -40) return *value = 0.0, true;
    } else {
        if (x < -8.3) return *value = 1.0, true;
        if (x > 40) return *value = 0.0, true;
    }
    if (std::fabs(x) < 1e-20) return *value = 0.5, true;
    return false;
}

// The rest of the set-up, phi being the density at x.
inline __attribute__((always_inline)) TailSetup tail_setup_with(int upper, double x, double phi) {
    constexpr TailWay D = TailWay::DIRECT;
    const double a = std::fabs(x);
    if ((x > 0) == (upper != 0)) {
        if (phi / a == 0) return {D, 0.0, 0, 0, false};
        if (a > 1.8) return {TailWay::FRACTION, 0, a, phi, false};
        return {TailWay::SERIES, 0, a, phi, false};
    }
    if (1 - phi / a == 1.0) return {D, 1.0, 0, 0, false};
    if (a > 2.8) return {TailWay::FRACTION, 0, a, phi, true};
    return {TailWay::SERIES, 0, a, phi, true};
}

TailSetup tail_setup(int upper, double x) {
    double value;
    if (tail_at_once(upper, x, &value)) return {TailWay::DIRECT, value, 0, 0, false};
    return tail_setup_with(upper, x, density(x));
}

// A tail's rounding below 0 or above 1 clipped.
double clip_tail(double r) {
    if (r > -1 && r < 0) r = 0.0;
    if (r > 1) r = 1.0;
    return r;
}

// Phi(x) when upper is 0, Q(x) = 1 - Phi(x) when it is 1.
double normal_tail(int upper, double x) {
    const TailSetup t = tail_setup(upper, x);
    switch (t.way) {
    case TailWay::DIRECT:
        return clip_tail(t.value);
    case TailWay::FRACTION:
        return clip_tail(tail_fraction(x, t.a, t.phi, t.large));
    default:
        const double sum = centre_series(x, t.a, t.phi);
        return clip_tail(t.large ? 0.5 + sum : 0.5 - sum);
    }
}

double lower(double x) {
    return normal_tail(0, x);
}
double upper(double x) {
    return normal_tail(1, x);
}

// Q(|x|) exp(x^2/2), the tail without its exponential.
double normal_tail_scaled(double x) {
    const double a = std::fabs(x);
    if (a > 1e10) return INV_SQRT_2PI / a;
    return tail_fraction(x, a, INV_SQRT_2PI, false);
}

// log(1 - t) for a small t: -(t + t^2/2 + t^3/3 + ...) until the sum stops
// changing.
double log_one_minus(double t) {
    double sum = -t, power = t;
    for (double k = 2;; ++k) {
        power *= t;
        const double next = sum - power / k;
        if (next == sum) return sum;
        sum = next;
    }
}

// Phi(x + h) - Phi(x) for a short step h by Taylor expansion about x, the
// derivatives of the density by d(k+1) = -(x d(k) + k d(k-1)).
double normal_interval_series(double x, double h) {
    double d;
    if (std::fabs(x) > 40)
        d = 0;
    else if (std::fabs(x) < 1e-10)
        d = INV_SQRT_2PI;
    else
        d = density(x);
    double power = h; // h^(k+1) / (k+1)!
    double sum = d * h;
    if (sum == 0) return 0;
    double d_before = 0;
    double k = 0;
    auto next_term = [&] {
        const double dn = -(x * d + k * d_before);
        k += 1;
        power = power * h / (k + 1);
        d_before = d;
        d = dn;
        return dn * power;
    };
    for (;;) {
        const double t1 = next_term();
        const double t2 = next_term();
        const double next = sum + t1 + t2;
        if (next == sum) return sum;
        sum = next;
    }
}

// Composite Simpson value of Owen's T integrand over [0, a] in n steps.
double owens_t_simpson(int n, double h, double a) {
    const double step = a / n;
    const double h2 = h * h;
    auto f = [h2](double t) { return std::exp(-h2 * t * t / 2) / (1 + t * t); };
    double sum = 1;
    for (int i = 1; i < n; i += 2) sum += 4 * f(i * step) + 2 * f((i + 1) * step);
    sum -= f(a);
    return std::exp(-h2 / 2) * 0.333333333333333 * step * INV_2PI * sum;
}

constexpr double SIMPSON_LIMITS[] = {0.059, 0.104, 0.146, 0.186, 0.227, 0.268, 0.31,
                                     0.353, 0.403, 0.458, 0.523, 0.611, 0.89,  1};

// Owen's T(h, a) = 1/(2 pi) int_0^a exp(-h^2 (1 + t^2)/2) / (1 + t^2) dt.
double owens_t(double h, double a) {
    const bool negate = a < 0;
    a = std::fabs(a);
    h = std::fabs(h);
    double t;
    if (a > 1) {
        const double p = lower(h);
        double ha;
        if (h > DBL_MAX / a)
            ha = DBL_MAX;
        else if (h == 0)
            ha = 0;
        else
            ha = h * a;
        const double q = lower(ha);
        t = (p + q) / 2 - p * q - owens_t(ha, 1 / a);
        if (t < 0) t = 0;
    } else if (h > 7) {
        t = 0;
    } else {
        const double t0 = std::atan(a) * INV_2PI;
        if (a <= 6.28e-10) {
            t = t0;
        } else {
            int n = 28;
            for (int i = 0; i < 14; ++i)
                if (a <= SIMPSON_LIMITS[i]) {
                    n = 2 * (i + 1);
                    break;
                }
            t = std::fmin(t0, owens_t_simpson(n, h, a));
            if (t < 0) t = 0;
        }
    }
    return negate ? -t : t;
}

// Gauss-Legendre rules of 6, 12 and 20 points: the weights of each pair,
// and the negative nodes of the 20-point rule (the 6- and 12-point rules
// serve only where every integrand value is 1, below).
constexpr double LEGENDRE6_W[] = {0.1713244923791705, 0.3607615730481384, 0.4679139345726904};
constexpr double LEGENDRE12_W[] = {0.04717533638651177, 0.1069393259953183, 0.1600783285433464,
                                   0.2031674267230659,  0.2334925365383547, 0.2491470458134029};
constexpr double LEGENDRE20_X[] = {-0.9931285991850949, -0.9639719272779138, -0.9122344282513259,
                                   -0.8391169718222188, -0.7463319064601508, -0.6360536807265150,
                                   -0.5108670019508271, -0.3737060887154196, -0.2277858511416451,
                                   -0.07652652113349733};
constexpr double LEGENDRE20_W[] = {0.01761400713915212, 0.04060142980038694, 0.06267204833410906,
                                   0.08327674157670475, 0.1019301198172404,  0.1181945319615184,
                                   0.1316886384491766,  0.1420961093183821,  0.1491729864726037,
                                   0.1527533871307259};

// P(X <= 0, Y <= 0) for correlation rho (Drezner and Wesolowsky's method with
// both limits 0, where every integrand value of the small-rho rule is 1).
double bvn_zero_limits(double rho) {
    const double ar = std::fabs(rho);
    if (ar == 0) return 0.25;
    if (ar < 0.925) {
        const double* w = LEGENDRE20_W;
        int pairs = 10;
        if (ar < 0.3) {
            w = LEGENDRE6_W;
            pairs = 3;
        } else if (ar < 0.75) {
            w = LEGENDRE12_W;
            pairs = 6;
        }
        double total = 0;
        for (int i = 0; i < pairs; ++i) total += 2 * w[i];
        return 0.25 + std::asin(rho) * total * INV_4PI;
    }
    if (ar < 1) {
        const double s = (1 - rho) * (1 + rho);
        const double a = std::sqrt(s);
        double sum = a * (1 + s / 6 + 0.375 * s * s / 5);
        const double half = a / 2;
        for (int i = 0; i < 10; ++i)
            for (double sign : {-1.0, 1.0}) {
                const double root = half * (sign * LEGENDRE20_X[i] + 1);
                const double xs = root * root;
                const double rs = std::sqrt(1 - xs);
                sum += half * LEGENDRE20_W[i] * (1 / rs - (1 + 0.5 * xs * (1 + 0.75 * xs)));
            }
        const double v = -sum / (2 * M_PI);
        return rho > 0 ? v + 0.5 : -v;
    }
    return rho > 0 ? 0.5 : 0;
}

bool is_nan(const double* p) {
    return std::isnan(*p);
}

// One operand of an element-by-element procedure, by its own shape: full,
// a row vector, a column vector or a scalar. When the result has one column
// it is walked as a single run and the operand steps only if it has rows.
struct Operand {
    const double* data;
    int64_t rows, cols;

    Operand(const void* d, const void* r, const void* c)
        : data(static_cast<const double*>(d)),
          rows(procs::to_count(*static_cast<const double*>(r))),
          cols(procs::to_count(*static_cast<const double*>(c))) {}

    const double* at(int64_t i, int64_t j, int64_t result_cols) const {
        if (result_cols == 1) return data + (rows > 1 ? i : 0);
        return data + (rows > 1 ? i * cols : 0) + (cols > 1 ? j : 0);
    }
};

// Walks an r x c result, handing f the output cell and the operand cells.
template <class F, class... Ops>
void each_element(void* out, const void* r, const void* c, F&& f, const Ops&... ops) {
    const int64_t rows = procs::to_count(*static_cast<const double*>(r));
    const int64_t cols = procs::to_count(*static_cast<const double*>(c));
    if (rows < 1 || cols < 1) return;
    auto* o = static_cast<double*>(out);
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) f(o + i * cols + j, ops.at(i, j, cols)...);
}

// The interval Phi(x + dx) - Phi(x) taken from the two tails that keep it
// accurate: the upper tails when the interval lies right of zero.
double interval_by_tails(double x, double dx) {
    const double ax = std::fabs(x);
    const double s = x + dx;
    if ((s >= 0 && x >= 0) || (std::fabs(s) > ax && s > 0) || (ax > std::fabs(s) && x > 0))
        return lower(-x) - lower(-s);
    return lower(s) - lower(x);
}

bool short_step(double x, double dx) {
    const double ax = std::fabs(x), ad = std::fabs(dx);
    return (ax < 1 && ad <= 1) || (ax >= 1 && ad <= 1 / ax);
}

bool far_tail(double x, double dx) {
    return (x > 100 && dx > 0) || (x < -100 && dx < 0);
}

bool both_huge(double x, double dx) {
    return std::fabs(x) >= 1e300 && std::fabs(dx) >= 1e300;
}

// The bivariate terms shared by the probability and its complement.
struct BvnTerms {
    double t1, t2, delta;
};

BvnTerms bvn_terms(double x, double y, double rho) {
    const double r = 1 / std::sqrt(1 - rho * rho);
    const bool apart = (x < 0 && y >= 0) || (y < 0 && x >= 0);
    return {owens_t(x, (y - rho * x) * r / x), owens_t(y, (x - rho * y) * r / y),
            apart ? 0.5 : 0.0};
}

double log_bvn(double x, double y, double rho) {
    if (std::fabs(rho) > 1) return procs::missing_value();
    const bool zeros = std::fabs(x) <= 1e-20 && std::fabs(y) <= 1e-20;
    double p;
    BvnTerms terms{};
    if (rho == -1) {
        p = x + y < 0 ? 1e-15 : lower(x) + lower(y) - 1;
    } else if (rho == 1) {
        p = lower(std::fmin(x, y));
    } else if (zeros) {
        p = bvn_zero_limits(rho);
    } else {
        terms = bvn_terms(x, y, rho);
        p = (lower(x) + lower(y)) / 2 - terms.t1 - terms.t2 - terms.delta;
    }
    if (p < 1e-15) p = 1e-15;
    if (p < 0.99999) return std::log(p);
    double q;
    if (rho == -1)
        q = upper(x) + upper(y);
    else if (rho == 1)
        q = upper(std::fmin(x, y));
    else
        q = (upper(x) + upper(y)) / 2 + terms.t1 + terms.t2 + terms.delta;
    return log_one_minus(q);
}

// Continued fractions of many tails at once, four to a group: each lane
// runs the scalar recurrence's operations in its order (no fused
// multiply-add) and keeps the value at which its own tail stops, so a tail
// comes out as tail_fraction gives it, bit for bit; the group iterates until
// its slowest lane has stopped. The queue is taken in order of |x| by bins,
// since the count of steps falls with |x|, so that a group's lanes stop
// close together.
constexpr int64_t BLOCK = 256;

struct FractionQueue {
    const double *x, *a, *phi;
    const uint8_t* large;
    double* out;
    int64_t n;
};

// G groups of four tails side by side, so that the recurrences of one
// group run while another's wait on their products; count (up to 4 G) says
// how many of at are tails, and the spare lanes repeat the last. LARGE: the
// tails are all large ones (1 - A / B), else all small ones.
template <int G, bool LARGE>
__attribute__((target("avx2"))) void fraction_groups(const FractionQueue& q, const int64_t* at,
                                                     int count) {
    const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0), three = _mm256_set1_pd(3.0),
                  four = _mm256_set1_pd(4.0), big = _mm256_set1_pd(1e100),
                  small = _mm256_set1_pd(1e-100), sign = _mm256_set1_pd(-0.0);
    auto value = [one](__m256d num, __m256d den) __attribute__((target("avx2"))) {
        const __m256d quotient = _mm256_div_pd(num, den);
        return LARGE ? _mm256_sub_pd(one, quotient) : quotient;
    };
    __m256d x3[G], a_prev[G], b_prev[G], a_cur[G], b_cur[G], v_older[G], v_old[G], result[G],
        live[G];
    // A full run of neighbours in the queue (a sorted input) loads and
    // stores its lanes at once.
    const bool run = count == 4 * G && at[4 * G - 1] - at[0] == 4 * G - 1;
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
        __m256d x, a, phi;
        if (run) {
            x = _mm256_loadu_pd(q.x + at[0] + 4 * g);
            a = _mm256_loadu_pd(q.a + at[0] + 4 * g);
            phi = _mm256_loadu_pd(q.phi + at[0] + 4 * g);
        } else {
            int64_t i[4];
            for (int l = 0; l < 4; ++l) i[l] = at[4 * g + l < count ? 4 * g + l : count - 1];
            x = _mm256_setr_pd(q.x[i[0]], q.x[i[1]], q.x[i[2]], q.x[i[3]]);
            a = _mm256_setr_pd(q.a[i[0]], q.a[i[1]], q.a[i[2]], q.a[i[3]]);
            phi = _mm256_setr_pd(q.phi[i[0]], q.phi[i[1]], q.phi[i[2]], q.phi[i[3]]);
        }
        const __m256d x2 = _mm256_mul_pd(x, x);
        x3[g] = _mm256_add_pd(x2, three);
        a_prev[g] = phi;
        b_prev[g] = a;
        a_cur[g] = _mm256_mul_pd(_mm256_add_pd(x2, two), phi);
        b_cur[g] = _mm256_mul_pd(x3[g], a);
        v_older[g] = value(a_prev[g], b_prev[g]);
        v_old[g] = value(a_cur[g], b_cur[g]);
        // A first value that is not finite or repeats the one before stops
        // the tail before the recurrence.
        const __m256d stop0 =
            _mm256_or_pd(_mm256_cmp_pd(_mm256_add_pd(v_old[g], one), v_old[g], _CMP_EQ_OQ),
                         _mm256_cmp_pd(v_old[g], v_older[g], _CMP_EQ_OQ));
        result[g] = v_old[g];
        live[g] = _mm256_andnot_pd(stop0, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
    }
    auto any_live = [&]() __attribute__((target("avx2"))) {
        __m256d l = live[0];
#pragma GCC unroll 4
        for (int g = 1; g < G; ++g) l = _mm256_or_pd(l, live[g]);
        return _mm256_movemask_pd(l) != 0;
    };
    __m256d n = one;
    while (any_live()) {
        const __m256d twice = _mm256_mul_pd(two, n);
        const __m256d cn = _mm256_mul_pd(_mm256_xor_pd(twice, sign), _mm256_add_pd(twice, one));
        const __m256d four_n = _mm256_mul_pd(four, n);
        __m256d rescale[G], over = _mm256_setzero_pd();
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            const __m256d bn = _mm256_add_pd(x3[g], four_n);
            const __m256d a_next =
                _mm256_add_pd(_mm256_mul_pd(bn, a_cur[g]), _mm256_mul_pd(cn, a_prev[g]));
            const __m256d b_next =
                _mm256_add_pd(_mm256_mul_pd(bn, b_cur[g]), _mm256_mul_pd(cn, b_prev[g]));
            a_prev[g] = a_cur[g];
            b_prev[g] = b_cur[g];
            a_cur[g] = a_next;
            b_cur[g] = b_next;
            rescale[g] = _mm256_cmp_pd(b_cur[g], big, _CMP_GT_OQ);
            over = _mm256_or_pd(over, rescale[g]);
        }
        if (_mm256_movemask_pd(over)) {
#pragma GCC unroll 4
            for (int g = 0; g < G; ++g) {
                a_prev[g] =
                    _mm256_blendv_pd(a_prev[g], _mm256_mul_pd(a_prev[g], small), rescale[g]);
                b_prev[g] =
                    _mm256_blendv_pd(b_prev[g], _mm256_mul_pd(b_prev[g], small), rescale[g]);
                a_cur[g] = _mm256_blendv_pd(a_cur[g], _mm256_mul_pd(a_cur[g], small), rescale[g]);
                b_cur[g] = _mm256_blendv_pd(b_cur[g], _mm256_mul_pd(b_cur[g], small), rescale[g]);
            }
        }
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            const __m256d v = value(a_cur[g], b_cur[g]);
            const __m256d same = _mm256_or_pd(_mm256_cmp_pd(v, v_old[g], _CMP_EQ_OQ),
                                              _mm256_cmp_pd(v, v_older[g], _CMP_EQ_OQ));
            // A lane keeps the value at which it stops.
            const __m256d stop = _mm256_and_pd(same, live[g]);
            result[g] = _mm256_blendv_pd(result[g], v, stop);
            live[g] = _mm256_andnot_pd(stop, live[g]);
            v_older[g] = v_old[g];
            v_old[g] = v;
        }
        n = _mm256_add_pd(n, one);
    }
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
        if (run) {
            _mm256_storeu_pd(q.out + at[0] + 4 * g, result[g]);
            continue;
        }
        alignas(32) double out[4];
        _mm256_store_pd(out, result[g]);
        for (int l = 0; l < 4 && 4 * g + l < count; ++l) q.out[at[4 * g + l]] = out[l];
    }
}

// One kind of tail's entries of the queue, in order: two groups at a time,
// the rest in one or two of their own.
template <bool LARGE> void fraction_run(const FractionQueue& q, const int64_t* order, int64_t n) {
    int64_t k = 0;
    for (; k + 8 < n; k += 8) fraction_groups<2, LARGE>(q, order + k, 8);
    if (k < n) fraction_groups<1, LARGE>(q, order + k, n - k < 4 ? int(n - k) : 4);
    if (k + 4 < n) fraction_groups<1, LARGE>(q, order + k + 4, int(n - k - 4));
}

void fractions_avx(const FractionQueue& q) {
    // Bins of |x| by halves up to 16, then one more. A queue whose |x|
    // already rise or fall throughout (a sorted input) keeps its order.
    constexpr int BINS = 34;
    if (q.n <= 0) return;
    bool rising = true, falling = true;
    uint8_t any_large = 0;
    for (int64_t i = 1; i < q.n; ++i) {
        rising &= q.a[i] >= q.a[i - 1];
        falling &= q.a[i] <= q.a[i - 1];
    }
    for (int64_t i = 0; i < q.n; ++i) any_large |= q.large[i];
    int64_t order[BLOCK];
    if (rising || falling) {
        for (int64_t i = 0; i < q.n; ++i) order[i] = i;
    } else {
        uint8_t bins[BLOCK];
        int64_t start[BINS + 1] = {};
        for (int64_t i = 0; i < q.n; ++i) {
            const double a = q.a[i];
            bins[i] = uint8_t(a < 16 ? int(a * 2) : BINS - 1);
            ++start[bins[i] + 1];
        }
        for (int b = 0; b < BINS; ++b) start[b + 1] += start[b];
        for (int64_t i = 0; i < q.n; ++i) order[start[bins[i]]++] = i;
    }
    if (!any_large) {
        fraction_run<false>(q, order, q.n);
        return;
    }
    // The small tails first, then the large ones, each in that order.
    int64_t large[BLOCK], smalls = 0, larges = 0;
    for (int64_t k = 0; k < q.n; ++k) {
        const int64_t i = order[k];
        if (q.large[i])
            large[larges++] = i;
        else
            order[smalls++] = i;
    }
    fraction_run<false>(q, order, smalls);
    fraction_run<true>(q, large, larges);
}

// The centre series of G groups of four tails at once (count of at are
// tails, the spare lanes repeating the last), each lane stopping where its
// sum stops changing, as centre_series does one at a time; the groups side
// by side keep the divider busy while each term waits on the one before.
template <int G>
__attribute__((target("avx2"))) void series_groups(const FractionQueue& q, const int64_t* at,
                                                   int count) {
    __m256d x2[G], sum[G], term[G], result[G], live[G];
    int running[G];
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
        int64_t i[4];
        for (int l = 0; l < 4; ++l) i[l] = at[4 * g + l < count ? 4 * g + l : count - 1];
        const __m256d x = _mm256_setr_pd(q.x[i[0]], q.x[i[1]], q.x[i[2]], q.x[i[3]]);
        const __m256d a = _mm256_setr_pd(q.a[i[0]], q.a[i[1]], q.a[i[2]], q.a[i[3]]);
        const __m256d phi = _mm256_setr_pd(q.phi[i[0]], q.phi[i[1]], q.phi[i[2]], q.phi[i[3]]);
        x2[g] = _mm256_mul_pd(x, x);
        sum[g] = _mm256_mul_pd(a, phi);
        term[g] = sum[g];
        result[g] = sum[g];
        live[g] = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        running[g] = 15;
    }
    const __m256d two = _mm256_set1_pd(2.0);
    __m256d k = _mm256_set1_pd(3.0);
    for (;;) {
        int any = 0;
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) any |= running[g];
        if (!any) break;
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            term[g] = _mm256_div_pd(_mm256_mul_pd(term[g], x2[g]), k);
            const __m256d next = _mm256_add_pd(sum[g], term[g]);
            const __m256d stop = _mm256_and_pd(_mm256_cmp_pd(next, sum[g], _CMP_EQ_OQ), live[g]);
            result[g] = _mm256_blendv_pd(result[g], sum[g], stop);
            live[g] = _mm256_andnot_pd(stop, live[g]);
            running[g] = _mm256_movemask_pd(live[g]);
            sum[g] = next;
        }
        k = _mm256_add_pd(k, two);
    }
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
        alignas(32) double out[4];
        _mm256_store_pd(out, result[g]);
        for (int l = 0; l < 4 && 4 * g + l < count; ++l) q.out[at[4 * g + l]] = out[l];
    }
}

// log_one_minus of n values, four at a time, each lane stopping where its
// own sum stops changing (the same operations, so the same bits).
__attribute__((target("avx2"))) void log_one_minus_avx2(const double* t, double* out, int64_t n) {
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d tv = _mm256_loadu_pd(t + i), one = _mm256_set1_pd(1.0);
        __m256d sum = _mm256_xor_pd(tv, _mm256_set1_pd(-0.0)), power = tv, k = _mm256_set1_pd(2.0),
                result = sum, live = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        while (_mm256_movemask_pd(live)) {
            power = _mm256_mul_pd(power, tv);
            const __m256d next = _mm256_sub_pd(sum, _mm256_div_pd(power, k));
            const __m256d stop = _mm256_and_pd(_mm256_cmp_pd(next, sum, _CMP_EQ_OQ), live);
            result = _mm256_blendv_pd(result, sum, stop);
            live = _mm256_andnot_pd(stop, live);
            sum = next;
            k = _mm256_add_pd(k, one);
        }
        _mm256_storeu_pd(out + i, result);
    }
    for (; i < n; ++i) out[i] = log_one_minus(t[i]);
}

void series_avx2(const FractionQueue& q, const int64_t* order) {
    int64_t k = 0;
    for (; k + 16 <= q.n; k += 16) series_groups<4>(q, order + k, 16);
    for (; k < q.n; k += 4) series_groups<1>(q, order + k, q.n - k < 4 ? int(q.n - k) : 4);
}

// The exponential and logarithm of the log tails, the same operations in
// four lanes (AVX2) and one at a time: both forms give the same bits, so a
// value does not depend on the processor or on the elements beside it.
// Each keeps within one unit in the last place: the exponential reduces by
// k ln 2 (ln 2 in two parts, the first with trailing zeros so that k times
// it is exact) and takes exp(r) from a rational form of r's minimax
// polynomial; the logarithm takes v = 2^k m, m within [sqrt(1/2), sqrt(2)),
// and log m from s = f / (2 + f), f = m - 1, with a minimax polynomial in
// s^2. Arguments outside the ranges where these hold (results that would
// be subnormal, infinite or NaN) go to the C library.
constexpr double LN2_HI = 6.93147180369123816490e-01, LN2_LO = 1.90821492927058770002e-10;
constexpr double INV_LN2 = 1.44269504088896338700e+00;
constexpr double ROUNDER = 0x1.8p52; // adding it rounds to an integer
constexpr double EXP_P1 = 1.66666666666666019037e-01, EXP_P2 = -2.77777777770155933842e-03,
                 EXP_P3 = 6.61375632143793436117e-05, EXP_P4 = -1.65339022054652515390e-06,
                 EXP_P5 = 4.13813679705723846039e-08;
constexpr double LOG_1 = 6.666666666666735130e-01, LOG_2 = 3.999999999940941908e-01,
                 LOG_3 = 2.857142874366239149e-01, LOG_4 = 2.222219843214978396e-01,
                 LOG_5 = 1.818357216161805012e-01, LOG_6 = 1.531383769920937332e-01,
                 LOG_7 = 1.479819860511658591e-01;
constexpr uint64_t ROOT_HALF_BITS = 0x3FE6A09E667F3BCDULL; // sqrt(1/2)

bool exp_in_lanes(double y) {
    return y >= -700 && y <= 700;
}
bool log_in_lanes(double v) {
    return v >= DBL_MIN && v <= DBL_MAX;
}

double exp_one(double y) {
    if (!exp_in_lanes(y)) return std::exp(y);
    const double shifted = y * INV_LN2 + ROUNDER;
    const double kd = shifted - ROUNDER;
    const int64_t k = int64_t(procs::bits_of(shifted) - procs::bits_of(ROUNDER));
    const double hi = y - kd * LN2_HI, lo = kd * LN2_LO;
    const double r = hi - lo;
    const double t = r * r;
    const double c = r - t * (EXP_P1 + t * (EXP_P2 + t * (EXP_P3 + t * (EXP_P4 + t * EXP_P5))));
    const double e = 1 - ((lo - (r * c) / (2 - c)) - hi);
    return e * procs::from_bits(uint64_t(k + 1023) << 52);
}

double log_one(double v) {
    if (!log_in_lanes(v)) return std::log(v);
    const uint64_t t = procs::bits_of(v) - ROOT_HALF_BITS + (uint64_t{1} << 62);
    const double m = procs::from_bits((t & 0x000FFFFFFFFFFFFFULL) + ROOT_HALF_BITS);
    const double kd = double(int64_t(t >> 52) - 1024);
    const double f = m - 1;
    const double hfsq = 0.5 * f * f;
    const double s = f / (2 + f);
    const double z = s * s, w = z * z;
    const double t1 = w * (LOG_2 + w * (LOG_4 + w * LOG_6));
    const double t2 = z * (LOG_1 + w * (LOG_3 + w * (LOG_5 + w * LOG_7)));
    const double rr = t2 + t1;
    return kd * LN2_HI - ((hfsq - (s * (hfsq + rr) + kd * LN2_LO)) - f);
}

// No fused multiply-add here: the lanes must round as exp_one and log_one do.
// madd(a, x, b) = b + x a.
__attribute__((target("avx2"), always_inline)) inline __m256d madd(__m256d a, __m256d x, double b) {
    return _mm256_add_pd(_mm256_set1_pd(b), _mm256_mul_pd(x, a));
}

__attribute__((target("avx2"))) inline __m256d exp_four(__m256d y) {
    const __m256d rounder = _mm256_set1_pd(ROUNDER);
    const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(y, _mm256_set1_pd(INV_LN2)), rounder);
    const __m256d kd = _mm256_sub_pd(shifted, rounder);
    const __m256i k = _mm256_sub_epi64(_mm256_castpd_si256(shifted), _mm256_castpd_si256(rounder));
    const __m256d hi = _mm256_sub_pd(y, _mm256_mul_pd(kd, _mm256_set1_pd(LN2_HI)));
    const __m256d lo = _mm256_mul_pd(kd, _mm256_set1_pd(LN2_LO));
    const __m256d r = _mm256_sub_pd(hi, lo);
    const __m256d t = _mm256_mul_pd(r, r);
    __m256d p = _mm256_add_pd(_mm256_set1_pd(EXP_P4), _mm256_mul_pd(t, _mm256_set1_pd(EXP_P5)));
    p = _mm256_add_pd(_mm256_set1_pd(EXP_P3), _mm256_mul_pd(t, p));
    p = _mm256_add_pd(_mm256_set1_pd(EXP_P2), _mm256_mul_pd(t, p));
    p = _mm256_add_pd(_mm256_set1_pd(EXP_P1), _mm256_mul_pd(t, p));
    const __m256d c = _mm256_sub_pd(r, _mm256_mul_pd(t, p));
    const __m256d q = _mm256_div_pd(_mm256_mul_pd(r, c), _mm256_sub_pd(_mm256_set1_pd(2.0), c));
    const __m256d e = _mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_sub_pd(_mm256_sub_pd(lo, q), hi));
    const __m256i scale = _mm256_slli_epi64(_mm256_add_epi64(k, _mm256_set1_epi64x(1023)), 52);
    return _mm256_mul_pd(e, _mm256_castsi256_pd(scale));
}

__attribute__((target("avx2"))) inline __m256d log_four(__m256d v) {
    const __m256i root_half = _mm256_set1_epi64x(int64_t(ROOT_HALF_BITS));
    const __m256i t = _mm256_add_epi64(_mm256_sub_epi64(_mm256_castpd_si256(v), root_half),
                                       _mm256_set1_epi64x(int64_t{1} << 62));
    const __m256d m = _mm256_castsi256_pd(
        _mm256_add_epi64(_mm256_and_si256(t, _mm256_set1_epi64x(0x000FFFFFFFFFFFFFLL)), root_half));
    // k from its bits: the exponent field, less 1024, added to 2^52 + 2^51
    // and read back (k is far inside the range where that is exact).
    const __m256i k = _mm256_sub_epi64(_mm256_srli_epi64(t, 52), _mm256_set1_epi64x(1024));
    const __m256d rounder = _mm256_set1_pd(ROUNDER);
    const __m256d kd = _mm256_sub_pd(
        _mm256_castsi256_pd(_mm256_add_epi64(k, _mm256_castpd_si256(rounder))), rounder);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d f = _mm256_sub_pd(m, one);
    const __m256d hfsq = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(0.5), f), f);
    const __m256d s = _mm256_div_pd(f, _mm256_add_pd(_mm256_set1_pd(2.0), f));
    const __m256d z = _mm256_mul_pd(s, s), w = _mm256_mul_pd(z, z);
    const __m256d t1 = _mm256_mul_pd(w, madd(madd(_mm256_set1_pd(LOG_6), w, LOG_4), w, LOG_2));
    const __m256d t2 =
        _mm256_mul_pd(z, madd(madd(madd(_mm256_set1_pd(LOG_7), w, LOG_5), w, LOG_3), w, LOG_1));
    const __m256d rr = _mm256_add_pd(t2, t1);
    const __m256d inner = _mm256_add_pd(_mm256_mul_pd(s, _mm256_add_pd(hfsq, rr)),
                                        _mm256_mul_pd(kd, _mm256_set1_pd(LN2_LO)));
    return _mm256_sub_pd(_mm256_mul_pd(kd, _mm256_set1_pd(LN2_HI)),
                         _mm256_sub_pd(_mm256_sub_pd(hfsq, inner), f));
}

// out[i] = exp_one(in[i]) or log_one(in[i]) for n values.
template <bool LOG>
__attribute__((target("avx2"))) void lanes_avx2(const double* in, double* out, int64_t n) {
    const __m256d low = _mm256_set1_pd(LOG ? DBL_MIN : -700.0),
                  high = _mm256_set1_pd(LOG ? DBL_MAX : 700.0);
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_loadu_pd(in + i);
        _mm256_storeu_pd(out + i, LOG ? log_four(v) : exp_four(v));
        // The lanes outside the range (NaN among them) go to the C library.
        const int inside = _mm256_movemask_pd(
            _mm256_and_pd(_mm256_cmp_pd(v, low, _CMP_GE_OQ), _mm256_cmp_pd(v, high, _CMP_LE_OQ)));
        if (inside != 15)
            for (int l = 0; l < 4; ++l)
                if (!(inside >> l & 1))
                    out[i + l] = LOG ? std::log(in[i + l]) : std::exp(in[i + l]);
    }
    for (; i < n; ++i) out[i] = LOG ? log_one(in[i]) : exp_one(in[i]);
}

template <bool LOG> void lanes(const double* in, double* out, int64_t n) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        lanes_avx2<LOG>(in, out, n);
        return;
    }
    for (int64_t i = 0; i < n; ++i) out[i] = LOG ? log_one(in[i]) : exp_one(in[i]);
}

// The log of a tail element by element over a block, as lncdfndll and
// lncdfncdll define it one element at a time: first every element's form
// and the arguments of its density, then the densities in lanes, the
// continued fractions and centre series four or eight to a group, and the
// logarithms in lanes. Every step gives an element the bits it would get
// alone, so neither its neighbours nor the processor's vector width change
// a value (without AVX2 the same operations run one element at a time).
enum class LogForm : uint8_t { DONE, LOG, LOG_ONE_MINUS, LOG_SCALED };

// A block whose elements all take one way (a sorted input's blocks but
// the few at a change of way): its tails in order, with no queues between
// the steps, through the same lanes as the general path, so the same bits.
// False, with nothing written, when the block is of more than one way.
// Needs AVX2; the scratch arrays are the caller's.
constexpr int64_t IDENTITY_MAX = BLOCK;
struct Identity {
    int64_t at[IDENTITY_MAX];
    Identity() {
        for (int64_t i = 0; i < IDENTITY_MAX; ++i) at[i] = i;
    }
};

template <class FormOf>
bool one_way_block(double* v, int64_t m, FormOf& form_of, double* xs, double* qa, double* qphi,
                   double* qout, double* dy, double* lin, double* lout) {
    static const Identity identity;
    LogForm first = LogForm::DONE;
    int first_upper = 0;
    for (int64_t i = 0; i < m; ++i) {
        const double e = v[i];
        if (std::isnan(e)) return false;
        int upper = 0;
        const LogForm form = form_of(e, &xs[i], &upper);
        if (form == LogForm::DONE) return false;
        if (i == 0) {
            first = form;
            first_upper = upper;
        } else if (form != first || upper != first_upper) {
            return false;
        }
    }
    if (first == LogForm::LOG_SCALED) {
        for (int64_t i = 0; i < m; ++i) {
            qa[i] = std::fabs(xs[i]);
            if (qa[i] > 1e10) return false;
            qphi[i] = INV_SQRT_2PI;
        }
        fraction_run<false>({xs, qa, qphi, nullptr, qout, m}, identity.at, m);
        lanes<true>(qout, lout, m);
        for (int64_t i = 0; i < m; ++i) v[i] = lout[i] - xs[i] * xs[i] / 2;
        return true;
    }
    for (int64_t i = 0; i < m; ++i) {
        double value;
        if (tail_at_once(first_upper, xs[i], &value)) return false;
        dy[i] = -xs[i] * xs[i] / 2;
    }
    lanes<false>(dy, qphi, m);
    TailWay way = TailWay::DIRECT;
    bool large = false;
    for (int64_t i = 0; i < m; ++i) {
        const TailSetup t = tail_setup_with(first_upper, xs[i], INV_SQRT_2PI * qphi[i]);
        if (t.way == TailWay::DIRECT) return false;
        if (i == 0) {
            way = t.way;
            large = t.large;
        } else if (t.way != way || t.large != large) {
            return false;
        }
        qa[i] = t.a;
        qphi[i] = t.phi;
    }
    const FractionQueue q{xs, qa, qphi, nullptr, qout, m};
    if (way == TailWay::FRACTION) {
        if (large)
            fraction_run<true>(q, identity.at, m);
        else
            fraction_run<false>(q, identity.at, m);
        for (int64_t i = 0; i < m; ++i) lin[i] = clip_tail(qout[i]);
    } else {
        series_avx2(q, identity.at);
        for (int64_t i = 0; i < m; ++i) lin[i] = clip_tail(large ? 0.5 + qout[i] : 0.5 - qout[i]);
    }
    if (first == LogForm::LOG)
        lanes<true>(lin, v, m);
    else
        log_one_minus_avx2(lin, v, m);
    return true;
}

// form_of(e, &x, &upper) names an element's form and the tail it takes the
// log of: normal_tail(upper, x) for LOG and LOG_ONE_MINUS, the scaled tail
// of x for LOG_SCALED; for DONE it writes the element's value into x.
template <class FormOf> void log_tails(double* v, int64_t n, FormOf&& form_of) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    double xs[BLOCK], r[BLOCK], qx[BLOCK], qa[BLOCK], qphi[BLOCK], qout[BLOCK];
    double sx[BLOCK], sa[BLOCK], sphi[BLOCK], sout[BLOCK];
    double dy[BLOCK], dexp[BLOCK], lin[BLOCK], lout[BLOCK], oin[BLOCK], oout[BLOCK];
    uint8_t qlarge[BLOCK], splus[BLOCK], dupper[BLOCK];
    int64_t qslot[BLOCK], sslot[BLOCK], sorder[BLOCK], dslot[BLOCK], lslot[BLOCK], oslot[BLOCK];
    LogForm forms[BLOCK];
    for (int64_t base = 0; base < n; base += BLOCK) {
        const int64_t m = n - base < BLOCK ? n - base : BLOCK;
        if (avx2 && one_way_block(v + base, m, form_of, xs, qa, qphi, qout, dy, lin, lout))
            continue;
        int64_t queued = 0, summed = 0, dense = 0, logs = 0, ones = 0;
        auto queue = [&](int64_t i, double x, double a, double phi, bool large) {
            qx[queued] = x;
            qa[queued] = a;
            qphi[queued] = phi;
            qlarge[queued] = large;
            qslot[queued++] = i;
        };
        for (int64_t i = 0; i < m; ++i) {
            const double e = v[base + i];
            if (std::isnan(e)) {
                forms[i] = LogForm::DONE;
                xs[i] = e;
                continue;
            }
            int upper = 0;
            double x = 0;
            forms[i] = form_of(e, &x, &upper);
            xs[i] = x;
            if (forms[i] == LogForm::DONE) continue;
            if (forms[i] == LogForm::LOG_SCALED) {
                const double a = std::fabs(x);
                if (!avx2 || a > 1e10)
                    r[i] = normal_tail_scaled(x);
                else
                    queue(i, x, a, INV_SQRT_2PI, false);
                continue;
            }
            if (tail_at_once(upper, x, &r[i])) continue;
            dy[dense] = -x * x / 2;
            dupper[dense] = uint8_t(upper);
            dslot[dense++] = i;
        }
        lanes<false>(dy, dexp, dense);
        for (int64_t k = 0; k < dense; ++k) {
            const int64_t i = dslot[k];
            const double x = xs[i];
            const TailSetup t = tail_setup_with(dupper[k], x, INV_SQRT_2PI * dexp[k]);
            if (t.way == TailWay::DIRECT) {
                r[i] = t.value;
            } else if (t.way == TailWay::SERIES) {
                sx[summed] = x;
                sa[summed] = t.a;
                sphi[summed] = t.phi;
                splus[summed] = t.large;
                sorder[summed] = summed;
                sslot[summed++] = i;
            } else {
                queue(i, x, t.a, t.phi, t.large);
            }
        }
        if (avx2) {
            if (queued) fractions_avx({qx, qa, qphi, qlarge, qout, queued});
            series_avx2({sx, sa, sphi, splus, sout, summed}, sorder);
        } else {
            for (int64_t k = 0; k < queued; ++k)
                qout[k] = tail_fraction(qx[k], qa[k], qphi[k], qlarge[k]);
            for (int64_t k = 0; k < summed; ++k) sout[k] = centre_series(sx[k], sa[k], sphi[k]);
        }
        for (int64_t k = 0; k < queued; ++k) r[qslot[k]] = qout[k];
        for (int64_t k = 0; k < summed; ++k) r[sslot[k]] = splus[k] ? 0.5 + sout[k] : 0.5 - sout[k];
        for (int64_t i = 0; i < m; ++i) {
            double& out = v[base + i];
            switch (forms[i]) {
            case LogForm::DONE:
                out = xs[i];
                break;
            case LogForm::LOG_ONE_MINUS:
                oin[ones] = clip_tail(r[i]);
                oslot[ones++] = i;
                break;
            case LogForm::LOG:
                lin[logs] = clip_tail(r[i]);
                lslot[logs++] = i;
                break;
            case LogForm::LOG_SCALED:
                lin[logs] = r[i];
                lslot[logs++] = i;
                break;
            }
        }
        lanes<true>(lin, lout, logs);
        if (avx2) {
            log_one_minus_avx2(oin, oout, ones);
        } else {
            for (int64_t k = 0; k < ones; ++k) oout[k] = log_one_minus(oin[k]);
        }
        for (int64_t k = 0; k < ones; ++k) v[base + oslot[k]] = oout[k];
        for (int64_t k = 0; k < logs; ++k) {
            const int64_t i = lslot[k];
            v[base + i] = forms[i] == LogForm::LOG ? lout[k] : lout[k] - xs[i] * xs[i] / 2;
        }
    }
}

// Elements of an r x c matrix; 0 when either count is below 1, so that two
// negative counts do not multiply into a length.
int64_t element_count(const void* r, const void* c) {
    const int64_t rows = procs::to_count(*static_cast<const double*>(r));
    const int64_t cols = procs::to_count(*static_cast<const double*>(c));
    return rows < 1 || cols < 1 ? 0 : rows * cols;
}

} // namespace

ORVIK_PROCEDURE int32_t lncdfndll(void* x, void* r, void* c) {
    log_tails(static_cast<double*>(x), element_count(r, c), [](double e, double* t, int* upper) {
        *upper = 0;
        if (e > 3.15) {
            *t = -e; // log(1 - Phi(-e))
            return LogForm::LOG_ONE_MINUS;
        }
        *t = e;
        if (e > -35) return LogForm::LOG;
        if (e > -1e10) return LogForm::LOG_SCALED;
        *t = -e * e / 2;
        return LogForm::DONE;
    });
    return 0;
}

ORVIK_PROCEDURE int32_t lncdfncdll(void* x, void* r, void* c) {
    log_tails(static_cast<double*>(x), element_count(r, c), [](double e, double* t, int* upper) {
        *t = e;
        *upper = 0;
        if (e < -3.15) return LogForm::LOG_ONE_MINUS; // log(1 - Phi(e))
        *upper = 1;
        if (e < 35) return LogForm::LOG;
        if (e < 1e10) return LogForm::LOG_SCALED;
        *t = -e * e / 2;
        return LogForm::DONE;
    });
    return 0;
}

ORVIK_PROCEDURE int32_t cdfn2dll(void* out, void* r, void* c, void* x, void* xr, void* xc, void* dx,
                                 void* dxr, void* dxc) {
    each_element(
        out, r, c,
        [](double* o, const double* px, const double* pd) {
            const double a = *px, d = *pd;
            if (is_nan(px) || is_nan(pd)) {
                *o = is_nan(px) ? a : d;
            } else if (short_step(a, d)) {
                *o = normal_interval_series(a, d);
            } else if (far_tail(a, d)) {
                *o = 0;
            } else if (both_huge(a, d)) {
                *o = a > 0 ? -0.5 : 0.5;
            } else {
                *o = interval_by_tails(a, d);
            }
        },
        Operand(x, xr, xc), Operand(dx, dxr, dxc));
    return 0;
}

ORVIK_PROCEDURE int32_t lncdfn2dll(void* out, void* r, void* c, void* x, void* xr, void* xc,
                                   void* dx, void* dxr, void* dxc) {
    each_element(
        out, r, c,
        [](double* o, const double* px, const double* pd) {
            const double a = *px, d = *pd;
            if (is_nan(px) || is_nan(pd)) {
                *o = is_nan(px) ? a : d;
                return;
            }
            double p;
            if (short_step(a, d)) {
                p = normal_interval_series(a, d);
            } else if (far_tail(a, d)) {
                *o = -INFINITY;
                return;
            } else if (both_huge(a, d)) {
                *o = a > 0 ? procs::missing_value() : std::log(0.5);
                return;
            } else {
                p = interval_by_tails(a, d);
            }
            if (p < 0)
                *o = procs::missing_value();
            else if (p == 0)
                *o = -INFINITY;
            else if (p > 0.999)
                *o = log_one_minus(lower(a) + upper(a + d));
            else
                *o = std::log(p);
        },
        Operand(x, xr, xc), Operand(dx, dxr, dxc));
    return 0;
}

ORVIK_PROCEDURE int32_t lncdfbvndll(void* out, void* r, void* c, void* x, void* xr, void* xc,
                                    void* y, void* yr, void* yc, void* rho, void* rr, void* rc) {
    each_element(
        out, r, c,
        [](double* o, const double* px, const double* py, const double* pr) {
            if (is_nan(px))
                *o = *px;
            else if (is_nan(py))
                *o = *py;
            else if (is_nan(pr))
                *o = *pr;
            else
                *o = log_bvn(*px, *py, *pr);
        },
        Operand(x, xr, xc), Operand(y, yr, yc), Operand(rho, rr, rc));
    return 0;
}
