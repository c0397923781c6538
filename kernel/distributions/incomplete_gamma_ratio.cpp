// The regularised incomplete gamma functions P(a, x) and Q(a, x) by
// DiDonato and Morris' method. Small a: a Taylor series for x < 1.1, the
// continued fraction otherwise. Moderate a: finite sums when 2a is an
// integer and x is small, else the series for P (x below a), the continued
// fraction (x up to a threshold) or the asymptotic expansion in 1/x. Large
// a: Temme's uniform expansion near the transition x = a (a short
// polynomial form very close to it), the exponentially scaled forms further
// out, and 0 or 1 in the far tails. The machine epsilon is fixed at
// 2.220446e-16 so that results do not depend on the platform. Also the
// gamma function for real arguments (recurrence to [1, 2) or Stirling's
// series with the reflection) and a rational ln Gamma.
#include "distributions/incomplete_gamma_ratio.h"

#include <cmath>
#include <limits>

#include "distributions/incomplete_beta_ratio.h"

namespace {

constexpr double E = 2.220446e-16;

double gam1(double a) {
    return gamma1_minus_one(&a);
}
double rlog(double x) {
    return x_minus_one_minus_log(&x);
}
double erfc_plain(double x) {
    const int32_t zero = 0;
    return erfc_rational(&zero, &x);
}
double erfc_scaled(double x) {
    const int32_t one = 1;
    return erfc_rational(&one, &x);
}

// The coefficients of Temme's expansion: C_k(z) = d_k0 + sum_n d_k[n] z^(n+1).
constexpr double THIRD = .333333333333333;
constexpr double D0[13] = {.0833333333333333,    -.0148148148148148,   .00115740740740741,
                           3.52733686067019e-4,  -1.78755144032922e-4, 3.91926317852244e-5,
                           -2.18544851067999e-6, -1.85406221071516e-6, 8.29671134095309e-7,
                           -1.76659527368261e-7, 6.7078535434015e-9,   1.02618097842403e-8,
                           -4.38203601845335e-9};
constexpr double D10 = -.00185185185185185;
constexpr double D1[12] = {-.00347222222222222, .00264550264550265,   -9.9022633744856e-4,
                           2.05761316872428e-4, -4.01877572016461e-7, -1.809855033449e-5,
                           7.64916091608111e-6, -1.61209008945634e-6, 4.64712780280743e-9,
                           1.37863344691572e-7, -5.7525456035177e-8,  1.19516285997781e-8};
constexpr double D20 = .00413359788359788;
constexpr double D2[10] = {-.00268132716049383,  7.71604938271605e-4, 2.0093878600823e-6,
                           -1.07366532263652e-4, 5.29234488291201e-5, -1.27606351886187e-5,
                           3.42357873409614e-8,  1.37219573090629e-6, -6.29899213838006e-7,
                           1.42806142060642e-7};
constexpr double D30 = 6.49434156378601e-4;
constexpr double D3[8] = {2.29472093621399e-4,  -4.69189494395256e-4, 2.67720632062839e-4,
                          -7.56180167188398e-5, -2.3965051138673e-7,  1.10826541153473e-5,
                          -5.6749528269916e-6,  1.42309007324359e-6};
constexpr double D40 = -8.61888290916712e-4;
constexpr double D4[6] = {7.84039221720067e-4, -2.9907248030319e-4,  -1.46384525788434e-6,
                          6.64149821546512e-5, -3.96836504717943e-5, 1.13757269706784e-5};
constexpr double D50 = -3.36798553366358e-4;
constexpr double D5[4] = {-6.97281375836586e-5, 2.77275324495939e-4, -1.99325705161888e-4,
                          6.79778047793721e-5};
constexpr double D60 = 5.31307936463992e-4;
constexpr double D6[2] = {-5.92166437353694e-4, 2.70878209671804e-4};
constexpr double D70 = 3.44367606892378e-4;

// d0 + z (c[0] + z (c[1] + ... + z c[n - 1])).
double temme_poly(const double* c, int n, double d0, double z) {
    double v = c[n - 1];
    for (int i = n - 2; i >= 0; --i) v = v * z + c[i];
    return v * z + d0;
}

// The sum of Temme's series to the order the accuracy asks for; full
// selects the longer polynomials of the region away from x = a.
double temme_sum(int iop, bool full, double z, double u) {
    if (iop == 1) {
        double c[7];
        static constexpr int FULL[7] = {13, 12, 10, 8, 6, 4, 2};
        static constexpr int NEAR[7] = {7, 6, 5, 4, 2, 2, 1};
        const int* len = full ? FULL : NEAR;
        c[0] = temme_poly(D0, len[0], -THIRD, z);
        c[1] = temme_poly(D1, len[1], D10, z);
        c[2] = temme_poly(D2, len[2], D20, z);
        c[3] = temme_poly(D3, len[3], D30, z);
        c[4] = temme_poly(D4, len[4], D40, z);
        c[5] = temme_poly(D5, len[5], D50, z);
        c[6] = temme_poly(D6, len[6], D60, z);
        return ((((((D70 * u + c[6]) * u + c[5]) * u + c[4]) * u + c[3]) * u + c[2]) * u + c[1]) *
                   u +
               c[0];
    }
    if (iop == 2) {
        if (full) {
            const double c0 = temme_poly(D0, 6, -THIRD, z), c1 = temme_poly(D1, 4, D10, z),
                         c2 = temme_poly(D2, 1, D20, z);
            return (c2 * u + c1) * u + c0;
        }
        const double c0 = temme_poly(D0, 2, -THIRD, z), c1 = temme_poly(D1, 1, D10, z);
        return (D20 * u + c1) * u + c0;
    }
    return full ? temme_poly(D0, 3, -THIRD, z) : temme_poly(D0, 1, -THIRD, z);
}

void set(double* ans, double* qans, double p, double q) {
    *ans = p;
    *qans = q;
}

} // namespace

void incomplete_gamma_ratio(const double* ap, const double* xp, double* ans, double* qans,
                            const int32_t* ind) {
    static constexpr double ACC0[3] = {5e-15, 5e-7, 5e-4};
    static constexpr double BIG[3] = {20, 14, 10};
    static constexpr double E00[3] = {2.5e-4, .025, .14};
    static constexpr double X00[3] = {31, 17, 9.7};
    constexpr double ALOG10 = 2.30258509299405, RT2PIN = .398942280401433, RTPI = 1.77245385090552;
    const double a = *ap, x = *xp;
    if (std::isnan(a) || std::isnan(x)) {
        set(ans, qans, a + x, a + x);
        return;
    }
    if (a < 0 || x < 0 || (a == 0 && x == 0)) {
        *ans = 2;
        return;
    }
    // An infinite x against a finite a: the whole mass lies below it.
    if (std::isinf(x) && !std::isinf(a)) {
        set(ans, qans, 1, 0);
        return;
    }
    if (a * x == 0) {
        if (x <= a)
            set(ans, qans, 0, 1);
        else
            set(ans, qans, 1, 0);
        return;
    }
    if (a == 0.5) {
        const double rx = std::sqrt(x);
        if (x < 0.25) {
            *ans = erf_rational(&rx);
            *qans = 0.5 + (0.5 - *ans);
        } else {
            *qans = erfc_plain(rx);
            *ans = 0.5 + (0.5 - *qans);
        }
        return;
    }
    const int iop = *ind == 0 ? 1 : *ind == 1 ? 2 : 3;
    const double acc = std::fmax(ACC0[iop - 1], E), e0 = E00[iop - 1], x0 = X00[iop - 1];

    // The far tails: 0 or 1, or an error where x and a are too close to
    // tell which.
    auto tail_limit = [&]() {
        if (x <= a)
            set(ans, qans, 0, 1);
        else
            set(ans, qans, 1, 0);
    };
    auto continued_fraction = [&](double r) {
        const double tol = std::fmax(5 * E, acc);
        double a2nm1 = 1, a2n = 1, b2nm1 = x, b2n = x + (1 - a), c = 1, am0, an0;
        do {
            a2nm1 = x * a2n + c * a2nm1;
            b2nm1 = x * b2n + c * b2nm1;
            am0 = a2nm1 / b2nm1;
            c += 1;
            const double cma = c - a;
            a2n = a2nm1 + cma * a2n;
            b2n = b2nm1 + cma * b2n;
            an0 = a2n / b2n;
        } while (std::fabs(an0 - am0) >= tol * an0);
        *qans = r * an0;
        *ans = 0.5 + (0.5 - *qans);
    };
    // With r = e^-x x^a / Gamma(a): the series for P (x up to max(a,
    // ln 10)), the continued fraction (x below x0), the expansion in 1/x.
    auto scaled_forms = [&](double r) {
        if (r == 0) return tail_limit();
        double wk[20];
        if (x <= std::fmax(a, ALOG10)) {
            double apn = a + 1, t = x / apn;
            wk[0] = t;
            int n = 20;
            for (int k = 2; k <= 20; ++k) {
                apn += 1;
                t *= x / apn;
                if (t <= 1e-3) {
                    n = k;
                    break;
                }
                wk[k - 1] = t;
            }
            double sum = t;
            const double tol = 0.5 * acc;
            do {
                apn += 1;
                t *= x / apn;
                sum += t;
            } while (t > tol);
            for (int m = n - 1; m >= 1; --m) sum += wk[m - 1];
            *ans = r / a * (sum + 1);
            *qans = 0.5 + (0.5 - *ans);
            return;
        }
        if (x < x0) return continued_fraction(r);
        double amn = a - 1, t = amn / x;
        wk[0] = t;
        int n = 20;
        for (int k = 2; k <= 20; ++k) {
            amn -= 1;
            t *= amn / x;
            if (std::fabs(t) <= 1e-3) {
                n = k;
                break;
            }
            wk[k - 1] = t;
        }
        double sum = t;
        while (std::fabs(t) > acc) {
            amn -= 1;
            t *= amn / x;
            sum += t;
        }
        for (int m = n - 1; m >= 1; --m) sum += wk[m - 1];
        *qans = r / x * (sum + 1);
        *ans = 0.5 + (0.5 - *qans);
    };

    if (a < 1) {
        if (x < 1.1) return gamma_ratio_series(a, x, 3 * acc / (a + 1), ans, qans);
        const double u = a * std::exp(a * std::log(x) - x);
        if (u == 0) return set(ans, qans, 1, 0);
        return continued_fraction(u * (gam1(a) + 1));
    }

    if (a < BIG[iop - 1]) {
        const double twoa = a + a;
        if (a <= x && x < x0 && twoa == std::floor(twoa)) {
            // Finite sums for Q when 2a is an integer.
            const int i = static_cast<int>(twoa) / 2;
            double sum, t, c;
            int n;
            if (a == i) {
                sum = std::exp(-x);
                t = sum;
                n = 1;
                c = 0;
            } else {
                const double rtx = std::sqrt(x);
                sum = erfc_plain(rtx);
                t = std::exp(-x) / (RTPI * rtx);
                n = 0;
                c = -0.5;
            }
            while (n < i) {
                ++n;
                c += 1;
                t = x * t / c;
                sum += t;
            }
            *qans = sum;
            *ans = 0.5 + (0.5 - *qans);
            return;
        }
        const double av = a;
        return scaled_forms(std::exp(a * std::log(x) - x) / gamma_value(&av));
    }

    const double l = x / a;
    if (l == 0) return set(ans, qans, 0, 1);
    const double s = 0.5 + (0.5 - l);
    double z = rlog(l);
    if (z >= 700 / a) {
        if (std::fabs(s) <= 2 * E) {
            *ans = 2;
            return;
        }
        return tail_limit();
    }
    const double y = a * z, rta = std::sqrt(a);
    const bool near = std::fabs(s) <= e0 / rta;
    if (near || std::fabs(s) <= 0.4) {
        // Temme's expansion; beyond a * eps^2 > 3.28e-3 the distance of x
        // from a is lost in rounding.
        if (a * E * E > 3.28e-3 && (near || std::fabs(s) <= 2 * E)) {
            *ans = 2;
            return;
        }
        double c, w;
        bool full;
        if (near) {
            c = 0.5 + (0.5 - y);
            w = (0.5 - std::sqrt(y) * (0.5 + (0.5 - y / 3)) / RTPI) / c;
            full = false;
        } else {
            c = std::exp(-y);
            w = 0.5 * erfc_scaled(std::sqrt(y));
            full = !(iop == 1 && std::fabs(s) <= 1e-3);
        }
        const double u = 1 / a;
        z = std::sqrt(z + z);
        if (l < 1) z = -z;
        const double t = temme_sum(iop, full, z, u);
        if (l < 1) {
            *ans = c * (w - RT2PIN * t / rta);
            *qans = 0.5 + (0.5 - *ans);
        } else {
            *qans = c * (w + RT2PIN * t / rta);
            *ans = 0.5 + (0.5 - *qans);
        }
        return;
    }
    const double tt = (1 / a) * (1 / a);
    const double t1 = (((0.75 * tt - 1) * tt + 3.5) * tt - 105) / (a * 1260) - y;
    scaled_forms(RT2PIN * rta * std::exp(t1));
}

double gamma_value(const double* ap) {
    constexpr double D = .4189385332046727, PI = 3.1415926535898;
    constexpr double R1 = 8.33333333333333e-4, R2 = -5.95238095238095e-4, R3 = 7.93650793650794e-4,
                     R4 = -.00277777777777778, R5 = .0833333333333333;
    const double a = *ap;
    if (std::isnan(a)) return a;
    double x = a;
    if (std::fabs(a) < 15) {
        // Bring x into [0, 1) and keep the product t of the factors removed.
        double t = 1;
        int m = static_cast<int>(a) - 1;
        const bool below_one = m < 0;
        if (!below_one) {
            for (int j = 0; j < m; ++j) {
                x -= 1;
                t *= x;
            }
            x -= 1;
        } else {
            t = a;
            if (a <= 0) {
                m = -m - 1;
                for (int j = 0; j < m; ++j) {
                    x += 1;
                    t *= x;
                }
                x += 0.5 + 0.5;
                t *= x;
                if (t == 0) return 0;
            }
            if (std::fabs(t) < 1e-30) {
                if (std::fabs(t) * std::numeric_limits<double>::max() <= 1.0001) return 0;
                return 1 / t;
            }
        }
        // Gamma(1 + x) = 1 / (1 + (1/Gamma(1 + x) - 1)).
        const double g = 1 / (1 + gam1(x));
        return below_one ? g / t : g * t;
    }
    if (std::fabs(a) >= 1000) return 0;
    double s = 0;
    if (a <= 0) {
        x = -a;
        const int n = static_cast<int>(x);
        double t = x - n;
        if (t > 0.9) t = 1 - t;
        s = std::sin(PI * t) / PI;
        if (n % 2 == 0) s = -s;
        if (s == 0) return 0;
    }
    const double t = (1 / x) * (1 / x);
    const double g = ((((R1 * t + R2) * t + R3) * t + R4) * t + R5) / x;
    const double lg = D + g + (x - 0.5) * (std::log(x) - 1);
    if (lg > 708.99291) return 0;
    const double r = std::exp(lg);
    return a < 0 ? 1 / (r * s) / x : r;
}

double log_gamma_rational(const double* xp) {
    constexpr double HALF_LN_2PI = 0.9189385332046728;
    // The Stirling polynomial in 1/x^2: 1/12, -1/360, 1/1260, -1/1680,
    // 1/1188.
    static const double STIRLING[5] = {.0833333333333333, -.00277777777777778, 7.93650793650794e-4,
                                       -5.95238095238095e-4, 8.41750841750842e-4};
    double x = *xp;
    if (std::isnan(x)) return x;
    if (x <= 6) {
        double prod = 1;
        while (x > 3) {
            x -= 1;
            prod *= x;
        }
        while (x < 2) {
            prod /= x;
            x += 1;
        }
        // Gamma on [2, 3]: (x - 1) Gamma(x - 1), Gamma(1 + t) from the
        // rational form of 1/Gamma(1 + t) - 1 at t = x - 2.
        const double t = x - 2;
        const double g = (x - 1) / (1 + gam1(t));
        return std::log(g * prod);
    }
    const int n = x < 12 ? static_cast<int>(12 - x) : 0;
    double offset = 0;
    if (n > 0) {
        double prod = 1;
        for (int i = 0; i < n; ++i) prod *= x + i;
        offset = std::log(prod);
        x += n;
    }
    const double w = 1 / (x * x);
    double p = STIRLING[4];
    for (int i = 3; i >= 0; --i) p = p * w + STIRLING[i];
    return HALF_LN_2PI + (x - 0.5) * std::log(x) - x + p / x - offset;
}
