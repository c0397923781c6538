// Small scalar kernels: the Box-Cox transform, the Lanczos gamma function
// and scaled complex division.
#include <cmath>

#include "engine_global.h"
#include "math_kernels.h"

double boxcox_scalar(double x, double lambda) {
    if (std::isnan(x) || std::isnan(lambda)) return missing_value_base();
    if (x == 1.0) return 0.0;
    if (x <= 0.0) return missing_value_base();
    // Far from 0 the quotient is formed directly. The power comes from pow,
    // not from exp(lambda ln x), whose rounded exponent costs digits: whole
    // powers such as 4^2 come out exact.
    if (std::fabs(lambda) > 1.0) return (std::pow(x, lambda) - 1.0) / lambda;
    if (lambda == 1.0) return x - 1.0;
    const double L = std::log(x);
    if (lambda == 0.0) return L;
    // (x^lambda - 1) / lambda = L (1 + u/2! + u^2/3! + ...) with u = lambda L,
    // summed instead of subtracted so that small lambdas keep their digits.
    // The series only serves while |u| is at most 1: beyond, its terms grow
    // to e^|u| before they fall (a negative u cancels them down to garbage,
    // and a hundred terms do not reach e^u for a large positive one), while
    // x^lambda is then at least e or at most 1/e away from 1, so the direct
    // quotient loses nothing.
    const double u = lambda * L;
    if (std::fabs(u) > 1.0) return (std::pow(x, lambda) - 1.0) / lambda;
    double t = L * u / 2;
    if (std::fabs(t) < 1e-18) return L;
    t = t * u / 3;
    if (std::fabs(t) < 1e-18) return L + L * u / 2;
    double s = L + L * u / 2 + L * u * u / 6;
    for (int k = 4; k <= 99; ++k) {
        t = t * u / k;
        if (std::fabs(t) < 1e-18) return s;
        s += t;
    }
    return s;
}

double gamma_lanczos(int32_t* status, double x) {
    if (x <= 0.0) {
        *status = 1;
        return x;
    }
    if (x == 1.0) return 1.0;
    const double e = (x + 0.5) * std::log(x + 5.5) - (x + 5.5);
    double s = 1.000000000190015;
    s += 76.1800917294146 / (x + 1);
    s -= 86.50532032941678 / (x + 2);
    s += 24.01409824083091 / (x + 3);
    s -= 1.231739572450155 / (x + 4);
    s += 0.001208650973866179 / (x + 5);
    s -= 5.395239384953e-06 / (x + 6);
    if (x <= 169.0) return std::exp(e) * 2.5066282746310007 * s / x;
    // Above 169 the power term alone overflows while the value is still
    // finite up to about 171.62: it is taken as the square of its half, and
    // a value past the double range stays at the largest double.
    const double h = std::exp(0.5 * e);
    const double g = h * (h * 2.5066282746310007 * s / x);
    return g > 1.7976931348623157e308 ? 1.7976931348623157e308 : g;
}

void complex_divide(double* re_out, double* im_out, double a, double b, double c, double d) {
    const double t = std::fabs(c) + std::fabs(d);
    const double cs = c / t, ds = d / t, as = a / t, bs = b / t;
    const double n = cs * cs + ds * ds;
    *re_out = (as * cs + bs * ds) / n;
    *im_out = (bs * cs - as * ds) / n;
}
