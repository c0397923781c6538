// Owen's T function with an absolute error bound, and its increments
// T(h, a2) - T(h, a) summed as Taylor series in the increment (or, for large
// a, through Owen's identity T(h, a) + T(a h, 1/a) = Phi(h)/2 + Phi(a h)/2 -
// Phi(h) Phi(a h)) so that close arguments lose nothing to cancellation.
#include <cmath>

#include "distributions/bvn_rectangle.h"
#include "distributions/normal_kernels.h"

namespace {

constexpr double C1 = 0.15915494309189535; // 1/(2 pi)
constexpr double PHI0 = 0.3989422804014327;
constexpr int ORDERS = 5;

// Series arithmetic in a scaled variable t (the increment divided out):
// coefficients of t^0 .. t^4.
using Series = double[ORDERS];

// exp(p) for p(0) = 0, p = p1 t + p2 t^2.
void series_exp(double p1, double p2, Series out) {
    const double p[3] = {0, p1, p2};
    out[0] = 1;
    for (int k = 1; k < ORDERS; ++k) {
        double s = 0;
        for (int j = 1; j <= k && j <= 2; ++j) s += j * p[j] * out[k - j];
        out[k] = s / k;
    }
}

// 1/(q0 + q1 t + q2 t^2).
void series_reciprocal(double q0, double q1, double q2, Series out) {
    out[0] = 1 / q0;
    for (int k = 1; k < ORDERS; ++k)
        out[k] = -(q1 * out[k - 1] + (k >= 2 ? q2 * out[k - 2] : 0)) / q0;
}

// Terms of the integral from 0 to 1 (in t) of c times the product of two
// series: term n (n = 1 .. 5) is the coefficient of t^(n-1) over n.
void integral_terms(double c, const Series a, const Series b, double terms[ORDERS]) {
    for (int k = 0; k < ORDERS; ++k) {
        double s = 0;
        for (int j = 0; j <= k; ++j) s += a[j] * b[k - j];
        terms[k] = c * s / (k + 1);
    }
}

double sum_terms(const double terms[ORDERS]) {
    double s = 0;
    for (int k = 0; k < ORDERS; ++k) s += terms[k];
    return s;
}

// T(h, a + da) - T(h, a) by its Taylor series in da, orders 1 to 5. False
// when the series is not used or not accepted.
bool increment_taylor(double h, double a, double da, double* value, double* error) {
    if (!(std::fabs(h) < 1e30 && a < 1e30 && std::fabs(da) < 1)) return false;
    const double aa = a * a, hh = h * h;
    const double u = da / (1 + aa);
    const double expo = hh * (1 + aa) / 2;
    const double c = expo < 1e-20 ? C1 : std::exp(-expo) * C1;
    const double b = hh * (1 + aa) + 2;
    if (!(std::fabs(u * a * b / 2) < 0.3)) return false;
    // The a-derivative exp(-h^2 (1 + a^2)/2)/(2 pi (1 + a^2)) at a + t da.
    Series e, r;
    series_exp(-hh * a * da, -hh * da * da / 2, e);
    series_reciprocal(1 + aa, 2 * a * da, da * da, r);
    double terms[ORDERS];
    integral_terms(c * da, e, r, terms);
    if (!(std::fabs(terms[4]) < 2.2e-15)) return false;
    *value = sum_terms(terms);
    *error = std::fmax(1e-15 * std::fabs(*value), std::fabs(terms[4]));
    return true;
}

// The integral from 0 to y of exp(-t^2/2) dt, sqrt(pi/2) erf(y/sqrt 2).
double bell_integral(double y) {
    const double ay = std::fabs(y);
    const double sign = y < 0 ? -1.0 : 1.0;
    if (ay / std::sqrt(2.0) > 6) return sign * 1.2533141373155003;
    if (ay < 8.900295434028806e-308) return 0;
    if (ay < 1e-100) return y;
    double e;
    if (ay > 0.3) {
        e = 2 * (normal_cdf_tail(0, ay) - 0.5);
    } else {
        const double phi = PHI0 * std::exp(-ay * ay / 2);
        if (phi / ay == 0) {
            e = 1;
        } else {
            double term = ay, sum = ay;
            for (int k = 1; k < 200; ++k) {
                term *= ay * ay / (2 * k + 1);
                const double next = sum + term;
                if (next == sum) break;
                sum = next;
            }
            e = 2 * phi * sum;
        }
    }
    return sign * 1.2533141373155003 * e;
}

// T(x1, b) - T(x1 + dx, b) by its Taylor series in dx (the x-derivative of
// T(x, b) is -exp(-x^2/2)/(2 pi) times the integral of exp(-t^2/2) from 0
// to b x).
bool first_arg_taylor(double x1, double b, double dx, double* value, double* error) {
    if (!(std::fabs(x1) < 1e30 && b < 1e30 && std::fabs(dx) < 1e200)) return false;
    const double y = x1 * b;
    const double ee = x1 * x1 * b * b / 2;
    const double e = ee < 1e-20 ? 1.0 : std::exp(-ee);
    const double c = std::exp(-x1 * x1 / 2) * C1;
    const double f = bell_integral(y);
    bool try_series;
    if (f == 0 || std::fabs(y) < 1e-30) {
        try_series = std::fabs(dx) < std::fabs(x1) * 1e300 &&
                     std::fabs((y * y + 2 * x1 * x1 - 2) * dx / (4 * x1)) < 0.3;
    } else {
        try_series = std::fabs((b * e - x1 * f) * dx / (2 * f)) < 0.3;
    }
    if (!try_series && !(std::fabs(x1) < 1 && std::fabs(dx) < 0.001)) return false;
    // c(x1 + t dx) = c exp(-x1 dx t - dx^2 t^2/2); the integral of
    // exp(-s^2/2) from 0 to b (x1 + t dx) is f plus b e dx times the
    // integral of exp(-b^2 x1 dx t - b^2 dx^2 t^2/2).
    Series cs, ks, fs;
    series_exp(-x1 * dx, -dx * dx / 2, cs);
    series_exp(-b * b * x1 * dx, -b * b * dx * dx / 2, ks);
    fs[0] = f;
    for (int k = 1; k < ORDERS; ++k) fs[k] = b * e * dx * ks[k - 1] / k;
    double terms[ORDERS];
    integral_terms(c * dx, cs, fs, terms);
    if (!(std::fabs(terms[4]) < 2.2e-15)) return false;
    *value = sum_terms(terms);
    *error = std::fmax(5e-10 * std::fabs(*value), std::fabs(terms[4]));
    return true;
}

// Owen's series without its atan term: T(x, b) = atan(b)/(2 pi) - S(x).
double owen_series_tail(double x, double b) {
    const double hs = x * x / 2;
    if (hs < 1e-20) return 0;
    const double tol = std::fmin(3e-15 * b, 1e-15);
    const double ex = std::exp(-hs);
    double partial = ex, power = 1, bpow = b, sum = 0;
    for (int j = 0; j < 2000; ++j) {
        const double cj = 1 - partial;
        const double term = C1 * ((j % 2) ? -cj : cj) * bpow / (2 * j + 1);
        sum += term;
        if (!(std::fabs(term) > tol)) break;
        power *= hs / (j + 1);
        partial += ex * power;
        bpow *= b * b;
    }
    return sum;
}

} // namespace

int owens_t_near_one_test(double h, double a) {
    if (a < 0 || a > 1) return -1;
    const double ah = std::fabs(h);
    if (ah > 1e150) return 0;
    if ((a >= 0.8 && ah >= 6.0) || (a >= 0.9 && ah >= 5.48) || (a >= 0.95 && ah >= 5.2) ||
        (a >= 0.99 && ah >= 4.4) || (a >= 0.997 && ah >= 4.0) || (a >= 0.999 && ah >= 3.0))
        return 1;
    return std::fabs((h * h + 1) * (1 - a) / 2) < 0.01 ? 1 : 0;
}

double owens_t_small_a(BvnWork* work, double h, double a, double p) {
    work->small_a_error = 0;
    if (a > 1) return std::nan("");
    const double ah = std::fabs(h);
    if (ah > 40) return 0;
    double t;
    if (ah < 1e-12) {
        t = a < 1e-20 ? C1 * a : C1 * std::atan(a);
        work->small_a_error = 5e-16 * std::fabs(t);
        return t;
    }
    if (ah > 7.75 && ah < 40) {
        work->small_a_error = std::fmin(3e-15 * a, 0.2 * std::exp(-h * h / 2) / ah);
        return 0;
    }
    if (a < 1e-10) {
        t = ah < 1e-5 ? C1 * a * (1 - h * h / 2) : C1 * a * std::exp(-h * h / 2);
        work->small_a_error = 5e-16 * std::fabs(t);
        return t;
    }
    const int test = owens_t_near_one_test(h, a);
    if (test < 0) return std::nan("");
    const double hh = h * h;
    if (test == 1) {
        const double d = a - 1;
        const double c = hh < 1e-20 ? 0.07957747154594767 : std::exp(-hh) / (4 * M_PI);
        const double base = p * normal_cdf_tail(0, -h) / 2;
        const double terms[4] = {c * d, -(1 + hh) * c * d * d / 2,
                                 (hh * hh + hh + 1) * c * d * d * d / 6,
                                 -hh * hh * hh * c * d * d * d * d / 24};
        double s = base;
        for (int i = 0; i < 4; ++i) {
            const double next = s + terms[i];
            if (next == s) {
                work->small_a_error = 5e-16 * std::fabs(next);
                return next;
            }
            s = next;
        }
        work->small_a_error =
            std::fabs((1 + hh) * d / 2) < 0.3
                ? std::fmax(5e-16 * std::fabs(s), std::fmin(1e-15, std::fabs(terms[3])))
                : 1e-15;
        return s;
    }
    const double lead = C1 * std::atan(a);
    const double tol = 5e-16 * std::fabs(lead);
    double sum = 0;
    if (hh / 2 >= 1e-20) {
        const double ex = std::exp(-hh / 2);
        double partial = ex, power = 1, apow = a;
        for (int j = 0; j < 2000; ++j) {
            const double cj = 1 - partial;
            if (j == 0 && !(std::fabs(cj) > tol)) break;
            const double term = C1 * ((j % 2) ? -cj : cj) * apow / (2 * j + 1);
            sum += term;
            if (!(std::fabs(term) > tol)) break;
            power *= hh / 2 / (j + 1);
            partial += ex * power;
            apow *= a * a;
        }
    }
    work->small_a_error = 2 * tol;
    return lead - sum;
}

double owens_t_with_error(BvnWork* work, double h, double a, double p, double ep) {
    double sign = 1;
    if (a < 0) {
        sign = -1;
        a = -a;
    }
    if (a < 1) {
        const double t = sign * owens_t_small_a(work, h, a, p);
        work->owens_error = work->small_a_error;
        return t;
    }
    if (a == 1) {
        const double q = normal_cdf_tail(0, -h);
        const double eq = normal_cdf_error(-h, q);
        work->owens_error = product_error_bound(q, eq, p, ep);
        return sign * p * q / 2;
    }
    double x, px, epx;
    if (h == 0) {
        x = 0, px = 0.5, epx = 5e-18;
    } else if (std::fabs(h) > 50 / a) {
        x = h > 0 ? 50 : -50;
        px = h > 0 ? 1 : 0;
        epx = 0;
    } else {
        x = h * a;
        px = normal_cdf_tail(0, x);
        epx = normal_cdf_error(x, px);
    }
    const double inner = owens_t_small_a(work, x, 1 / a, px);
    const double t = sign * (p / 2 - inner + px / 2 - px * p);
    work->owens_error =
        ep / 2 + work->small_a_error + epx / 2 + product_error_bound(px, epx, p, ep);
    return t;
}

double owens_t_increment(BvnWork* work, double h, double a, double da, double p, double ep,
                         double a2) {
    work->increment_error = 0;
    if (a < 0) return std::nan("");
    if (a <= 1 || std::fabs(a2) <= 1) {
        double value, error;
        if (increment_taylor(h, a, da, &value, &error)) {
            work->increment_error = error;
            return value;
        }
        const double t2 = owens_t_with_error(work, h, a2, p, ep);
        const double e2 = work->owens_error;
        const double t1 = owens_t_with_error(work, h, a, p, ep);
        work->increment_error = e2 + work->owens_error;
        return t2 - t1;
    }
    // Both ends beyond 1: Owen's identity at each end.
    const double b = 1 / a, b2 = 1 / a2;
    const double offset = a2 < 0 ? -0.5 : 0.0;
    const double x1 = sat_mul(a, h), x2 = sat_mul(h, a2), dx = sat_mul(h, da);
    double dp, edp;
    if (std::fabs(x1) <= 50 || std::fabs(x2) <= 50) {
        dp = normal_interval_prob(work, x1, dx);
        edp = work->interval_error;
    } else {
        dp = normal_cdf_tail(0, x2) - normal_cdf_tail(0, x1);
        edp = 0;
    }
    const double partial = (offset + dp / 2) - dp * p;
    const double product_bound = product_error_bound(p, ep, dp, edp);
    const double px2 = normal_cdf_tail(0, x2);
    const double db = sat_div(-da, sat_mul(a, a2));
    const double d1 = owens_t_increment(work, x2, b, db, px2, normal_cdf_error(x2, px2), b2);
    const double ed1 = work->increment_error;

    double g, eg;
    if (!first_arg_taylor(x1, b, dx, &g, &eg)) {
        if (owens_t_near_one_test(x1, b) != 0 || owens_t_near_one_test(x2, b) != 0 ||
            std::fabs(x1) > 7.75 || std::fabs(x2) > 7.75) {
            const double p1 = normal_cdf_tail(0, x1);
            const double t1 = owens_t_with_error(work, x1, b, p1, normal_cdf_error(x1, p1));
            const double e1 = work->owens_error;
            const double ax2 = -std::fabs(x2);
            const double p2 = normal_cdf_tail(0, ax2);
            const double t2 = owens_t_with_error(work, ax2, b, p2, normal_cdf_error(ax2, p2));
            g = t1 - t2;
            eg = e1 + work->owens_error;
        } else {
            g = owen_series_tail(x2, b) - owen_series_tail(x1, b);
            eg = 2 * std::fmin(1e-17, 3e-15 * b);
        }
    }
    work->first_arg_error = eg;
    work->increment_error = eg + edp / 2 + (a2 < 0 ? 5e-18 : 0.0) + product_bound + ed1;
    return g + (partial - d1);
}

double owens_t_edge_increment(BvnWork* work, double x, double y, double dy, double y2, double s,
                              double r, double p, double ep) {
    constexpr double TINY = 2.2250738585072014e-306;
    auto held = [](double v) { return std::fabs(v) < TINY ? (v < 0 ? -TINY : TINY) : v; };
    y = held(y);
    x = held(x);
    y2 = held(y2);
    const double a = sat_div(sat_div(y, x) - r, s);
    const double a2 = sat_div(sat_div(y2, x) - r, s);
    const double da = sat_div(dy, sat_mul(s, x));
    const double v = a < 0 ? -owens_t_increment(work, x, -a, -da, p, ep, -a2)
                           : owens_t_increment(work, x, a, da, p, ep, a2);
    work->edge_error = work->increment_error;
    return v;
}
