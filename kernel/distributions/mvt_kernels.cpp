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
constexpr double SQRT_TWO_PI = 2.506628274631001;

// Hart's approximation 5666: numerator and denominator from the highest
// power down.
constexpr double HART_N[7] = {0.03526249659989109, 0.7003830644436881, 6.37396220353165,
                              33.912866078383,     112.0792914978709,  221.2135961699311,
                              220.2068679123761};
constexpr double HART_D[8] = {0.0883883476831844, 1.755667163182642, 16.06417757920695,
                              86.78073220294608,  296.5642487796737, 637.3336333788311,
                              793.8265125199484,  440.4137358247522};

// Wichura's AS 241 (PPND16): numerator a, denominator b of each region,
// from the constant term up; the denominators' constant term is 1.
constexpr double CENTRAL_A[8] = {3.3871328727963666080e0,  1.3314166789178437745e+2,
                                 1.9715909503065514427e+3, 1.3731693765509461125e+4,
                                 4.5921953931549871457e+4, 6.7265770927008700853e+4,
                                 3.3430575583588128105e+4, 2.5090809287301226727e+3};
constexpr double CENTRAL_B[8] = {1.0,
                                 4.2313330701600911252e+1,
                                 6.8718700749205790830e+2,
                                 5.3941960214247511077e+3,
                                 2.1213794301586595867e+4,
                                 3.9307895800092710610e+4,
                                 2.8729085735721942674e+4,
                                 5.2264952788528545610e+3};
constexpr double NEAR_A[8] = {1.42343711074968357734e0,  4.63033784615654529590e0,
                              5.76949722146069140550e0,  3.64784832476320460504e0,
                              1.27045825245236838258e0,  2.41780725177450611770e-1,
                              2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr double NEAR_B[8] = {1.0,
                              2.05319162663775882187e0,
                              1.67638483018380384940e0,
                              6.89767334985100004550e-1,
                              1.48103976427480074590e-1,
                              1.51986665636164571966e-2,
                              5.47593808499534494600e-4,
                              1.05075007164441684324e-9};
constexpr double FAR_A[8] = {6.65790464350110377720e0,  5.46378491116411436990e0,
                             1.78482653991729133580e0,  2.96560571828504891230e-1,
                             2.65321895265761230930e-2, 1.24266094738807843860e-3,
                             2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr double FAR_B[8] = {1.0,
                             5.99832206555887937690e-1,
                             1.36929880922735805310e-1,
                             1.48753612908506148525e-2,
                             7.86869131145613259100e-4,
                             1.84631831751005468180e-5,
                             1.42151175831644588870e-7,
                             2.04426310338993978564e-15};

// The negative halves of the 6, 12 and 20 point Legendre rules.
constexpr double LEGENDRE_X6[3] = {-0.9324695142031522, -0.6612093864662647, -0.2386191860831970};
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

// c[0] + c[1] x + ... + c[7] x^7.
double poly7(const double* c, double x) {
    double s = c[7];
    for (int i = 6; i >= 0; --i) s = s * x + c[i];
    return s;
}

double sign_of(double x) {
    return std::signbit(x) ? -1.0 : 1.0;
}

} // namespace

double mvt_normal_cdf(double z) {
    const double x = std::fabs(z);
    if (x > 37) return z > 0 ? 1.0 : 0.0;
    const double e = std::exp(-x * x / 2);
    double p;
    if (x < 7.071067811865475) {
        double n = HART_N[0];
        for (int i = 1; i < 7; ++i) n = n * x + HART_N[i];
        double d = HART_D[0];
        for (int i = 1; i < 8; ++i) d = d * x + HART_D[i];
        p = e * n / d;
    } else {
        p = e / (x + 1 / (x + 2 / (x + 3 / (x + 4 / (x + 0.65))))) / SQRT_TWO_PI;
    }
    return z > 0 ? 1 - p : p;
}

double mvt_normal_quantile(double p) {
    const double q = (2 * p - 1) / 2;
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q * poly7(CENTRAL_A, r) / poly7(CENTRAL_B, r);
    }
    const double r = std::fmin(p, 1 - p);
    double z;
    if (r > 0) {
        const double s = std::sqrt(-std::log(r));
        z = s <= 5 ? poly7(NEAR_A, s - 1.6) / poly7(NEAR_B, s - 1.6)
                   : poly7(FAR_A, s - 5) / poly7(FAR_B, s - 5);
    } else {
        z = 9;
    }
    return q < 0 ? -z : z;
}

double student_t_cdf_integer(int32_t nu, double t) {
    if (nu < 1) return mvt_normal_cdf(t);
    if (nu == 1) return (1 + 2 * std::atan(t) / PI) / 2;
    if (nu == 2) return (1 + t / std::sqrt(2 + t * t)) / 2;
    const double c = nu / (nu + t * t);
    double s = 1;
    for (int32_t j = nu - 2; j >= 2; j -= 2) s = 1 + (j - 1) * c * s / j;
    double result;
    if (nu % 2 == 1) {
        const double u = t / std::sqrt(static_cast<double>(nu));
        result = (1 + 2 * (std::atan(u) + u * c * s) / PI) / 2;
    } else {
        result = (1 + s * t / std::sqrt(nu + t * t)) / 2;
    }
    return result < 0 ? 0.0 : result;
}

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
        return b * asr / 12.566370614359172 + mvt_normal_cdf(-h) * mvt_normal_cdf(-k);
    }
    if (r < 0) {
        k = -k;
        hk = -hk;
    }
    if (std::fabs(r) < 1) {
        const double as = (1 - r) * (1 + r);
        double a = std::sqrt(as);
        const double bs = (h - k) * (h - k);
        const double c = (4 - hk) / 8;
        const double d = (12 - hk) / 16;
        b = a * std::exp(-(bs / as + hk) / 2) *
            (1 - c * (bs - as) * (1 - d * bs / 5) / 3 + c * d * as * as / 5);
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

double bivariate_t_lower(int32_t nu, double h, double k, double r) {
    const double ors = 1 - r * r;
    const double hrk = h - r * k;
    const double krh = k - r * h;
    double xnhk = 0, xnkh = 0;
    if (std::fabs(hrk) + ors > 0) {
        xnhk = hrk * hrk / (hrk * hrk + ors * (nu + k * k));
        xnkh = krh * krh / (krh * krh + ors * (nu + h * h));
    }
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
        if (bvt < -1e-15) bvt += 1;
        double gh = h / (TWO_PI * sn * (1 + h * h / nu));
        double gk = k / (TWO_PI * sn * (1 + k * k / nu));
        double ckh = std::sqrt(xnkh), pkh = ckh;
        double chk = std::sqrt(xnhk), phk = chk;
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

double chi_quantile_correction(int32_t n, double c, double p, double r) {
    const double rr = r * r;
    const double e = std::exp(-rr / 2);
    double s = 1;
    for (int32_t i = n - 2; i >= 2; i -= 2) s = 1 + rr * s / i;
    const double chi = n % 2 == 1 ? 2 * mvt_normal_cdf(-r) + 0.7978845608028654 * r * s * e : s * e;
    const double d = (p - chi) / (std::pow(r, n - 1) * std::exp(c) * e);
    return r - (1 - (r - (n - 1) / r) * d / 2) * d;
}
