// The standard bivariate normal probability of a rectangle with an absolute
// error bound, built without subtracting cumulative values: Owen's formula
// turns the four-corner combination into increments of Owen's T function
// along the rectangle's edges and normal interval probabilities, each
// computed directly and carrying its own error bound. The primitives that
// carry the bounds (normal cdf error, interval probability, product bound,
// saturating arithmetic) and Owen's T with its bound are declared here too.
// No routine allocates or keeps state.
#pragma once

#include <cstddef>

// The work record of one rectangle: every routine leaves its error estimate
// in its own field, so that a caller reads the error of the call it just
// made. The caller zeroes it before each rectangle.
struct BvnWork {
    double total_error;
    double interval_error;  // the last normal_interval_prob
    double increment_error; // the last owens_t_increment
    double increment_scratch;
    double edge_error;      // the last owens_t_edge_increment
    double first_arg_error; // the change in the first argument (large a)
    double first_arg_scratch;
    double owens_error;        // the last owens_t_with_error
    double phi_h, phi_h_error; // the corner values and their errors
    double phi_k, phi_k_error;
    double phi_h2, phi_h2_error;
    double phi_k2, phi_k2_error;
    double dh_prob, dh_error; // Phi(h2) - Phi(h), its error
    double dk_prob, dk_error; // Phi(k2) - Phi(k), its error
    double final_error;       // copy of the error of the r = 0 and |r| = 1 paths
    double small_a_error;     // the last owens_t_small_a
};
static_assert(sizeof(BvnWork) == 22 * sizeof(double), "BvnWork holds 22 doubles");
static_assert(offsetof(BvnWork, phi_h) == 8 * sizeof(double));
static_assert(offsetof(BvnWork, small_a_error) == 21 * sizeof(double));

// The bound of the error of p = Phi(x) as normal_cdf_tail gives it.
double normal_cdf_error(double x, double p);
// Phi(x + dx) - Phi(x) without cancellation; error in interval_error.
double normal_interval_prob(BvnWork* work, double x, double dx);
// A bound of the error of a b when a and b are known to within ea and eb.
double product_error_bound(double a, double ea, double b, double eb);
// The product and quotient saturated at +-DBL_MAX.
double sat_mul(double p, double q);
double sat_div(double p, double q);

// Which expansion of T(h, a) suits: -1 (a outside [0, 1]), 0 (Owen's
// series) or 1 (the Taylor series about a = 1).
int owens_t_near_one_test(double h, double a);
// T(h, a) for 0 <= a <= 1, p = Phi(h); error in small_a_error.
double owens_t_small_a(BvnWork* work, double h, double a, double p);
// T(h, a) for any a, p = Phi(h) known to within ep; error in owens_error.
double owens_t_with_error(BvnWork* work, double h, double a, double p, double ep);

// T(h, a2) - T(h, a) for a >= 0, a2 being a + da as the caller computed it;
// error in increment_error.
double owens_t_increment(BvnWork* work, double h, double a, double da, double p, double ep,
                         double a2);
// T(x, a(x, y2)) - T(x, a(x, y)) with a(x, y) = (y/x - r)/s and y2 = y + dy;
// error in edge_error.
double owens_t_edge_increment(BvnWork* work, double x, double y, double dy, double y2, double s,
                              double r, double p, double ep);

// P(h <= X <= h + dh, k <= Y <= k + dk) for standard normal X, Y with
// correlation r, |r| <= 1 and no missing argument; the signed four-corner
// combination for negative widths; within [-1, 1]. Error in total_error.
double bvn_rectangle_prob(BvnWork* work, double h, double dh, double k, double dk, double r);
