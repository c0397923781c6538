// Owen's T function and the bivariate normal distribution function built on
// it, over an error function of short Chebyshev series (the leading terms of
// the single-precision series of the classic special-function libraries),
// accurate to about 1e-10: enough for the probabilities these kernels give.
#include "distributions/owens_t.h"

#include <cmath>

namespace {

constexpr double TWO_OVER_SQRT_PI = 1.1283791670955126;
constexpr double INV_TWO_PI = 0.15915494309189535;
constexpr double EPS = 2.220446049250313e-16;

// Fits erf(x)/x - 1 for |x| <= 1 in the variable 2x^2 - 1, which runs over the [-1, 1] that
// Chebyshev polynomials need.
constexpr double ERF_SERIES[7] = {
    -0.049046121234691806,   -0.14226120510371365,   0.010035582187599796,
    -0.00057687646997674799, 2.7419931252195999e-05, -1.1043175507340001e-06,
    3.8488755420000003e-08,
};
constexpr double ERFC_SERIES_MID[10] = {
    -0.069601346602309502,  -0.041101339362620892,   0.0039144958666896259, -0.00049063956505489704,
    7.1574790013769995e-05, -1.1530716341312001e-05, 1.994670590201e-06,    -3.6426664715899997e-07,
    6.9443726100000003e-08, -1.3712209020999999e-08,
};
constexpr double ERFC_SERIES_TAIL[6] = {
    0.071517931020292497,    -0.026532434337606717,  0.001711153977920853,
    -0.00016375166345851199, 1.9871293500548999e-05, -2.8437124127690001e-06,
};

// The panel counts of Simpson's rule by the upper limit a.
constexpr double PANEL_LIMITS[13] = {0.059, 0.104, 0.146, 0.186, 0.227, 0.268, 0.31,
                                     0.353, 0.403, 0.458, 0.523, 0.611, 0.89};

// Simpson's rule needs an even panel count, hence the doubling: a = 0.5 first fits under 0.523, at
// index 10, and gets 22 panels.
int panels_for(double a) {
    for (int i = 0; i < 13; ++i)
        if (a <= PANEL_LIMITS[i]) return 2 * (i + 1);
    return 28;
}

// Moves a limit away from 0 and from overflow; zero counts as positive.
double held_limit(double x) {
    const double sign = std::signbit(x) && x != 0 ? -1.0 : 1.0;
    const double ax = std::fabs(x);
    if (ax > 1e90) return sign * 1e90;
    // bvn_cdf divides by both limits, so a zero must become a tiny nonzero value here.
    if (ax < 1e-90) return sign * 1e-90;
    return x;
}

} // namespace

double chebyshev_series(const double* c, int n, double x) {
    double b0 = 0, b1 = 0, b2 = 0;
    for (int k = n - 1; k >= 0; --k) {
        b2 = b1;
        b1 = b0;
        b0 = 2 * x * b1 - b2 + c[k];
    }
    // Half the difference of b0 and b2 gives c[0] its weight of one half; with n = 1 the result is
    // c[0] / 2.
    return (b0 - b2) / 2;
}

double erfc_kernel(double x) {
    if (x <= -4.5) return 2.0;
    if (x > 4.5) return 0.0;
    const double ax = std::fabs(x);
    if (ax <= 1) {
        // The linear term alone serves here; the cubic term it drops is at most about 2e-10.
        if (ax < 0.0008) return 1 - x * TWO_OVER_SQRT_PI;
        return 1 - x * (1 + chebyshev_series(ERF_SERIES, 7, 2 * x * x - 1));
    }
    const double y = x * x;
    const double e = std::exp(-y);
    const double v = y <= 5
                         ? e / ax * (0.5 + chebyshev_series(ERFC_SERIES_MID, 10, (8 / y - 5) / 3))
                         : e / ax * (0.5 + chebyshev_series(ERFC_SERIES_TAIL, 6, 8 / y - 1));
    return x < 0 ? 2 - v : v;
}

double erf_kernel(double x) {
    const double ax = std::fabs(x);
    if (ax <= 1) {
        if (ax < 0.0008) return x * TWO_OVER_SQRT_PI;
        return x * (1 + chebyshev_series(ERF_SERIES, 7, 2 * x * x - 1));
    }
    // erfc_kernel works out its own values for |x| <= 1, so the two kernels never call each other
    // in a circle.
    const double v = ax < 4.5 ? 1 - erfc_kernel(ax) : 1.0;
    return x > 0 ? v : -v;
}

double normal_cdf_via_erf(double x) {
    return (erf_kernel(x * 0.7071067811865476) + 1) * 0.5;
}

double owens_t_simpson(int n, double h, double a) {
    const double s = a / n;
    const double h2 = h * h;
    auto g = [h2](double t) { return std::exp(-h2 * t * t / 2) / (1 + t * t); };
    double sum = 1.0; // g(0)
    for (int i = 1; i <= n; ++i) sum += (i % 2 ? 4 : 2) * g(i * s);
    // The loop gave the end point g(a) the even weight 2 where Simpson's rule wants 1. This holds
    // only for even n.
    sum -= g(a);
    return sum * std::exp(-h2 / 2) * 0.333333333333333 * s * INV_TWO_PI;
}

double owens_t(double h, double a) {
    double sign = 1.0;
    if (a < 0) {
        a = -a;
        sign = -1.0;
    }
    h = std::fabs(h);
    double t;
    if (a > 1) {
        // T(h, a) from T(ah, 1/a), where the upper limit is at most 1.
        constexpr double AH_LIMIT = 9218868437227405312.0;
        const double p = normal_cdf_via_erf(h);
        // The limit is tested by division, so that h * a cannot overflow first.
        const double ah = h > AH_LIMIT / a ? AH_LIMIT : h * a;
        const double q = normal_cdf_via_erf(ah);
        // The inner call has 1/a < 1 and so recurses no further. For h = 0, a = 2: 0.5 - 0.25 -
        // 0.0738 = 0.1762, which is atan(2) / (2 pi).
        t = (p + q) * 0.5 - p * q - owens_t(ah, 1 / a);
        if (t < 0) t = 0;
    } else if (h > 7) {
        // With a <= 1 the value is below 1e-12 here, under the accuracy of the error function.
        t = 0;
    } else {
        // This is T(0, a), the largest value over h, so it also caps the Simpson sum.
        t = std::atan(a) * INV_TWO_PI;
        if (a > 6.28e-10) t = std::fmin(t, owens_t_simpson(panels_for(a), h, a));
        if (t < 0) t = 0;
    }
    return sign * t;
}

double unit_sign(double x) {
    return x < 0 || std::isnan(x) ? -1.0 : 1.0;
}

double signs_differ(double u, double v) {
    if (u < 0) return v < 0 ? 0.0 : 1.0;
    return v >= 0 ? 0.0 : 1.0;
}

double owen_delta(double h, double k) {
    if (h == 0) return k < 0 ? 1.0 : 0.0;
    if (h < 0) return k < 0 ? 0.0 : 1.0;
    return k < 0 ? 1.0 : 0.0;
}

double bvn_cdf(double h, double k, double r) {
    if (std::fabs(r) > 1) return -1.0;
    // NaNs must leave before the formula: erf_kernel turns one into -1, which would pass for a
    // probability of 0.
    if (std::isnan(h)) return h;
    if (std::isnan(k)) return k;
    if (std::isnan(r)) return r;
    h = held_limit(h);
    k = held_limit(k);
    double p;
    if (r == -1) {
        // With Y = -X the event is -k <= X <= h, which is empty when h + k < 0.
        if (h + k < 0) return EPS;
        p = normal_cdf_via_erf(h) + normal_cdf_via_erf(k) - 1;
    } else if (r == 1) {
        p = normal_cdf_via_erf(std::fmin(h, k));
    } else {
        const double inv_s = 1 / std::sqrt(1 - r * r);
        p = (normal_cdf_via_erf(h) + normal_cdf_via_erf(k)) / 2;
        // Owen's formula: for h = k = 0, r = 0.5 both limits are held at 1e-90, each slope is
        // 0.577 and each T is 1/12, so p = 1/2 - 1/6 = 1/3.
        p -= owens_t(h, (k - r * h) * inv_s / h);
        p -= owens_t(k, (h - r * k) * inv_s / k);
        // Limits of opposite sign take off another half: h = 1, k = -1, r = 0 gives 0.5 + 0.1335 -
        // 0.5 = 0.1335.
        p -= owen_delta(h, k) / 2;
    }
    if (std::isnan(p)) return p;
    // Every probability is held within [2^-52, 1 - 2^-52]: a tail below
    // the floor (the formula's cancellation leaves some) is the floor.
    if (p < EPS) return EPS;
    if (p > 0.9999999999999998) return 0.9999999999999998;
    return p;
}
