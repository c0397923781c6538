// The dual active-set solver of convex quadratic programs behind
// _intqpsolvfcn01: minimise 0.5 x'Hx - g'x subject to a_k'x = b_k for the
// first meq rows of A, a_k'x >= b_k for the others, and xl <= x <= xu.
#pragma once

#include <cstdint>

// Doubles of work space qp_dual_solve needs for n variables and m rows.
inline uint64_t qp_work_size(int64_t n, int64_t m) {
    return uint64_t((1.5 * double(n) + 10.0) * double(n) + double(m) + 0.5);
}

// Solves the problem over caller-owned row-major arrays (A m x n, G n x n).
// *status holds on entry the flag (nonzero: G is the Hessian, whose
// diagonal is raised while the solver runs and restored at the end; zero: G
// holds an upper-triangular factor R with H = R'R) and on return 0 solved,
// 1 iteration limit, 2 accuracy too low, -k constraint k inconsistent with
// the active ones (constraints 1 .. m the rows of A, m + i the lower and
// m + n + i the upper bound of x_i). x receives the solution, iact[0 ..
// *nact - 1] the active constraints' numbers as doubles and w[0 .. *nact -
// 1] their multipliers: Hx - g = sum of lambda_k n_k at a solution. w holds
// qp_work_size(n, m) doubles.
void qp_dual_solve(int64_t n, int64_t m, int64_t meq, const double* A, const double* b,
                   const double* g, double* G, const double* xl, const double* xu, double* x,
                   int64_t* nact, double* iact, int64_t maxit, int64_t* status, double* w);

// Spreads the multipliers w[k] of the active constraints iact[k] over cm
// (rows of A), lm (lower bounds) and um (upper bounds), zero elsewhere.
void qp_scatter_multipliers(double* cm, int64_t m, double* lm, double* um, int64_t n,
                            const double* values, const double* iact, int64_t nact);
