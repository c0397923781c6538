// Bessel functions of integer order. J and Y of orders 0 and 1 are the
// classic rational approximations (about 1e-8 relative accuracy) with the
// modulus-phase form beyond 8; higher orders come from three-term
// recurrences (Miller's downward one for J below its order). K0 and K1 are
// Cody's rational Chebyshev approximations; higher orders recur upward with a
// guard against overflow.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "interrupt.h"
#include "math_kernels.h"

namespace {

constexpr double TWO_OVER_PI = 0.636619772;
constexpr double QUARTER_PI = 0.785398164;
constexpr double THREE_QUARTER_PI = 2.356194491;

// The NaN that K gives for an underflowed start or an overflowing result.
double all_ones_nan() {
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

// The modulus-phase polynomials of orders 0 and 1 in y = (8/x)^2.
double p0(double y) {
    return 1.0 + y * (-0.1098628627e-2 +
                      y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
}
double q0(double y) {
    return -0.1562499995e-1 +
           y * (0.1430488765e-3 +
                y * (-0.6911147651e-5 + y * (0.7621095161e-6 - y * 0.934935152e-7)));
}
double p1(double y) {
    return 1.0 + y * (0.183105e-2 +
                      y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * (-0.240337019e-6))));
}
double q1(double y) {
    return 0.04687499995 + y * (-0.2002690873e-3 +
                                y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
}

} // namespace

double bessel_j0(double x) {
    const double a = std::fabs(x);
    if (a < 8.0) {
        const double y = x * x;
        const double num =
            57568490574.0 +
            y * (-13362590354.0 +
                 y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
        const double den =
            57568490411.0 +
            y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
        return num / den;
    }
    const double z = 8.0 / a, y = z * z, c = a - QUARTER_PI;
    return std::sqrt(TWO_OVER_PI / a) * (std::cos(c) * p0(y) - z * std::sin(c) * q0(y));
}

double bessel_y0(double x) {
    if (x < 8.0) {
        const double y = x * x;
        const double num =
            -2957821389.0 +
            y * (7062834065.0 +
                 y * (-512359803.6 + y * (10879881.29 + y * (-86327.92757 + y * 228.4622733))));
        const double den =
            40076544269.0 +
            y * (745249964.8 + y * (7189466.438 + y * (47447.26470 + y * (226.1030244 + y))));
        return num / den + TWO_OVER_PI * bessel_j0(x) * std::log(x);
    }
    const double z = 8.0 / x, y = z * z, c = x - QUARTER_PI;
    return std::sqrt(TWO_OVER_PI / x) * (std::sin(c) * p0(y) + z * std::cos(c) * q0(y));
}

double bessel_j1(double x) {
    const double a = std::fabs(x);
    if (a < 8.0) {
        const double y = x * x;
        const double num =
            x *
            (72362614232.0 +
             y * (-7895059235.0 +
                  y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * (-30.16036606))))));
        const double den =
            144725228442.0 +
            y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
        return num / den;
    }
    const double z = 8.0 / a, y = z * z, c = a - THREE_QUARTER_PI;
    const double v = std::sqrt(TWO_OVER_PI / a) * (std::cos(c) * p1(y) - z * std::sin(c) * q1(y));
    return x < 0.0 ? -v : v;
}

double bessel_y1(double x) {
    if (x < 8.0) {
        const double y = x * x;
        const double num =
            x * (-0.4900604943e13 +
                 y * (0.1275274390e13 +
                      y * (-0.5153438139e11 +
                           y * (0.7349264551e9 + y * (-0.4237922726e7 + y * 0.8511937935e4)))));
        const double den =
            0.2499580570e14 +
            y * (0.4244419664e12 +
                 y * (0.3733650367e10 +
                      y * (0.2245904002e8 + y * (0.1020426050e6 + y * (0.3549632885e3 + y)))));
        return num / den + TWO_OVER_PI * (bessel_j1(x) * std::log(x) - 1.0 / x);
    }
    const double z = 8.0 / x, y = z * z, c = x - THREE_QUARTER_PI;
    return std::sqrt(TWO_OVER_PI / x) * (std::sin(c) * p1(y) + z * std::cos(c) * q1(y));
}

// Beyond the turning point (n well above x) J_n(x) falls and |Y_n(x)| grows
// like exp(n (alpha - tanh alpha)) with x = n sech alpha (Debye's
// expansion): the logarithm of |J_n(x)| (or of |Y_n(x)| with grow) to within
// far less than the margin used below, or 0 when x is not below half the
// order, where nothing is claimed.
double debye_log_magnitude(int64_t n, double x, bool grow) {
    const double order = static_cast<double>(n), r = std::fabs(x) / order;
    if (!(r > 0.0 && r <= 0.5)) return 0.0;
    const double t = std::sqrt((1.0 - r) * (1.0 + r));
    const double exponent = order * (std::log((1.0 + t) / r) - t);
    return grow ? exponent - 0.5 * std::log(M_PI * order * t / 2.0)
                : -exponent - 0.5 * std::log(2.0 * M_PI * order * t);
}

// A result that lies this far (in its logarithm) beyond the range of doubles
// is out of it whatever the expansion's error.
constexpr double LOG_MARGIN = 5.0;
// The recurrences run as long as the order: they look at the interrupt flag
// once per this many steps.
constexpr int64_t POLL_STEPS = int64_t{1} << 20;

bool interrupted_at(int64_t step) {
    return (step & (POLL_STEPS - 1)) == 0 && interrupt_flag_raised();
}

double bessel_yn(int64_t n, double x) {
    // Far beyond the argument Y_n overflows: the recurrence would take as
    // many steps as the order to reach its infinity (and the NaN after it).
    // The overflow gives the kernels' overflow value.
    if (debye_log_magnitude(n, x, true) > std::log(DBL_MAX) + LOG_MARGIN) return all_ones_nan();
    const double t = 2.0 / x;
    double ym = bessel_y0(x), y = bessel_y1(x);
    for (int64_t j = 1; j < n; ++j) {
        if (interrupted_at(j)) return std::nan("");
        const double yp = static_cast<double>(j) * t * y - ym;
        ym = y;
        y = yp;
        // Past an overflow the recurrence meets inf - inf, and a NaN stays
        // a NaN: the remaining steps (for a huge order, very many) change
        // nothing.
        if (std::isnan(y)) return y;
    }
    return y;
}

double bessel_jn(int64_t n, double x) {
    if (x == 0.0) return 0.0;
    // Far beyond the argument J_n is below the smallest double.
    if (debye_log_magnitude(n, x, false) < std::log(DBL_TRUE_MIN) - LOG_MARGIN) return 0.0;
    const double a = std::fabs(x), t = 2.0 / a;
    double ans;
    if (a > static_cast<double>(n)) {
        double jm = bessel_j0(a), j = bessel_j1(a);
        for (int64_t k = 1; k < n; ++k) {
            if (interrupted_at(k)) return std::nan("");
            const double jp = static_cast<double>(k) * t * j - jm;
            jm = j;
            j = jp;
        }
        ans = j;
    } else {
        // Miller: recur downward from an order well above n, renormalising
        // with the sum J0 + 2 (J2 + J4 + ...) = 1.
        const int64_t m =
            2 * ((n + static_cast<int64_t>(std::sqrt(40.0 * static_cast<double>(n)))) / 2);
        double bjp = 0.0, bj = 1.0, sum = 0.0;
        bool add = false;
        ans = 0.0;
        for (int64_t j = m; j > 0; --j) {
            if (interrupted_at(j)) return std::nan("");
            const double bjm = static_cast<double>(j) * t * bj - bjp;
            bjp = bj;
            bj = bjm;
            if (std::fabs(bj) > 1e10) {
                bj *= 1e-10;
                bjp *= 1e-10;
                ans *= 1e-10;
                sum *= 1e-10;
            }
            if (add) sum += bj;
            add = !add;
            if (j == n) ans = bjp;
        }
        ans /= 2.0 * sum - bj;
    }
    return x < 0.0 && (n & 1) ? -ans : ans;
}

int bessel_k0(const double* xp, int64_t, double* out) {
    const double x = *xp;
    if (x < 0.0) return -1;
    if (x == 0.0) {
        *out = HUGE_VAL;
        return 0;
    }
    if (x <= 1.0) {
        static constexpr double P[] = {5.8599221412826100000e-04, 1.3166052564989571850e-01,
                                       1.1999463724910714109e+01, 4.6850901201934832188e+02,
                                       5.9169059852270512312e+03, 2.4708152720399552679e+03};
        static constexpr double Q[] = {-2.4994418972832303646e+02, 2.1312714303849120380e+04};
        static constexpr double F[] = {-1.6414452837299064100e+00, -2.9601657892958843866e+02,
                                       -1.7733784684952985886e+04, -4.0320340761145482298e+05};
        static constexpr double G[] = {-2.5064972445877992730e+02, 2.9865713163054025489e+04,
                                       -1.6128136304458193998e+06};
        const double y = x * x;
        const double sp = ((((P[0] * y + P[1]) * y + P[2]) * y + P[3]) * y + P[4]) * y + P[5];
        const double sq = (y + Q[0]) * y + Q[1];
        const double sf = ((F[0] * y + F[1]) * y + F[2]) * y + F[3];
        const double sg = ((y + G[0]) * y + G[1]) * y + G[2];
        const double l = std::log(x);
        *out = sp / sq - y * sf * l / sg - l;
        return 0;
    }
    static constexpr double PP[] = {1.1394980557384778174e+02, 3.6832589957340267940e+03,
                                    3.1075408980684392399e+04, 1.0577068948034021957e+05,
                                    1.7398867902565686251e+05, 1.5097646353289914539e+05,
                                    7.1557062783764037541e+04, 1.8321525870183537725e+04,
                                    2.3444738764199315021e+03, 1.1600249425076035558e+02};
    static constexpr double QQ[] = {2.0013443064949242491e+02, 4.4329628889746408858e+03,
                                    3.1474655750295278825e+04, 9.7418829762268075784e+04,
                                    1.5144644673520157801e+05, 1.2689839587977598727e+05,
                                    5.8824616785857027752e+04, 1.4847228371802360957e+04,
                                    1.8821890840982713696e+03, 9.2556599177304839811e+01};
    const double r = 1.0 / x;
    double sp = PP[0];
    for (int i = 1; i < 10; ++i) sp = sp * r + PP[i];
    double sq = r;
    for (int i = 0; i < 9; ++i) sq = (sq + QQ[i]) * r;
    sq += QQ[9];
    *out = sp / sq / std::sqrt(x) * std::exp(-x);
    return 0;
}

int bessel_k1(const double* xp, int64_t, double* out) {
    const double x = *xp;
    if (x == 0.0) {
        *out = HUGE_VAL;
        return 0;
    }
    if (x <= 1.0) {
        static constexpr double P[] = {4.8127070456878442310e-1, 9.9991373567429309922e+1,
                                       7.1885382604084798576e+3, 1.7733324035147015630e+5,
                                       7.1938920065420586101e+5};
        static constexpr double Q[] = {-2.8143915754538725829e+2, 3.7264298672067697862e+4,
                                       -2.2149374878243304548e+6};
        static constexpr double F[] = {-2.2795590826955002390e-1, -5.3103913335180275253e+1,
                                       -4.5051623763436087023e+3, -1.4758069205414222471e+5,
                                       -1.3531161492785421328e+6};
        static constexpr double G[] = {-3.0507151578787595807e+2, 4.3117653211351080007e+4,
                                       -2.7062322985570842656e+6};
        const double y = x * x;
        const double sp = ((((P[0] * y + P[1]) * y + P[2]) * y + P[3]) * y + P[4]) * y + Q[2];
        const double sq = ((y + Q[0]) * y + Q[1]) * y + Q[2];
        const double sf = (((F[0] * y + F[1]) * y + F[2]) * y + F[3]) * y + F[4];
        const double sg = ((y + G[0]) * y + G[1]) * y + G[2];
        *out = (y * std::log(x) * sf / sg + sp / sq) / x;
        return 0;
    }
    static constexpr double PP[] = {
        6.4257745859173138767e-2, 7.5584584631176030810e+0, 1.3182609918569941308e+2,
        8.1094256146537402173e+2, 2.3123742209168871550e+3, 3.4540675585544584407e+3,
        2.8590657697910288226e+3, 1.3319486433183221990e+3, 3.4122953486801312910e+2,
        4.4137176114230414036e+1, 2.2196792496874548962e+0};
    static constexpr double QQ[] = {
        3.6001069306861518855e+1, 3.3031020088765390854e+2, 1.2082692316002348638e+3,
        2.1181000487171943810e+3, 1.9448440788918006154e+3, 9.6929165726802648634e+2,
        2.5951223655579051357e+2, 3.4552228452758912848e+1, 1.7710478032601086579e+0};
    const double r = 1.0 / x;
    double sp = PP[0];
    for (int i = 1; i < 11; ++i) sp = sp * r + PP[i];
    double sq = r;
    for (int i = 0; i < 8; ++i) sq = (sq + QQ[i]) * r;
    sq += QQ[8];
    *out = sp / sq / std::sqrt(x) * std::exp(-x);
    return 0;
}

int bessel_kn(int64_t n, const double* xp, double* out) {
    const double x = *xp;
    if (x < 0.0) return -1;
    if (x == 0.0) {
        *out = HUGE_VAL;
        return 0;
    }
    const int64_t order = n < 0 ? -n : n;
    if (order == 0) return bessel_k0(xp, 1, out);
    if (order == 1) return bessel_k1(xp, 1, out);
    double km, k;
    bessel_k0(xp, 1, &km);
    bessel_k1(xp, 1, &k);
    if (km + k == 0.0) {
        *out = all_ones_nan();
        return 0;
    }
    double scale = 1.0;
    for (int64_t j = 1; j < order; ++j) {
        if (interrupted_at(j)) {
            *out = std::nan("");
            return 0;
        }
        const double f = 2.0 * static_cast<double>(j) / x;
        if (std::fabs(k) > (DBL_MAX - std::fabs(km)) / f) {
            // The next value would overflow: rescale the pair by K_j.
            km /= k;
            scale /= k;
            const double kp = f + km;
            km = 1.0;
            k = kp;
        } else {
            const double kp = f * k + km;
            km = k;
            k = kp;
        }
        // A scale that has underflowed stays 0, and the positive K_n then
        // fails the overflow test below whatever the remaining steps give.
        if (scale == 0.0) break;
    }
    *out = std::fabs(k) > DBL_MAX * scale ? all_ones_nan() : k / scale;
    return 0;
}
