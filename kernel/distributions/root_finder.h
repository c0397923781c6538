// The reverse-communication root finder of the distribution inverses: a
// bracketing search that steps away from a start value until F - target
// changes sign, and the Bus-Dekker zero finder (Algorithm R: secant, inverse
// quadratic interpolation and bisection, safeguarded) that narrows the
// bracket. Neither calls F: each step returns status 1 with a point x, the
// caller evaluates fx = F(x) - target there and calls the step again, until
// status 0 (the answer) or -1 (no root). All state lives in the caller's
// records, so searches in different threads need no lock.
#pragma once

#include <cstdint>

struct ZeroFinderState {
    double a, abstol, b, c, d, fa, fb, fc, fd, fda, fdb, m, mb, p, q, reltol, tol, w, xxhi, xxlo;
    int32_t ext;    // steps that did not halve the interval
    int32_t resume; // 1, 2 or 3: the request the finder waits on
    int64_t first, qrzero;
};

struct RootSearchState {
    double absstp, abstol, big, fbig, relstp, reltol, small, stpmul, xhi, xlo, fsmall, step, xlb,
        xsave, xub, yy;
    int64_t qdum1, qdum2, qbdd, qcond, qincr, qlim, qok, qup;
};

// Stores the search range, the first step's absolute and relative parts, its
// growth factor and the zero finder's tolerances.
void root_search_setup(ZeroFinderState* zero, RootSearchState* search, int32_t* resume,
                       const double* small, const double* big, const double* absstp,
                       const double* relstp, const double* stpmul, const double* abstol,
                       const double* reltol);
// One step of the bracketing search; x holds the start value on the first
// call (status 0) and the answer at the end. A start outside [small, big]
// prints "ERROR 47938: Incorrect Inputs" on standard output and goes on.
void root_search_step(ZeroFinderState* zero, RootSearchState* search, int32_t* resume,
                      int32_t* status, double* x, const double* fx, int64_t* qleft, int64_t* qhi);
void zero_finder_setup(ZeroFinderState* zero, const double* xlo, const double* xhi,
                       const double* abstol, const double* reltol);
// One step of the zero finder over [xlo, xhi]; the answer ends in xlo, the
// other end of the final interval in xhi.
void zero_finder_step(ZeroFinderState* zero, int32_t* status, double* x, const double* fx,
                      double* xlo, double* xhi, int64_t* qleft, int64_t* qhi);
