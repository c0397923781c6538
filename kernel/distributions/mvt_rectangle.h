// The multivariate t and normal rectangle probability of one row of limits,
// by Genz's method: the variables are reordered and the correlation matrix
// factored, one and two constrained variables get closed forms, more are
// integrated by randomized Korobov lattice rules until an error goal or a
// budget of integrand values is reached.
#pragma once

#include <cstdint>

// At most this many variables.
constexpr int MVT_MAX_VARIABLES = 100;

// L'Ecuyer's combined multiple recursive generator of the lattice shifts:
// x10, x11, x12 of the first component, x20, x21, x22 of the second. Private
// to the rectangle kernel; reset at the start of every call of the intrinsic.
struct MvtUniformState {
    int32_t x[6];
};

void mvt_uniform_reset(MvtUniformState* state);
// The next uniform draw in (0, 1).
double mvt_uniform_next(MvtUniformState* state);

// Status codes of a row.
constexpr int MVT_STATUS_OK = 0;
constexpr int MVT_STATUS_BAD_COUNT = 2;
constexpr int MVT_STATUS_NOT_SEMIDEFINITE = 3;

// Words of the work area that the caller provides for n variables.
constexpr int64_t mvt_work_words(int64_t n) {
    return 3 * n + 5;
}

// One rectangle: n variables (codes: 0 upper limit only, 1 lower limit only,
// 2 both, negative none), nu degrees of freedom (below 1: normal),
// correlations of the strict lower triangle by rows, shifts (the mean for the
// normal). Writes the probability, its error estimate and the status code.
void mvt_rectangle_probability(int n, int32_t nu, const double* lower, const double* upper,
                               const int32_t* codes, const double* correlations,
                               const double* shifts, int32_t budget, double abs_goal,
                               double rel_goal, double* error, double* value, int* status,
                               double* work, MvtUniformState* uniform);

// The lattice rule evaluates the integrand at this many points at once.
constexpr int MVT_LANES = 4;

// What the integrand needs of a row: the arrays as the ordering step left
// them, and the chi constant of the t, computed once per row.
struct MvtIntegrandContext {
    int32_t nu;
    double sqrt_nu;
    const int32_t* codes;
    const double* lower;
    const double* upper;
    const double* shifts;
    const double* factor;
    double* y;      // the conditional quantiles of the lanes, MVT_LANES x 100 doubles of scratch
    int32_t chi_nu; // the degrees of freedom of chi_constant; 0: none yet
    double chi_constant;
};

// The integrand over m coordinates at the point x of the unit cube (m + 1
// variables for the normal, m for the t, whose last coordinate drives the
// chi scaling).
double mvt_integrand(int m, const double* x, MvtIntegrandContext& c);
// The integrand at MVT_LANES points at once: out[l] has the bits that
// mvt_integrand gives at x[l].
void mvt_integrand_lanes(int m, const double* const* x, MvtIntegrandContext& c, double* out);

// Exchanges variables p < q of the limits, shifts, codes and the packed lower
// triangle (element (i, j) at i (i + 1)/2 + j) of n variables.
void mvt_swap_variables(int p, int q, double* lower, double* upper, double* shifts, int32_t* codes,
                        int n, double* factor);
