// Student's t upper tail and quantile. The tail takes Hill's finite series
// for integer degrees of freedom, the incomplete beta ratio (to full double
// precision) for the others in the body, and Hill's normalising expansion
// of t into a normal deviate where that is accurate (large df, or t small
// against df). The quantile starts from Hill's approximation (or the normal
// one for huge df) and refines it by at most five Newton steps with second-
// and third-order terms, the density computed from a series of the gamma
// ratio.
#include "distributions/student_t.h"

#include <cmath>

#include "distributions/incomplete_beta_ratio.h"
#include "distributions/normal_kernels.h"

namespace {

constexpr double TWO_OVER_PI = 0.6366197723675814;
constexpr double PI = 3.141592653589793;

// Hill's finite series for integer df, as one tail.
double exact_series(double s, double r, double x1, double df) {
    double a, u, v, n;
    if (df < 30 && s <= 9) {
        u = std::sqrt(r);
        a = df == 1 ? 0.0 : u;
        v = 1;
        n = df;
    } else {
        // Large t: the series in 1/x1 summed from its far end, which keeps
        // the small tail free of cancellation.
        a = std::sqrt(x1);
        double y = df * a;
        for (double j = 2;; j += 2) {
            y = y * (j - 1) / (j * x1);
            const double next = a + y / (j + df);
            if (next == a) break;
            a = next;
        }
        u = 0;
        v = 0;
        a = -a;
        n = df + 2;
    }
    n -= 2;
    while (n > 1) {
        a = a * (n - 1) / (n * x1) + u;
        n -= 2;
    }
    if (n == 0)
        a = a / std::sqrt(x1);
    else
        a = (std::atan(u) + a / x1) * TWO_OVER_PI;
    return (v - a) / 2;
}

// P(T > t) = I_w(df/2, 1/2) / 2 with w = df / (df + t^2); for w of 1/2 and
// more (t small against df) the symmetric form I_v(df/2, df/2) with
// v = (1 - sqrt(t^2 / (df + t^2))) / 2, which keeps the tail's precision
// there. The shapes are positive and w lies in (0, 1], so the ratio
// reports no error here.
double incomplete_beta_tail(double s, double df) {
    const double w = df / (s + df);
    if (w < 0.5) return beta_ratio_value(w, df / 2, 0.5) / 2;
    return beta_ratio_value((1 - std::sqrt(s / (s + df))) / 2, df / 2, df / 2);
}

double horner(const double* c, int n, double y) {
    double v = c[0];
    for (int i = 1; i < n; ++i) v = v * y + c[i];
    return v;
}

// Hill's expansion of t into a normal deviate z, to the fifth power of 1/b.
double asymptotic_expansion(double r, double df) {
    static const double P2[] = {-0.4, -3.3, -24.0, -85.5};
    static const double P3[] = {
        0.3047619047619048, 3.7523809523809524, 46.67142857142857, 427.5, 2587.5, 8518.5};
    static const double P4[] = {-0.2742857142857143, -4.499047619047619, -78.45142857142856,
                                -1118.7107142857142, -12387.6,           -101024.55,
                                -559494.0,           -1764959.625};
    static const double P5[] = {0.265974025974026, 5.449696969696969,  122.20294372294373,
                                2354.72987012987,  37625.009025974025, 486996.1392857143,
                                4960870.65,        37978595.55,        201505390.875,
                                622437908.625};
    const double y = log_one_plus(r) * (df - 0.5);
    const double b = 48 * (df - 0.5) * (df - 0.5);
    const double p5 = horner(P5, 10, y), p4 = horner(P4, 8, y), p3 = horner(P3, 6, y),
                 p2 = horner(P2, 4, y);
    const double z = std::sqrt(y) * (1 + (3 + y + (p2 + (p3 + (p4 + p5 / b) / b) / b) / b) / b);
    return normal_cdf_tail(0, -z);
}

// Student's t density at t >= 0.
double density(double t, double df) {
    double u;
    if (t < 1e-10) {
        u = 0;
    } else if (t > 1e154) {
        u = 1e308;
    } else {
        const double r = t * t / df;
        if (r <= 0.2085) {
            double sum = 0, term = -1;
            for (int k = 1;; ++k) {
                term *= -r;
                const double next = sum + term / k;
                if (next == sum) break;
                sum = next;
            }
            u = (df + 1) * sum;
        } else {
            u = (df + 1) * std::log(r + 1);
        }
    }
    if (u > 1403) return 2.3e-308;
    // Gamma((df + 1)/2) / (Gamma(df/2) sqrt(df pi)): the ratio's recurrence
    // carries k up to 15.5, where its asymptotic series is accurate.
    double k = df, g = 1;
    while (k < 15.5) {
        g = g * k / (k + 1);
        k += 2;
    }
    double norm;
    if (df + 1 == df) {
        norm = distributions::INV_SQRT_2PI;
    } else {
        const double h = k - 0.5, w = (0.25 / h) * (0.25 / h);
        const double sigma =
            ((((((17470775766928030 * w - 39591727201318.48) * w + 116161884653.4375) * w -
                458425118.4375) *
                   w +
               2561472.875) *
                  w -
              21789.625) *
                 w +
             315.5) *
                w -
            9.5;
        norm = g * std::sqrt(h / df) * distributions::INV_SQRT_2PI * (1 + w * (1 + w * sigma));
    }
    return norm * std::exp(-u / 2);
}

// The boundary below which Hill's tail approximation serves for df <= 200.
double hill_q0(double df) {
    if (df > 27) return std::exp(-1.034628 * df - 6.804558);
    if (df > 3.3) return std::exp(df * (-0.009470087 * df - 1.058909) - 0.7616062);
    if (df > 2.8) return 1.692104 + (0.1521624 * df - 1.00951) * df;
    if (df > 2) return 0.758 - 0.25 * df;
    return 0.256;
}

double starting_value(double q, double p2, double df) {
    const double a = 1 / (df - 0.5);
    if (df > 1e7) {
        const double x = normal_cdf_inverse(q), y = a * x * x;
        return std::sqrt(df * y * (1 + y / 2));
    }
    const double b = 48 / (a * a);
    double c = 96.36 - 16 * a - 98 * a * a + 20700 * a * a * a / b;
    const double d = (1 + (94.5 / (b + c) - 3) / b) * df * std::sqrt(a * PI / 2);
    const double rho = std::pow(d * p2, 1 / df);
    double y = rho > 1e-150 ? rho * rho : 2.3e-308;
    const bool normal_based = df > 200 ? y - a > 0.12 : q > hill_q0(df);
    if (!normal_based) {
        if (rho < 1e-100) return std::sqrt(df) / rho;
        y = 1 / y +
            (df + 1) *
                ((0.5 / (df + 4) + 1 / (3 * (df + 2) * ((df + 6) / (df * y) - 0.822 - 0.089 * d))) *
                     y -
                 1) /
                (df + 2);
        return std::sqrt(df * y);
    }
    const double x = normal_cdf_inverse(q);
    if (df < 5) c += 0.3 * (df - 4.5) * (x + 0.6);
    c = (((0.05 * d * x - 5) * x - 7) * x - 2) * x + b + c;
    y = x * x;
    y = (1 + ((((0.4 * y + 6.3) * y + 36) * y + 94.5) / c - y - 3) / b) * x;
    y = a * y * y;
    y = y < 0.001 ? y * (1 + y / 2) : std::exp(y) - 1;
    return std::sqrt(df * y);
}

} // namespace

double student_t_upper_tail(double t, double df) {
    if (std::isnan(t)) return t;
    if (std::isnan(df)) return df;
    if (df <= 0) return -1.0;
    const bool negative = t < 0;
    const double at = std::fabs(t);
    double q;
    if (at > 1.3e154) {
        q = 0;
    } else if (df > 1e33) {
        q = normal_cdf_tail(1, at);
    } else {
        const double s = at * at, r = s / df, x1 = 1 + r;
        const bool integer = df == std::floor(df);
        const bool body = s <= 0.3 * df;
        if (df >= 200 || (df >= 30 && body))
            q = asymptotic_expansion(r, df);
        else if (integer && df < 100)
            q = exact_series(s, r, x1, df);
        else
            q = incomplete_beta_tail(s, df);
    }
    return negative ? 1 - q : q;
}

double student_t_upper_quantile(double p, double df) {
    if (std::isnan(p)) return p;
    if (std::isnan(df)) return df;
    double q, sign;
    if (p > 0.5) {
        q = p == 1 ? 1e-16 : 1 - p;
        sign = -1;
    } else {
        q = p < 2.3e-308 ? 2.3e-308 : p;
        sign = 1;
    }
    const double p2 = 2 * q;
    if (df == 1) return sign / std::tan(PI * q);
    if (df == 2) return sign * std::sqrt(1 / ((1 - q) * p2) - 2);
    if (q == 0.5) return 0.0;
    double t = starting_value(q, p2, df);
    if (q > 2e-290) {
        double e = student_t_upper_tail(t, df) - q;
        double e_prev = 1.000000001 * e;
        for (int n = 0; std::fabs(e_prev) > std::fabs(e) && std::fabs(e) / q > 1e-15 && n < 5;
             ++n) {
            e_prev = e;
            t = std::fabs(t);
            const double f = density(t, df);
            if (f < 2.31e-308) break;
            const double delta = e / f;
            if (t < 1e154) {
                const double r = t * t / df, c1 = t * (1 / df + 1) / (1 + r);
                if (std::fabs(delta) < 1e100) {
                    const double v = (1 - r) / ((1 + r) * t) + 2 * c1;
                    t += (1 + (1 + v * delta * 0.3333333333333333) * c1 * delta / 2) * delta;
                } else if (std::fabs(delta) < 2e154) {
                    t += (1 + c1 * delta / 2) * delta;
                } else {
                    t += delta;
                }
            } else {
                t += delta;
            }
            e = student_t_upper_tail(t, df) - q;
        }
    }
    return sign * t;
}
