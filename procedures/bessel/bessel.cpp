// Modified Bessel functions of the first kind I_{alpha+j}(x), j < nb, for a
// vector of arguments, optionally scaled by exp(-x): W. J. Cody's method, a
// two-term series for tiny arguments and otherwise Miller's backward
// recurrence from a start found by Olver's P-sequence, normalised by the sum
// identity. A row whose orders cannot all be computed to full precision is
// the missing value throughout.
#include <cmath>
#include <cstdint>

#include "common/procedures.h"

namespace {

constexpr double SMALL_X = 1e-5;     // limit of the two-term series
constexpr double EXP_LIMIT = 709;    // largest x unscaled
constexpr double SCALED_LIMIT = 1e4; // largest x scaled
constexpr double SIGNIFICANCE = 1e17;
constexpr double LARGEST = 1e308;
constexpr double TINY = 9e-308;
constexpr double HUGE_GAMMA = 1.79e308;

// Cody's gamma function: a rational approximation on [1, 2], reduction into
// it below 12, Stirling's series up to 170.62 and reflection for x <= 0.
double bessel_gamma(double x) {
    static const double P[] = {-1.716185138865495,  24.76565080557592, -379.80425647094563,
                               629.3311553128184,   866.9662027904133, -31451.272968848367,
                               -36144.413418691176, 66456.14382024054};
    static const double Q[] = {-30.840230011973897, 315.35062697960416, -1015.1563674902192,
                               -3107.771671572311,  22538.11842098015,  4755.846277527881,
                               -134659.9598649693,  -115132.25967555349};
    static const double C[] = {-0.001910444077728,     0.00084171387781295,
                               -0.0005952379913043012, 0.0007936507935003503,
                               -0.0027777777777776816, 0.08333333333333333};
    bool odd = false;
    double reflected = 1;
    double y = x;
    if (y <= 0) {
        y = -x;
        const double whole = std::trunc(y);
        const double rest = y - whole;
        if (rest == 0) return HUGE_GAMMA;
        odd = whole != std::trunc(whole * 0.5) * 2;
        reflected = -M_PI / std::sin(M_PI * rest);
        y += 1;
    }
    double result;
    if (y < 2.2e-16) {
        if (y < 5.6e-309) return HUGE_GAMMA;
        result = 1 / y;
    } else if (y < 12) {
        const double original = y;
        double z;
        int64_t steps = 0;
        if (y < 1) {
            z = y;
            y += 1;
        } else {
            steps = int64_t(y) - 1;
            y -= double(steps);
            z = y - 1;
        }
        double num = 0, den = 1;
        for (int i = 0; i < 8; ++i) {
            num = (num + P[i]) * z;
            den = den * z + Q[i];
        }
        result = num / den + 1;
        if (original < y) {
            result /= original;
        } else {
            for (int64_t i = 0; i < steps; ++i) {
                result *= y;
                y += 1;
            }
        }
    } else {
        if (y > 170.62) return HUGE_GAMMA;
        const double y2 = y * y;
        double s = 0.0057083835261;
        for (double c : C) s = s / y2 + c;
        s = s / y - y + 0.9189385332046728;
        s += (y - 0.5) * std::log(y);
        result = std::exp(s);
    }
    if (odd) result = -result;
    if (reflected != 1) result = reflected / result;
    return result;
}

// One row: b[0..nb) for argument x. Returns the number of orders computed
// to full precision.
int64_t ribesl_row(double x, double alpha, int64_t nb, int64_t ize, double* b) {
    int64_t ncalc = nb;
    if (x < SMALL_X) {
        double a = 1;
        double e = 1 + alpha;
        const double h = x > TINY ? 0.5 * x : 0;
        if (alpha != 0) a = std::pow(h, alpha) / bessel_gamma(e);
        if (ize == 2) a *= std::exp(-x);
        const double t = x + 1 > 1 ? h * h : 0;
        b[0] = a + a * t / e;
        if (x != 0 && b[0] == 0) ncalc = 0;
        if (nb > 1) {
            if (x == 0) {
                for (int64_t j = 1; j < nb; ++j) b[j] = 0;
            } else {
                const double guard = t != 0 ? TINY / t : (TINY + TINY) / x;
                for (int64_t j = 1; j < nb; ++j) {
                    a = a / e;
                    e += 1;
                    a *= h;
                    if (a <= guard * e) a = 0;
                    b[j] = a + a * t / e;
                    if (b[j] == 0 && ncalc > j + 1) ncalc = j;
                }
            }
        }
        return ncalc;
    }

    // Indices n count orders from 1 (order n - 1 + alpha), as b[n - 1].
    const int64_t magx = int64_t(x);
    int64_t n = magx + 1;
    double en = double(n + n) + (alpha + alpha);
    double plast = 1, pold = 0;
    double p = en / x;
    double test = SIGNIFICANCE + SIGNIFICANCE;
    test = 2 * magx > 85 ? std::sqrt(test * p) : test / std::pow(1.585, double(magx));
    bool overflowed = false;
    if (nb - magx >= 3) {
        const double tover = LARGEST / SIGNIFICANCE;
        int64_t nstart = magx + 2;
        const int64_t nend = nb - 1;
        for (int64_t k = nstart; k <= nend; ++k) {
            n = k;
            en += 2;
            pold = plast;
            plast = p;
            p = en * plast / x + pold;
            if (p > tover) {
                // Scaled down, the sequence runs on until it passes 1; the
                // orders whose rescaled values still pass the backward test
                // are those computed to full precision.
                p /= LARGEST;
                plast /= LARGEST;
                double psave = p, psavel = plast;
                nstart = n + 1;
                do {
                    n += 1;
                    en += 2;
                    pold = plast;
                    plast = p;
                    p = en * plast / x + pold;
                } while (p <= 1);
                const double bb = en / x;
                test = pold * plast / SIGNIFICANCE;
                test *= 0.5 - 0.5 / (bb * bb);
                p = plast * LARGEST;
                n -= 1;
                en -= 2;
                const int64_t last = nb < n ? nb : n;
                int64_t l = nstart;
                for (; l <= last; ++l) {
                    const double po = psavel;
                    psavel = psave;
                    psave = (double(l + l) + (alpha + alpha)) * psavel / x + po;
                    if (psave * psavel > test) break;
                }
                ncalc = l - 1;
                overflowed = true;
                break;
            }
        }
        if (!overflowed) {
            n = nend;
            en = double(n + n) + (alpha + alpha);
            test = std::fmax(test, std::sqrt(plast * SIGNIFICANCE) * std::sqrt(p + p));
        }
    }
    if (!overflowed) {
        do {
            n += 1;
            en += 2;
            pold = plast;
            plast = p;
            p = en * plast / x + pold;
        } while (p < test);
    }

    // Backward recurrence from index n, the sum identity alongside.
    n += 1;
    en += 2;
    double newer = 0, cur = 1 / p;
    double em = double(n) - 1;
    double empal = em + alpha;
    double emp2al = (em - 1) + (alpha + alpha);
    double sum = cur * empal * emp2al / em;
    if (n <= nb) {
        b[n - 1] = cur;
        for (int64_t l = n + 1; l <= nb; ++l) b[l - 1] = 0;
    }
    for (int64_t m = n - 1; m >= 2; --m) {
        en -= 2;
        const double next = en * cur / x + newer;
        newer = cur;
        cur = next;
        em -= 1;
        emp2al -= 1;
        if (m == 2) emp2al = 1;
        empal -= 1;
        sum = (sum + cur * empal) * emp2al / em;
        if (m <= nb) b[m - 1] = cur;
        // From a start near x the values grow by about exp(0.47 x) on the
        // way down to order 0, past the largest double once x passes about
        // 1500; everything the normalisation divides is rescaled together.
        if (cur > 1e290 || sum > 1e290) {
            cur *= 1e-300;
            newer *= 1e-300;
            sum *= 1e-300;
            for (int64_t k = m - 1; k < nb; ++k) b[k] *= 1e-300;
        }
    }
    const double b0 = 2 * empal * cur / x + newer;
    b[0] = b0;
    sum = (sum + sum) + b0;

    if (alpha != 0) sum = sum * bessel_gamma(1 + alpha) * std::pow(x * 0.5, -alpha);
    if (ize == 1) sum *= std::exp(-x);
    double floor = TINY;
    if (sum > 1) floor *= sum;
    for (int64_t k = 0; k < nb; ++k) {
        if (b[k] < floor) b[k] = 0;
        b[k] /= sum;
    }
    return ncalc;
}

} // namespace

ORVIK_PROCEDURE int32_t ribesldll(void* x, void* count, void* out, void* nb, void* alpha,
                                  void* ize) {
    const int64_t n = procs::to_count(*static_cast<const double*>(count));
    const int64_t orders = procs::to_count(*static_cast<const double*>(nb));
    const int64_t scale = procs::to_count(*static_cast<const double*>(ize));
    const double a = *static_cast<const double*>(alpha);
    if (n < 1 || orders < 1) return 0;
    const auto* xs = static_cast<const double*>(x);
    auto* o = static_cast<double*>(out);
    const double missing = procs::missing_value();
    for (int64_t r = 0; r < n; ++r) {
        double* row = o + r * orders;
        const double v = xs[r];
        const bool domain = v >= 0 && a >= 0 && a < 1 && (scale == 1 || scale == 2) &&
                            ((scale == 1 && v <= EXP_LIMIT) || (scale == 2 && v <= SCALED_LIMIT));
        if (!domain || ribesl_row(v, a, orders, scale, row) != orders)
            for (int64_t k = 0; k < orders; ++k) row[k] = missing;
    }
    return 0;
}
