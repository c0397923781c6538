// The bracketing search and the Bus-Dekker zero finder as state machines:
// each call resumes at the request it left off and returns at the next one.
#include "distributions/root_finder.h"

#include <algorithm>
#include <cmath>

#include "hooks.h"

namespace {

// The zero finder from its step 5: the points are ordered, the interval
// tested against the tolerance, and the next point chosen. Returns true when
// it has requested F (status 1), false when it has finished.
bool zero_finder_iterate(ZeroFinderState* z, int32_t* status, double* x, double* xlo, double* xhi) {
    // b has to be the end with the smaller |F|, because the next step starts from it. The old b
    // becomes both a and c. The old a is saved in d first, unless it equals c and so lives on as
    // the new b.
    if (std::fabs(z->fc) < std::fabs(z->fb)) {
        if (z->c != z->a) {
            z->d = z->a;
            z->fd = z->fa;
        }
        z->a = z->b;
        z->fa = z->fb;
        *xlo = z->c;
        z->b = *xlo;
        z->fb = z->fc;
        z->c = z->a;
        z->fc = z->fa;
    }
    // Half the allowed width, since it is compared with mb, half the signed distance from b to c.
    // With abstol 0.01 governing, the search stops once b and c are at most 0.01 apart.
    z->tol = 0.5 * std::fmax(z->abstol, z->reltol * std::fabs(*xlo));
    z->m = (z->c + z->b) * 0.5;
    z->mb = z->m - z->b;
    if (std::fabs(z->mb) <= z->tol) {
        *xhi = z->c;
        z->qrzero = (z->fc >= 0 && z->fb <= 0) || (z->fc < 0 && z->fb >= 0);
        *status = z->qrzero ? 0 : -1;
        return false;
    }
    // Four steps in a row that neither changed the bracket's far end nor bisected force a
    // bisection, so slow interpolation cannot hold the interval open.
    if (z->ext > 3) {
        z->w = z->mb;
    } else {
        // With the sign of mb, a minimum step of tol from b moves towards c, into the bracket.
        z->tol = std::copysign(z->tol, z->mb);
        // The step is kept as a fraction p / q, the secant step at first: a = 0, fa = -2, b = 1,
        // fb = 1 give p = 1, q = -3, so b moves by -1/3 to 2/3. Later rounds weight it with
        // divided differences through d.
        z->p = (z->b - z->a) * z->fb;
        if (z->first) {
            z->q = z->fa - z->fb;
            z->first = 0;
        } else {
            z->fdb = (z->fd - z->fb) / (z->d - z->b);
            z->fda = (z->fd - z->fa) / (z->d - z->a);
            z->p = z->fda * z->p;
            z->q = z->fdb * z->fa - z->fda * z->fb;
        }
        // The tests below multiply by q instead of dividing, which is valid only while p is not
        // negative.
        if (z->p < 0) {
            z->p = -z->p;
            z->q = -z->q;
        }
        if (z->ext == 3) z->p *= 2;
        // A step shorter than tol, or zero because fb is 0, becomes tol. One that stays short of
        // the midpoint is taken, and anything else bisects. A zero q fails both tests when p is
        // positive, so it is never divided by.
        if (z->p == 0 || z->p <= z->q * z->tol)
            z->w = z->tol;
        else if (z->p < z->mb * z->q)
            z->w = z->p / z->q;
        else
            z->w = z->mb;
    }
    // The history shifts before b moves. fb is stale from here until the next call stores the
    // value at the new b.
    z->d = z->a;
    z->fd = z->fa;
    z->a = z->b;
    z->fa = z->fb;
    z->b += z->w;
    *xlo = *x = z->b;
    z->resume = 3;
    *status = 1;
    return true;
}

// Makes the previous point a the far end again, used when c no longer lies across the zero from b.
void zero_finder_restart_interval(ZeroFinderState* z) {
    z->c = z->a;
    z->fc = z->fa;
    z->ext = 0;
}

// Hands the bracket [xlb, xub] to the zero finder and relays its first
// request.
void start_zero_finder(ZeroFinderState* zero, RootSearchState* s, int32_t* resume, int32_t* status,
                       double* x, const double* fx) {
    // The bounds are copied, and status 0 makes the step below start afresh without reading fx. F
    // is therefore requested again at both ends of the bracket.
    zero_finder_setup(zero, &s->xlb, &s->xub, &s->abstol, &s->reltol);
    *status = 0;
    zero_finder_step(zero, status, x, fx, &s->xlo, &s->xhi, &s->qdum1, &s->qdum2);
    *resume = 6;
}

} // namespace

void zero_finder_setup(ZeroFinderState* zero, const double* xlo, const double* xhi,
                       const double* abstol, const double* reltol) {
    zero->xxlo = *xlo;
    zero->xxhi = *xhi;
    zero->abstol = *abstol;
    zero->reltol = *reltol;
}

void zero_finder_step(ZeroFinderState* z, int32_t* status, double* x, const double* fx, double* xlo,
                      double* xhi, int64_t* qleft, int64_t* qhi) {
    if (*status <= 0) {
        *xlo = z->xxlo;
        *xhi = z->xxhi;
        z->b = *x = *xlo;
        z->resume = 1;
        *status = 1;
        return;
    }
    switch (z->resume) {
    case 1:
        z->fb = *fx;
        *xlo = *xhi;
        z->a = *x = *xlo;
        z->resume = 2;
        *status = 1;
        return;
    case 2:
        // Equal strict signs at both ends mean no bracket. qleft marks the lower end as nearer
        // zero: -1 there and -3 at the upper end set it to 1. A zero at either end passes.
        if (z->fb < 0 && *fx < 0) {
            *status = -1;
            *qleft = *fx < z->fb;
            *qhi = 0;
            return;
        }
        if (z->fb > 0 && *fx > 0) {
            *status = -1;
            *qleft = *fx > z->fb;
            *qhi = 1;
            return;
        }
        z->fa = *fx;
        z->first = 1;
        zero_finder_restart_interval(z);
        zero_finder_iterate(z, status, x, xlo, xhi);
        return;
    default:
        z->fb = *fx;
        if (z->fc * z->fb >= 0)
            zero_finder_restart_interval(z);
        else
            z->ext = z->w == z->mb ? 0 : z->ext + 1;
        zero_finder_iterate(z, status, x, xlo, xhi);
        return;
    }
}

void root_search_setup(ZeroFinderState*, RootSearchState* s, int32_t*, const double* small,
                       const double* big, const double* absstp, const double* relstp,
                       const double* stpmul, const double* abstol, const double* reltol) {
    s->small = *small;
    s->big = *big;
    s->absstp = *absstp;
    s->relstp = *relstp;
    s->stpmul = *stpmul;
    s->abstol = *abstol;
    s->reltol = *reltol;
}

void root_search_step(ZeroFinderState* zero, RootSearchState* s, int32_t* resume, int32_t* status,
                      double* x, const double* fx, int64_t* qleft, int64_t* qhi) {
    if (*status <= 0) {
        if (*x < s->small || *x > s->big) engine_write_output("ERROR 47938: Incorrect Inputs\n");
        // x carries the requests from now on, so the start value must be kept here.
        s->xsave = *x;
        *x = s->small;
        *resume = 1;
        *status = 1;
        return;
    }
    switch (*resume) {
    case 1:
        s->fsmall = *fx;
        *x = s->big;
        *resume = 2;
        return;
    case 2:
        s->fbig = *fx;
        // F is taken as monotone, with its direction read from the two ends. Equal values count as
        // decreasing.
        s->qincr = s->fbig > s->fsmall;
        if (s->qincr) {
            if (s->fsmall > 0 || s->fbig < 0) {
                *status = -1;
                *qleft = *qhi = s->fsmall > 0;
                return;
            }
        } else if (s->fsmall < 0 || s->fbig > 0) {
            *status = -1;
            *qleft = s->fsmall < 0;
            *qhi = !*qleft;
            return;
        }
        *x = s->xsave;
        // The absolute part keeps the step from vanishing at a start value of 0.
        s->step = std::max(s->absstp, s->relstp * std::fabs(*x));
        *resume = 3;
        return;
    case 3:
        s->yy = *fx;
        if (s->yy == 0) {
            *status = 0;
            s->qok = 1;
            return;
        }
        // The zero lies above the start when F rises and is still negative, or falls and is still
        // positive.
        s->qup = (s->qincr && s->yy < 0) || (!s->qincr && s->yy > 0);
        if (s->qup) {
            s->xlb = s->xsave;
            s->xub = std::min(s->xlb + s->step, s->big);
            *x = s->xub;
            *resume = 4;
        } else {
            s->xub = s->xsave;
            s->xlb = std::max(s->xub - s->step, s->small);
            *x = s->xlb;
            *resume = 5;
        }
        return;
    case 4:
        s->yy = *fx;
        s->qbdd = (s->qincr && s->yy >= 0) || (!s->qincr && s->yy <= 0);
        s->qlim = s->xub >= s->big;
        if (!s->qbdd && !s->qlim) {
            // The end just tested becomes the near end, so the bracket spans only the last step.
            // From 1 with step 0.5 and stpmul 5 it runs [1, 1.5], [1.5, 4], [4, 16.5], cut off at
            // big.
            s->step *= s->stpmul;
            s->xlb = s->xub;
            s->xub = std::min(s->xlb + s->step, s->big);
            *x = s->xub;
            return;
        }
        if (s->qlim && !s->qbdd) {
            *status = -1;
            *qleft = 0;
            *qhi = !s->qincr;
            *x = s->big;
            return;
        }
        start_zero_finder(zero, s, resume, status, x, fx);
        return;
    case 5:
        s->yy = *fx;
        s->qbdd = (s->qincr && s->yy <= 0) || (!s->qincr && s->yy >= 0);
        s->qlim = s->xlb <= s->small;
        if (!s->qbdd && !s->qlim) {
            s->step *= s->stpmul;
            s->xub = s->xlb;
            s->xlb = std::max(s->xub - s->step, s->small);
            *x = s->xlb;
            return;
        }
        if (s->qlim && !s->qbdd) {
            *status = -1;
            *qleft = 1;
            *qhi = s->qincr;
            *x = s->small;
            return;
        }
        start_zero_finder(zero, s, resume, status, x, fx);
        return;
    default:
        // The finder's own side flags go to qdum1 and qdum2, leaving the caller's qleft and qhi
        // untouched.
        zero_finder_step(zero, status, x, fx, &s->xlo, &s->xhi, &s->qdum1, &s->qdum2);
        if (*status == 1) return;
        *x = s->xlo;
        *status = 0;
        return;
    }
}
