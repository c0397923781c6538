// The scalar distribution functions of the multivariate rectangle kernel:
// Hart's normal distribution function, Wichura's normal quantile, integer
// Student t, and the bivariate normal and t orthant probabilities of Genz's
// bivariate routines. The constants are the published ones, kept exactly as
// printed: the rectangle probabilities built on them depend on every digit.
#include "distributions/mvt_kernels.h"

#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;

// The negative halves of the 6, 12 and 20 point Legendre rules.
constexpr double LEGENDRE_X6[3] = {-0.9324695142031522, -0.6612093864662647, -0.2386191860831970};
// Each half set of weights sums to 1, so a loop must use every node twice, once at x and once at
// -x.
constexpr double LEGENDRE_W6[3] = {0.1713244923791705, 0.3607615730481384, 0.4679139345726904};
constexpr double LEGENDRE_X12[6] = {-0.9815606342467191, -0.9041172563704750, -0.7699026741943050,
                                    -0.5873179542866171, -0.3678314989981802, -0.1252334085114692};
constexpr double LEGENDRE_W12[6] = {0.04717533638651177, 0.1069393259953183, 0.1600783285433464,
                                    0.2031674267230659,  0.2334925365383547, 0.2491470458134029};
constexpr double LEGENDRE_X20[10] = {-0.9931285991850949, -0.9639719272779138, -0.9122344282513259,
                                     -0.8391169718222188, -0.7463319064601508, -0.6360536807265150,
                                     -0.5108670019508271, -0.3737060887154196, -0.2277858511416451,
                                     -0.07652652113349733};
constexpr double LEGENDRE_W20[10] = {0.01761400713915212, 0.04060142980038694, 0.06267204833410906,
                                     0.08327674157670475, 0.1019301198172404,  0.1181945319615184,
                                     0.1316886384491766,  0.1420961093183821,  0.1491729864726037,
                                     0.1527533871307259};

// Never returns 0: +0.0 gives 1 and -0.0 gives -1.
double sign_of(double x) {
    return std::signbit(x) ? -1.0 : 1.0;
}

} // namespace

// Lower tail at t. Below one degree of freedom the normal distribution stands in; 1 and 2 have
// closed forms, and larger nu takes a finite sum whose shape depends on parity.
double student_t_cdf_integer(int32_t nu, double t) {
    if (nu < 1) return mvt_normal_cdf(t);
    if (nu == 1) return (1 + 2 * std::atan(t) / PI) / 2;
    if (nu == 2) return (1 + t / std::sqrt(2 + t * t)) / 2;
    const double c = nu / (nu + t * t);
    double s = 1;
    // Nested evaluation from the innermost term outwards. For nu = 6, j = 4 gives 1 + 3c/4, then j
    // = 2 gives 1 + (c/2)(1 + 3c/4); for nu = 3 the loop is skipped and s stays 1.
    for (int32_t j = nu - 2; j >= 2; j -= 2) s = 1 + (j - 1) * c * s / j;
    double result;
    if (nu % 2 == 1) {
        const double u = t / std::sqrt(static_cast<double>(nu));
        result = (1 + 2 * (std::atan(u) + u * c * s) / PI) / 2;
    } else {
        result = (1 + s * t / std::sqrt(nu + t * t)) / 2;
    }
    // Far in the lower tail the terms nearly cancel, and rounding can leave a tiny negative value.
    return result < 0 ? 0.0 : result;
}

// P(X > h, Y > k) for standard normals with correlation r, |r| <= 1. Moderate r integrates over
// the arcsine of the correlation from the independent case; strong r works back from the
// degenerate case |r| = 1.
double bivariate_normal_upper(double h, double k, double r) {
    const double* x;
    const double* w;
    int nodes;
    if (std::fabs(r) < 0.3) {
        x = LEGENDRE_X6, w = LEGENDRE_W6, nodes = 3;
    } else if (std::fabs(r) < 0.75) {
        x = LEGENDRE_X12, w = LEGENDRE_W12, nodes = 6;
    } else {
        x = LEGENDRE_X20, w = LEGENDRE_W20, nodes = 10;
    }
    double hk = h * k;
    double b = 0;
    if (std::fabs(r) < 0.925) {
        const double hs = (h * h + k * k) / 2;
        const double asr = std::asin(r);
        for (int i = 0; i < nodes; ++i) {
            double sn = std::sin(asr * (x[i] + 1) / 2);
            b += w[i] * std::exp((sn * hk - hs) / (1 - sn * sn));
            sn = std::sin(asr * (1 - x[i]) / 2);
            b += w[i] * std::exp((sn * hk - hs) / (1 - sn * sn));
        }
        // The rule's half-interval factor asr / 2 over TWO_PI gives this divisor. With h = k = 0
        // and r = 0.5, b is 2 and asr is pi/6, so the result is 1/12 + 1/4 = 1/3.
        return b * asr / 12.566370614359172 + mvt_normal_cdf(-h) * mvt_normal_cdf(-k);
    }
    if (r < 0) {
        // Reflecting k turns strong negative correlation into the positive case. r keeps its sign
        // because the final step still branches on it.
        k = -k;
        hk = -hk;
    }
    // At |r| = 1 the variance as is zero and would be divided by; b stays 0 and the return lines
    // alone give the exact limit.
    if (std::fabs(r) < 1) {
        const double as = (1 - r) * (1 + r);
        double a = std::sqrt(as);
        const double bs = (h - k) * (h - k);
        const double c = (4 - hk) / 8;
        const double d = (12 - hk) / 16;
        // Closed-form integral of an expansion of the integrand; the quadrature below adds only
        // the remainder, which is smoother.
        b = a * std::exp(-(bs / as + hk) / 2) *
            (1 - c * (bs - as) * (1 - d * bs / 5) / 3 + c * d * as * as / 5);
        // Bounds exp(-hk / 2) by e^80; for very negative hk it could overflow and, multiplied by a
        // vanished tail, give NaN.
        if (hk > -160) {
            const double sb = std::sqrt(bs);
            b -= std::exp(-hk / 2) * 2.5066282746310002 * mvt_normal_cdf(-sb / a) * sb *
                 (1 - c * bs * (1 - d * bs / 5) / 3);
        }
        a /= 2;
        for (int i = 0; i < nodes; ++i) {
            double xs = (a * (x[i] + 1)) * (a * (x[i] + 1));
            double rs = std::sqrt(1 - xs);
            b += a * w[i] *
                 (std::exp(-bs / (2 * xs) - hk / (1 + rs)) / rs -
                  std::exp(-(bs / xs + hk) / 2) * (1 + c * xs * (1 + d * xs)));
            // Mirrored node. The integrand is the same as above, with the common exponential
            // factored out.
            xs = as * (1 - x[i]) * (1 - x[i]) / 4;
            rs = std::sqrt(1 - xs);
            b += a * w[i] * std::exp(-(bs / xs + hk) / 2) *
                 (std::exp(-hk * (1 - rs) / (2 * (1 + rs))) / rs - (1 + c * xs * (1 + d * xs)));
        }
        b = -b / TWO_PI;
    }
    if (r > 0) return b + mvt_normal_cdf(-std::fmax(h, k));
    return std::fmax(0.0, mvt_normal_cdf(-h) - mvt_normal_cdf(-k)) - b;
}

// P(X < h, Y < k) for the bivariate t with integer nu >= 1. An angle term is the starting value,
// and a finite sum stepping through the degrees of freedom by two adds the rest.
double bivariate_t_lower(int32_t nu, double h, double k, double r) {
    const double ors = 1 - r * r;
    const double hrk = h - r * k;
    const double krh = k - r * h;
    double xnhk = 0, xnkh = 0;
    // Fails when |r| = 1 and h = r * k, where both ratios would be 0/0; they stay 0.
    if (std::fabs(hrk) + ors > 0) {
        xnhk = hrk * hrk / (hrk * hrk + ors * (nu + k * k));
        xnkh = krh * krh / (krh * krh + ors * (nu + h * h));
    }
    // The squared ratios lose the side on which h and k lie, so the signs are carried separately.
    const double hs = sign_of(hrk);
    const double ks = sign_of(krh);
    const double sn = std::sqrt(static_cast<double>(nu));
    double bvt;
    if (nu % 2 == 0) {
        bvt = std::atan2(std::sqrt(ors), -r) / TWO_PI;
        double gh = h / std::sqrt(16 * (nu + h * h));
        double gk = k / std::sqrt(16 * (nu + k * k));
        double ckh = 2 * std::atan2(std::sqrt(xnkh), std::sqrt(1 - xnkh)) / PI;
        double pkh = 2 * std::sqrt(xnkh * (1 - xnkh)) / PI;
        double chk = 2 * std::atan2(std::sqrt(xnhk), std::sqrt(1 - xnhk)) / PI;
        double phk = 2 * std::sqrt(xnhk * (1 - xnhk)) / PI;
        for (int32_t j = 1; j <= nu / 2; ++j) {
            bvt += gh * (1 + ks * ckh) + gk * (1 + hs * chk);
            // The partial sum takes the current term before that term advances; the odd branch
            // advances first, so the two orders are not interchangeable.
            ckh += pkh;
            pkh = 2 * j * pkh * (1 - xnkh) / (2 * j + 1);
            chk += phk;
            phk = 2 * j * phk * (1 - xnhk) / (2 * j + 1);
            gh = gh * (2 * j - 1) / (2 * j * (1 + h * h / nu));
            gk = gk * (2 * j - 1) / (2 * j * (1 + k * k / nu));
        }
    } else {
        const double q = std::sqrt(h * h + k * k - 2 * r * h * k + nu * ors);
        const double hkrn = h * k + r * nu;
        const double hkn = h * k - nu;
        const double hpk = h + k;
        bvt = std::atan2(-sn * (hkn * q + hpk * hkrn), hkn * hkrn - nu * hpk * q) / TWO_PI;
        // Moves a negative angle into the range 0 to 1. The tolerance keeps rounding noise just
        // below zero from becoming a probability near 1.
        if (bvt < -1e-15) bvt += 1;
        double gh = h / (TWO_PI * sn * (1 + h * h / nu));
        double gk = k / (TWO_PI * sn * (1 + k * k / nu));
        double ckh = std::sqrt(xnkh), pkh = ckh;
        double chk = std::sqrt(xnhk), phk = chk;
        // For nu = 1 there are no passes and the angle alone is the answer.
        for (int32_t j = 1; j <= (nu - 1) / 2; ++j) {
            bvt += gh * (1 + ks * ckh) + gk * (1 + hs * chk);
            pkh = (2 * j - 1) * pkh * (1 - xnkh) / (2 * j);
            ckh += pkh;
            phk = (2 * j - 1) * phk * (1 - xnhk) / (2 * j);
            chk += phk;
            gh = 2 * j * gh / ((2 * j + 1) * (1 + h * h / nu));
            gk = 2 * j * gk / ((2 * j + 1) * (1 + k * k / nu));
        }
    }
    return bvt;
}

// Returns r after one correction towards the point where the upper tail of the chi distribution
// with n degrees of freedom equals p. Expects n >= 2 and r > 0; c is the logarithm of the
// density's constant factor.
double chi_quantile_correction(int32_t n, double c, double p, double r) {
    const double rr = r * r;
    const double e = std::exp(-rr / 2);
    double s = 1;
    for (int32_t i = n - 2; i >= 2; i -= 2) s = 1 + rr * s / i;
    const double chi = n % 2 == 1 ? 2 * mvt_normal_cdf(-r) + 0.7978845608028654 * r * s * e : s * e;
    const double d = (p - chi) / (std::pow(r, n - 1) * std::exp(c) * e);
    // Newton step d with a second-order term from the density's slope. For n = 2, c = 0, p = 0.5
    // and r = 1, chi is 0.6065 and d is -0.1756, giving 1.1756 against the exact 1.1774.
    return r - (1 - (r - (n - 1) / r) * d / 2) * d;
}
