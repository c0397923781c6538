// Scalar distribution functions of the multivariate t and normal rectangle
// kernel: the normal distribution function (Hart's rational approximation
// with a continued fraction in the tail) and its quantile (Wichura's 16-digit
// rational approximation), Student's t for integer degrees of freedom, the
// bivariate normal upper orthant (Drezner and Wesolowsky's method in Genz's
// double-precision form), the bivariate t lower orthant (Dunnett and Sobel's
// series) and one correction step of a chi quantile. They are kept apart from
// the normal kernels of the distribution intrinsics on purpose: the rectangle
// kernel's results depend on these algorithms. Pure functions, no state.
#pragma once

#include <cmath>
#include <cstdint>

// P(T <= t) for Student's t with nu degrees of freedom; nu < 1 is the normal.
double student_t_cdf_integer(int32_t nu, double t);
// P(X > h, Y > k) for a standard bivariate normal with correlation r.
double bivariate_normal_upper(double h, double k, double r);
// P(X < h, Y < k) for a standard bivariate t with nu >= 1 degrees of freedom.
double bivariate_t_lower(int32_t nu, double h, double k, double r);
// One Newton-like step towards the chi value r whose upper tail probability
// with n >= 3 degrees of freedom is p; c is the log of the density constant.
double chi_quantile_correction(int32_t n, double c, double p, double r);

// The normal cdf and quantile are inline: the rectangle kernel calls them
// for every variable of every integrand value, several points at once.
namespace mvt_detail {

inline constexpr double SQRT_TWO_PI = 2.506628274631001;

// Hart's approximation 5666: numerator and denominator from the highest
// power down. The denominator's first coefficient is 1/(8 sqrt 2),
// 0.08838834764831845 (with a digit dropped, 0.0883883476831844, Phi is off
// by up to 1.1e-14 near z = -1.9).
inline constexpr double HART_N[7] = {0.03526249659989109, 0.7003830644436881, 6.37396220353165,
                                     33.912866078383,     112.0792914978709,  221.2135961699311,
                                     220.2068679123761};
inline constexpr double HART_D[8] = {0.08838834764831845, 1.755667163182642, 16.06417757920695,
                                     86.78073220294608,   296.5642487796737, 637.3336333788311,
                                     793.8265125199484,   440.4137358247522};

// Wichura's AS 241 (PPND16): numerator a, denominator b of each region,
// from the constant term up; the denominators' constant term is 1.
inline constexpr double CENTRAL_A[8] = {3.3871328727963666080e0,  1.3314166789178437745e+2,
                                        1.9715909503065514427e+3, 1.3731693765509461125e+4,
                                        4.5921953931549871457e+4, 6.7265770927008700853e+4,
                                        3.3430575583588128105e+4, 2.5090809287301226727e+3};
inline constexpr double CENTRAL_B[8] = {1.0,
                                        4.2313330701600911252e+1,
                                        6.8718700749205790830e+2,
                                        5.3941960214247511077e+3,
                                        2.1213794301586595867e+4,
                                        3.9307895800092710610e+4,
                                        2.8729085735721942674e+4,
                                        5.2264952788528545610e+3};
inline constexpr double NEAR_A[8] = {1.42343711074968357734e0,  4.63033784615654529590e0,
                                     5.76949722146069140550e0,  3.64784832476320460504e0,
                                     1.27045825245236838258e0,  2.41780725177450611770e-1,
                                     2.27238449892691845833e-2, 7.74545014278341407640e-4};
inline constexpr double NEAR_B[8] = {1.0,
                                     2.05319162663775882187e0,
                                     1.67638483018380384940e0,
                                     6.89767334985100004550e-1,
                                     1.48103976427480074590e-1,
                                     1.51986665636164571966e-2,
                                     5.47593808499534494600e-4,
                                     1.05075007164441684324e-9};
inline constexpr double FAR_A[8] = {6.65790464350110377720e0,  5.46378491116411436990e0,
                                    1.78482653991729133580e0,  2.96560571828504891230e-1,
                                    2.65321895265761230930e-2, 1.24266094738807843860e-3,
                                    2.71155556874348757815e-5, 2.01033439929228813265e-7};
inline constexpr double FAR_B[8] = {1.0,
                                    5.99832206555887937690e-1,
                                    1.36929880922735805310e-1,
                                    1.48753612908506148525e-2,
                                    7.86869131145613259100e-4,
                                    1.84631831751005468180e-5,
                                    1.42151175831644588870e-7,
                                    2.04426310338993978564e-15};

// c[0] + c[1] x + ... + c[7] x^7.
inline double poly7(const double* c, double x) {
    double s = c[7];
    for (int i = 6; i >= 0; --i) s = s * x + c[i];
    return s;
}

} // namespace mvt_detail

// Phi(z).
inline double mvt_normal_cdf(double z) {
    const double x = std::fabs(z);
    if (x > 37) return z > 0 ? 1.0 : 0.0;
    const double e = std::exp(-x * x / 2);
    double p;
    if (x < 7.071067811865475) {
        double n = mvt_detail::HART_N[0];
        for (int i = 1; i < 7; ++i) n = n * x + mvt_detail::HART_N[i];
        double d = mvt_detail::HART_D[0];
        for (int i = 1; i < 8; ++i) d = d * x + mvt_detail::HART_D[i];
        p = e * n / d;
    } else {
        p = e / (x + 1 / (x + 2 / (x + 3 / (x + 4 / (x + 0.65))))) / mvt_detail::SQRT_TWO_PI;
    }
    return z > 0 ? 1 - p : p;
}

// z with Phi(z) = p; -9 for p = 0 and 9 for p = 1.
inline double mvt_normal_quantile(double p) {
    const double q = (2 * p - 1) / 2;
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q * mvt_detail::poly7(mvt_detail::CENTRAL_A, r) /
               mvt_detail::poly7(mvt_detail::CENTRAL_B, r);
    }
    const double r = std::fmin(p, 1 - p);
    double z;
    if (r > 0) {
        const double s = std::sqrt(-std::log(r));
        z = s <= 5 ? mvt_detail::poly7(mvt_detail::NEAR_A, s - 1.6) /
                         mvt_detail::poly7(mvt_detail::NEAR_B, s - 1.6)
                   : mvt_detail::poly7(mvt_detail::FAR_A, s - 5) /
                         mvt_detail::poly7(mvt_detail::FAR_B, s - 5);
    } else {
        z = 9;
    }
    return q < 0 ? -z : z;
}
