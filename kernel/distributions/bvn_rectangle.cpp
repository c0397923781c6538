// The bivariate normal rectangle probability with its error bound. Owen's
// formula Phi2(x, y) = Phi(x)/2 + Phi(y)/2 - T(x, a(x, y)) - T(y, a(y, x)) -
// delta(x, y)/2 turns the four-corner combination into four increments of
// T along the edges, in which the Phi/2 terms have cancelled exactly.
#include <cfloat>
#include <cmath>

#include "distributions/bvn_rectangle.h"
#include "distributions/normal_kernels.h"

namespace {

constexpr double FAR = 50;
constexpr double NEAR_ZERO = 2.2250738585072014e-288;

// x + dx, saturated at +-DBL_MAX; opposite infinities meet at 0.
double upper_end(double x, double dx) {
    if ((x <= -DBL_MAX && dx >= DBL_MAX) || (x >= DBL_MAX && dx <= -DBL_MAX)) return 0;
    const double s = x + dx;
    if (x >= 0 && s > DBL_MAX) return DBL_MAX;
    if (x < 0 && s < -DBL_MAX) return -DBL_MAX;
    return s;
}

double held_far(double x) {
    return std::fabs(x) > FAR ? (x < 0 ? -FAR : FAR) : x;
}

// Limits beyond +-50 act as +-50; the width follows an end that moved.
void hold_far(double& x, double& x2, double& dx) {
    if (std::fabs(x) >= FAR && std::fabs(x2) >= FAR) {
        x = x < 0 ? -FAR : FAR;
        x2 = x2 < 0 ? -FAR : FAR;
        dx = x2 - x;
        return;
    }
    const double hx = held_far(x), hx2 = held_far(x2);
    if (hx != x || hx2 != x2) {
        x = hx;
        x2 = hx2;
        dx = x2 - x;
    }
}

// No limit may be zero, for Owen's formula divides by it.
void hold_zero(double& x, double& x2, double& dx) {
    auto held = [](double v) {
        return std::fabs(v) < NEAR_ZERO ? (v < 0 ? -NEAR_ZERO : NEAR_ZERO) : v;
    };
    const double hx = held(x), hx2 = held(x2);
    if (hx != x || hx2 != x2) {
        x = hx;
        x2 = hx2;
        dx = x2 - x;
    }
}

double delta(double x, double y) {
    return (x < 0) != (y < 0) ? 1.0 : 0.0;
}

double sign_of(double x) {
    return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0;
}

// |r| = 1: X and Y move together (r = 1) or opposite (r = -1).
double dependent_rectangle(BvnWork* work, double h, double dh, double h2, double k, double dk,
                           double k2, double r) {
    const double i_lo = std::fmin(h, h2), i_hi = std::fmax(h, h2);
    double j_lo = std::fmin(k, k2), j_hi = std::fmax(k, k2);
    if (r < 0) {
        const double lo = -j_hi;
        j_hi = -j_lo;
        j_lo = lo;
    }
    const double lo = std::fmax(i_lo, j_lo), hi = std::fmin(i_hi, j_hi);
    const double sign = sign_of(dh) * sign_of(dk);
    if (!(lo < hi)) {
        work->total_error = 0;
        return 0;
    }
    double p, e;
    if (lo == i_lo && hi == i_hi) {
        p = std::fabs(work->dh_prob);
        e = work->dh_error;
    } else if (lo == j_lo && hi == j_hi) {
        p = std::fabs(work->dk_prob);
        e = work->dk_error;
    } else {
        // normal_interval_prob sums through the tail whose values are small,
        // so nothing near 1 is subtracted.
        p = normal_interval_prob(work, lo, hi - lo);
        e = work->interval_error;
    }
    work->total_error = e;
    return sign * p;
}

} // namespace

double bvn_rectangle_prob(BvnWork* work, double h, double dh, double k, double dk, double r) {
    double h2 = upper_end(h, dh);
    double k2 = upper_end(k, dk);
    hold_far(h, h2, dh);
    hold_far(k, k2, dk);
    hold_zero(h, h2, dh);
    hold_zero(k, k2, dk);

    work->phi_h = normal_cdf_tail(0, h);
    work->phi_h_error = normal_cdf_error(h, work->phi_h);
    work->phi_k = normal_cdf_tail(0, k);
    work->phi_k_error = normal_cdf_error(k, work->phi_k);
    work->phi_h2 = normal_cdf_tail(0, h2);
    work->phi_h2_error = normal_cdf_error(h2, work->phi_h2);
    work->phi_k2 = normal_cdf_tail(0, k2);
    work->phi_k2_error = normal_cdf_error(k2, work->phi_k2);
    work->dh_prob = normal_interval_prob(work, h, dh);
    work->dh_error = work->interval_error;
    work->dk_prob = normal_interval_prob(work, k, dk);
    work->dk_error = work->interval_error;

    const double s2 = 1 - r * r;
    double p;
    if (s2 == 1) {
        p = work->dh_prob * work->dk_prob;
        work->total_error =
            product_error_bound(work->dh_prob, work->dh_error, work->dk_prob, work->dk_error);
        work->final_error = work->total_error;
    } else if (s2 == 0) {
        p = dependent_rectangle(work, h, dh, h2, k, dk, k2, r);
        work->final_error = work->total_error;
    } else {
        const double s = std::sqrt(s2);
        const double c = -(delta(h2, k2) - delta(h, k2) - delta(h2, k) + delta(h, k)) / 2;
        double edges = 0;
        const double e1 =
            owens_t_edge_increment(work, h, k, dk, k2, s, r, work->phi_h, work->phi_h_error);
        edges += work->edge_error;
        const double e2 =
            owens_t_edge_increment(work, k, h, dh, h2, s, r, work->phi_k, work->phi_k_error);
        edges += work->edge_error;
        const double e3 =
            owens_t_edge_increment(work, h2, k2, -dk, k, s, r, work->phi_h2, work->phi_h2_error);
        edges += work->edge_error;
        const double e4 =
            owens_t_edge_increment(work, k2, h2, -dh, h, s, r, work->phi_k2, work->phi_k2_error);
        edges += work->edge_error;
        p = e4 + (e3 + ((e1 + c) + e2));
        // A fixed safety factor over the summed edge bounds.
        work->total_error = 10 * edges;
    }
    if (std::isnan(p)) return p;
    return std::fmax(-1.0, std::fmin(1.0, p));
}
