// The noncentral t distribution function as a Poisson-weighted sum of
// incomplete beta ratios, the odd terms I_x(j + 1/2, df/2) and the even
// terms I_x(j + 1, df/2) carried by their recurrences from j = 0, with
// x = t^2 / (t^2 + df). Negative t is reflected onto the upper side with the
// noncentrality negated; beyond |delta| = 37.6 a normal approximation of
// the transformed variable serves.
#include "distributions/noncentral_t.h"

#include <cmath>
#include <cstdint>

#include "distributions/coded_missing.h"
#include "distributions/gamma_kernels.h"
#include "distributions/incomplete_beta_ratio.h"
#include "distributions/normal_kernels.h"

namespace {

constexpr double SQRT_2_OVER_PI = 0.7978845608028654;
constexpr double LN_SQRT_PI = 0.5723649429247001;

} // namespace

double noncentral_t_cdf(double t, double df, double delta) {
    if (df < 0) return coded_missing(2);
    // Infinite degrees of freedom leave the normal distribution about delta;
    // the series below would be empty there (x = 0) and give Phi(-delta)
    // whatever t is.
    if (std::isinf(df)) return normal_cdf_tail_clamped(0, t - delta);
    double tt, del;
    bool negdel;
    if (t <= 0) {
        if (t == 0) return normal_cdf_tail_clamped(0, -delta);
        if (delta > 40) return 0;
        tt = -t;
        del = -delta;
        negdel = true;
    } else {
        tt = t;
        del = delta;
        negdel = false;
    }
    // Past 4e5 degrees of freedom the series' terms in 1 - x and the gamma
    // ratio of df/2 lose the digits it sums, while the normal approximation
    // is off by less than the rounding.
    if (std::fabs(delta) > 37.6 || df > 4e5) {
        const double s = 1 / (4 * df);
        const double z = (tt * (1 - s) - del) / std::sqrt(1 + 2 * tt * tt * s);
        return normal_cdf_tail_clamped(negdel ? 1 : 0, z);
    }
    // t^2 beyond the largest double: x is 1, not the NaN of inf / inf.
    const double t2 = t * t;
    const double x = std::isinf(t2) && !std::isinf(df) ? 1.0 : t2 / (t2 + df);
    double tnc = 0, errbd = 0;
    if (x > 0) {
        const double lambda = del * del;
        double p = 0.5 * std::exp(-0.5 * lambda);
        double q = SQRT_2_OVER_PI * p * del;
        double s = 0.5 - p;
        double a = 0.5;
        const double b = df / 2;
        const double rxb = std::pow(1 - x, b);
        const double albeta = LN_SQRT_PI + lgamma_kernel(b) - lgamma_kernel(b + 0.5);
        double xodd = beta_ratio_value(x, 0.5, b);
        double godd = 2 * rxb * std::exp(0.5 * std::log(x) - albeta);
        double xeven = 1 - rxb;
        double geven = b * x * rxb;
        tnc = p * xodd + q * xeven;
        double en = 1;
        bool converged = false;
        for (int pass = 0; pass < 999; ++pass) {
            a += 1;
            xodd -= godd;
            xeven -= geven;
            godd *= x * (a + b - 1) / a;
            geven *= x * (a + b - 0.5) / (a + 0.5);
            p *= lambda / (2 * en);
            q *= lambda / (2 * en + 1);
            s -= p;
            // The weights left over have gone negative: rounding has eaten
            // the sum.
            if (s < -1e-10) return coded_missing(99);
            en += 1;
            tnc += p * xodd + q * xeven;
            errbd = std::fabs(2 * s * (xodd - godd));
            if (errbd <= 1e-15) {
                converged = true;
                break;
            }
        }
        if (!converged && !(errbd <= 0.01)) return coded_missing(99);
    }
    double value = tnc + normal_cdf_tail_clamped(1, del);
    if (negdel) value = 1 - value;
    return value < 0 ? 0 : value > 1 ? 1 : value;
}
