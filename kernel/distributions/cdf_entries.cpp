// The distribution entries and their cumulative functions. An entry checks
// its arguments in a fixed order, skipping those that its mode computes,
// then either calls its cumulative function (mode 1) or drives the
// bracketing search or the zero finder over the sought quantity, comparing
// with p when p <= q and with q otherwise so that the smaller tail steers
// the search. The noncentral F and chi-square cumulative functions are
// Poisson mixtures summed outward from the central term.
#include "distributions/cdf_entries.h"

#include <cmath>

#include "distributions/incomplete_beta_ratio.h"
#include "distributions/incomplete_gamma_ratio.h"
#include "distributions/noncentral_chisq.h"
#include "distributions/root_finder.h"

namespace {

// Two complementary quantities count as adding up to 1 within this.
constexpr double SUM_TOLERANCE = 3 * 2.220446e-16;
constexpr double TINY = 1e-300, HUGE_END = 1e300;
// The largest double below 1. The noncentral entries steer by cum - p alone, and p = 1 would be
// reached at no finite argument, so a p above this is refused.
constexpr double BELOW_ONE = 0.9999999999999999;
// A search that has not ended after this many evaluations (its function
// gives no number) is abandoned with status SEARCH_UNSETTLED.
constexpr int MAX_EVALUATIONS = 2000;
constexpr int32_t SEARCH_UNSETTLED = 5;

// Taking off 0.5 twice keeps the distance from 1 exact for u near 1. The tolerance is about
// 6.7e-16: a sum of 1 + 4.4e-16 passes, 1 + 8.9e-16 does not.
bool not_one(double u) {
    return std::fabs((u - 0.5) - 0.5) > SUM_TOLERANCE;
}

// The range tests: each sets status and bound and returns true on failure.
bool fail(int32_t code, double limit, int32_t* status, double* bound) {
    *status = code;
    *bound = limit;
    // The constant true lets an entry write a test as "condition && fail(...)" and return in the
    // same statement.
    return true;
}
// The bound is the end that was crossed: v = -0.1 reports 0 and v = 1.5 reports 1.
bool outside_unit(double v, int32_t code, int32_t* status, double* bound) {
    if (v < 0) return fail(code, 0, status, bound);
    if (v > 1) return fail(code, 1, status, bound);
    return false;
}
// The bound is 0 for a negative sum and 1 for any other wrong one, so a sum of 0.7 reports 1 as
// well.
bool bad_sum(double u, int32_t code, int32_t* status, double* bound) {
    if (!not_one(u)) return false;
    return fail(code, u < 0 ? 0 : 1, status, bound);
}
// With highest = 4, mode 0 reports bound 1 and mode 7 reports bound 4. The entries test this
// first, because the later tests depend on which argument the mode leaves out.
bool bad_mode(int32_t mode, int32_t highest, int32_t* status, double* bound) {
    if (mode >= 1 && mode <= highest) return false;
    return fail(-1, mode < 1 ? 1 : highest, status, bound);
}

// The bracketing search for a quantity in [small, big] from the start value
// 5; fx(v) gives the function whose sign change is sought. Returns the
// search's status (0 found, -1 no bracket, SEARCH_UNSETTLED).
template <class F>
int32_t bracket_search(double small, double big, double reltol, double* x, F fx_of,
                       int64_t* qleft) {
    // Both records live on the stack and are set up afresh, so that one search leaves nothing
    // behind for the next.
    ZeroFinderState zero{};
    RootSearchState state{};
    int32_t resume = 0, status = 0;
    const double absstp = 0.5, relstp = 0.5, stpmul = 5, abstol = 1e-50;
    root_search_setup(&zero, &state, &resume, &small, &big, &absstp, &relstp, &stpmul, &abstol,
                      &reltol);
    *x = 5;
    double fx = 0;
    int64_t qhi = 0;
    // The search does not call the function itself. While status is 1 it has put a trial point in
    // *x and waits for fx there; this first step, with a dummy fx, obtains the first point.
    root_search_step(&zero, &state, &resume, &status, x, &fx, qleft, &qhi);
    for (int n = 0; status == 1; ++n) {
        // The test stands before the evaluation, so exactly MAX_EVALUATIONS values are computed.
        // On giving up, *x keeps the last trial point, not an answer.
        if (n == MAX_EVALUATIONS) return SEARCH_UNSETTLED;
        fx = fx_of(*x);
        root_search_step(&zero, &state, &resume, &status, x, &fx, qleft, &qhi);
    }
    return status;
}

// The zero finder over [0, 1] for a quantity v and its complement; on
// success v holds the answer.
template <class F> int32_t unit_search(double reltol, double* v, F fx_of, int64_t* qleft) {
    // The same dialogue as in bracket_search, but with the zero finder directly: the interval [0,
    // 1] is known beforehand, so no bracket has to be stepped out.
    ZeroFinderState zero{};
    const double lo = 0, hi = 1, abstol = 1e-50;
    zero_finder_setup(&zero, &lo, &hi, &abstol, &reltol);
    int32_t status = 0;
    double fx = 0, xlo = 0, xhi = 0;
    int64_t qhi = 0;
    *v = 0;
    zero_finder_step(&zero, &status, v, &fx, &xlo, &xhi, qleft, &qhi);
    for (int n = 0; status == 1; ++n) {
        if (n == MAX_EVALUATIONS) return SEARCH_UNSETTLED;
        fx = fx_of(*v);
        zero_finder_step(&zero, &status, v, &fx, &xlo, &xhi, qleft, &qhi);
    }
    *v = xlo;
    // The answer is taken from xlo, an end of the finder's interval, and not from the last trial
    // point in *v.
    return status;
}

// The entry's status from a search's: -1 becomes 1 or 2 by the side on
// which the answer lies.
void finish_search(int32_t search, int64_t qleft, double low, double high, int32_t* status,
                   double* bound) {
    // With search = -1, a nonzero qleft gives status 1 and the low end, zero gives status 2 and
    // the high end. For any other outcome bound is left as the caller had it.
    if (search == -1) {
        *status = qleft ? 1 : 2;
        *bound = qleft ? low : high;
    } else {
        *status = search;
    }
}

// The difference that a search drives to zero: the smaller tail against its
// target.
double tail_difference(bool lower, double p, double q, double cum, double ccum) {
    // For p = 1 - 1e-20, which rounds to 1, the target is still there in q = 1e-20. As the
    // argument grows the two differences move in opposite directions, which does not matter to a
    // search for a sign change.
    return lower ? cum - p : ccum - q;
}

// Solves for a probability argument held as the pair (u, 1 - u) in *a and
// *b: the search runs over the member on the side of the smaller tail, and
// cum(&cum, &ccum) evaluates the distribution at the pair as it stands.
template <class Cum>
void complement_pair_search(double reltol, bool lower, const double* p, const double* q, double* a,
                            double* b, Cum cum, int32_t* status, double* bound) {
    double c, cc, v;
    int64_t qleft = 0;
    // The member searched over receives t itself and the other 1 - t. An answer near 0 thus keeps
    // its digits: t = 1e-20 is stored as it is, while its complement rounds to 1.
    auto set = [&](double t) {
        *a = lower ? t : 1 - t;
        *b = lower ? 1 - t : t;
    };
    // The pair must be set before cum runs, since cum takes no argument value but reads *a and *b
    // through the entry's pointers.
    const int32_t s = unit_search(
        reltol, &v,
        [&](double t) {
            set(t);
            cum(&c, &cc);
            return tail_difference(lower, *p, *q, c, cc);
        },
        &qleft);
    set(v);
    // The pair was set once more from v because the last evaluation may have left it at another
    // trial point.
    finish_search(s, qleft, 0, 1, status, bound);
}

// log_gamma_rational takes its argument by address; this wrapper lets expressions such as icent +
// 1 be passed.
double lngamma(double x) {
    return log_gamma_rational(&x);
}

} // namespace

// y is passed beside x, and not formed as 1 - x, so that a tiny complement keeps its precision.
// The two early returns settle the ends of the range without calling the ratio.
void beta_cum(const double* x, const double* y, const double* a, const double* b, double* cum,
              double* ccum) {
    if (*x <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    if (*y <= 0) {
        *cum = 1;
        *ccum = 0;
        return;
    }
    int32_t ierr;
    incomplete_beta_ratio(a, b, x, y, cum, ccum, &ierr);
}

// P(S <= s) is 1 - I_pr(s + 1, xn - s), so the outputs of beta_cum are taken in swapped order. For
// s = 0, xn = 1, pr = 0.3 the ratio is 0.3, which is ccum, and cum is 0.7.
void binomial_cum(const double* s, const double* xn, const double* pr, const double* ompr,
                  double* cum, double* ccum) {
    // The test keeps the second beta parameter above 0. At s = xn all outcomes are included and
    // the probability is 1.
    if (*s < *xn) {
        const double a = *s + 1, b = *xn - *s;
        beta_cum(pr, ompr, &a, &b, ccum, cum);
    } else {
        *cum = 1;
        *ccum = 0;
    }
}

// At most s failures before the xn-th success has probability I_pr(xn, s + 1), so the outputs are
// not swapped here. For s = 0 and xn = 1 this is pr, a success at the first trial.
void negbinomial_cum(const double* s, const double* xn, const double* pr, const double* ompr,
                     double* cum, double* ccum) {
    const double b = *s + 1;
    beta_cum(pr, ompr, xn, &b, cum, ccum);
}

void f_cum(const double* f, const double* dfn, const double* dfd, double* cum, double* ccum) {
    if (*f <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    // The beta argument is dfd / (dfd + dfn f), which falls as f grows; the ratio is therefore the
    // upper tail, and the call below swaps cum and ccum.
    const double prod = *dfn * *f, dsum = *dfd + prod;
    double xx = *dfd / dsum, yy;
    // The smaller of the pair comes from a division and the larger as its complement, so the
    // subtraction does not cost the small one its digits. With dfn = 2, dfd = 10, f = 1: xx =
    // 10/12, yy = 2/12, and xx is reset to 1 - yy.
    if (xx > 0.5) {
        yy = prod / dsum;
        xx = 1 - yy;
    } else {
        yy = 1 - xx;
    }
    const double a = *dfd / 2, b = *dfn / 2;
    beta_cum(&xx, &yy, &a, &b, ccum, cum);
}

// Sums Poisson weights of mean pnonc / 2 times the ratios I_xx(dfn / 2 + i, dfd / 2). One ratio is
// computed in full, at the central index; its neighbours follow by recurrence, first downwards and
// then upwards.
void noncentral_f_cum(const double* fp, const double* dfnp, const double* dfdp,
                      const double* pnoncp, double* cum, double* ccum) {
    const double f = *fp, dfn = *dfnp, dfd = *dfdp, pnonc = *pnoncp;
    if (f <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    // Besides being quicker, the central form keeps log(xnonc) below away from a mean of 0.
    if (pnonc < 1e-10) return f_cum(fp, dfnp, dfdp, cum, ccum);
    // Each direction of the sum takes a few times the square root of the
    // Poisson mean in passes; this many only a noncentrality far beyond any
    // representable probability could need.
    constexpr long MAX_PASSES = 1000000;
    // A NaN noncentrality also arrives here, since its comparison above is false.
    if (!std::isfinite(pnonc)) {
        *cum = *ccum = NAN;
        return;
    }
    const double xnonc = pnonc / 2;
    // The walk starts at the whole part of the mean, where the weights are largest, but not below
    // 1: a mean of 0.25 starts at i = 1 and reaches i = 0 on the way down.
    double icent = std::floor(xnonc);
    if (icent == 0) icent = 1;
    // The weight is formed through logarithms, since the power and the factorial overflow long
    // before their quotient does. For a mean of 1 and icent = 1 it is exp(-1) = 0.368.
    const double centwt = std::exp(icent * std::log(xnonc) - xnonc - lngamma(icent + 1));
    const double prod = dfn * f, dsum = dfd + prod;
    // The names are the other way round from f_cum: xx is the part that grows with f, so the ratio
    // is the lower tail and nothing is swapped.
    double yy = dfd / dsum, xx;
    if (yy > 0.5) {
        xx = prod / dsum;
        yy = 1 - xx;
    } else {
        xx = 1 - yy;
    }
    double adn = dfn / 2 + icent, aup = adn;
    const double b = dfd / 2;
    double betdn, unused;
    beta_cum(&xx, &yy, &adn, &b, &betdn, &unused);
    double betup = betdn, sum = centwt * betdn;

    double xmult = centwt, i = icent;
    // This is I(adn, b) - I(adn + 1, b), the step between neighbouring ratios. The loop scales it
    // down one index before adding it, which gives the ratio at adn - 1.
    double dnterm = std::exp(lngamma(adn + b) - lngamma(adn + 1) - lngamma(b) + adn * std::log(xx) +
                             b * std::log(yy));
    // Below the centre the beta ratios grow while the Poisson weights fall:
    // a central term far below 1e-20 does not mean that the terms below it
    // are negligible (a small f with a large noncentrality), so the walk
    // goes on while a term counts against the sum so far, down to i = 0.
    for (long n = 0; sum > 0 && xmult * betdn > 0 && xmult * betdn >= 1e-15 * sum && i > 0; ++n) {
        if (n == MAX_PASSES) {
            *cum = *ccum = NAN;
            return;
        }
        // The weight at i - 1 is the weight at i times i / xnonc, so it must be updated before i
        // is lowered. The factor for dnterm, by contrast, is written for the adn already lowered.
        xmult *= i / xnonc;
        i -= 1;
        adn -= 1;
        dnterm = (adn + 1) / ((adn + b) * xx) * dnterm;
        betdn += dnterm;
        sum += xmult * betdn;
    }

    // The central term is already in the sum, so the upward walk begins with the index after it.
    xmult = centwt;
    i = icent + 1;
    // lngamma has a pole at 0, so it is not called there.
    const double lead = aup - 1 + b == 0 ? 0 : lngamma(aup - 1 + b);
    // The step that leads from aup - 1 to aup, one behind the step needed first. The loop raises
    // it before subtracting it, since the ratios fall as the first parameter grows.
    double upterm =
        std::exp(lead - lngamma(aup) - lngamma(b) + (aup - 1) * std::log(xx) + b * std::log(yy));
    for (long n = 0;; ++n) {
        if (n == MAX_PASSES) {
            *cum = *ccum = NAN;
            return;
        }
        xmult *= xnonc / i;
        i += 1;
        aup += 1;
        upterm = (aup + b - 2) * xx / (aup - 1) * upterm;
        betup -= upterm;
        sum += xmult * betup;
        // A sum in the denormals makes 1e-15 sum zero: a term that has
        // underflowed ends the walk too.
        const double term = xmult * betup;
        // Written as a negated conjunction so that a NaN, whose comparisons are all false, ends
        // the walk as well.
        if (!(sum > 0 && term > 0 && term >= 1e-15 * sum)) break;
    }
    // Rounding in the recurrences can lift the sum just above 1.
    if (sum > 1) sum = 1;
    *cum = sum;
    *ccum = 0.5 + (0.5 - sum);
}

void gamma_cum(const double* x, const double* a, double* cum, double* ccum) {
    if (*x <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    const int32_t ind = 0;
    // The parameter a goes before the argument x here, the reverse of this function's own order.
    incomplete_gamma_ratio(a, x, cum, ccum, &ind);
}

void chisq_cum(const double* x, const double* df, double* cum, double* ccum) {
    // Half a chi-square variable follows the gamma distribution with shape df / 2. For x = 4 and
    // df = 2 this gives 1 - exp(-2) = 0.865.
    const double a = *x / 2, b = *df / 2;
    gamma_cum(&a, &b, cum, ccum);
}

// P(S <= s) is the upper tail at 2 xlam of a chi-square with 2(s + 1) degrees of freedom, hence
// the swapped outputs. For s = 0 and xlam = 1 cum is exp(-1) = 0.368.
void poisson_cum(const double* s, const double* xlam, double* cum, double* ccum) {
    const double x = 2 * *xlam, df = 2 * (*s + 1);
    chisq_cum(&x, &df, ccum, cum);
}

// The same plan as noncentral_f_cum, with chi-square probabilities at df + 2i degrees of freedom
// in place of the beta ratios.
void noncentral_chisq_cum(const double* xp, const double* dfp, const double* pnoncp, double* cum,
                          double* ccum) {
    const double x = *xp, df = *dfp, pnonc = *pnoncp;
    if (x <= 0) {
        *cum = 0;
        *ccum = 1;
        return;
    }
    if (pnonc <= 1e-10) return chisq_cum(xp, dfp, cum, ccum);
    if (!std::isfinite(pnonc)) {
        *cum = *ccum = NAN;
        return;
    }
    const double xnonc = pnonc / 2;
    double icent = std::floor(xnonc);
    if (icent == 0) icent = 1;
    const double chid2 = x / 2;
    const double centwt = std::exp(icent * std::log(xnonc) - xnonc - lngamma(icent + 1));
    double pcent, unused;
    const double dfc = df + 2 * icent;
    chisq_cum(&x, &dfc, &pcent, &unused);
    auto dfd2 = [&](double i) { return (df + 2 * i) / 2; };
    // The central probability minus the one with two more degrees of freedom, the step from which
    // both walks derive theirs.
    const double centaj =
        std::exp(dfd2(icent) * std::log(chid2) - chid2 - lngamma(dfd2(icent) + 1));
    double sum = centwt * pcent;

    // pcent stays fixed; sumadj gathers the steps away from it, so that pcent + sumadj is the
    // probability at the current index. adj and wt both need i before it is lowered.
    double i = icent, wt = centwt, adj = centaj, sumadj = 0, term;
    for (int pass = 0; pass < 1000; ++pass) {
        adj = adj * dfd2(i) / chid2;
        sumadj += adj;
        wt = wt * i / xnonc;
        term = wt * (pcent + sumadj);
        sum += term;
        i -= 1;
        // The test follows the body, so the term for i = 0 is added before i > 0 fails.
        if (!(sum >= 1e-20 && term >= 1e-8 * sum && i > 0)) break;
    }

    i = icent;
    wt = centwt;
    // sumadj starts at the central step, not at 0 as on the way down, because the first term
    // upwards already lies one step below pcent.
    adj = sumadj = centaj;
    for (int pass = 0; pass < 1000; ++pass) {
        wt = wt * xnonc / (i + 1);
        term = wt * (pcent - sumadj);
        sum += term;
        i += 1;
        // Unlike the weight, which uses i + 1 before the increment, this factor needs the index
        // already raised.
        adj = adj * chid2 / dfd2(i);
        sumadj += adj;
        if (!(sum >= 1e-20 && term >= 1e-8 * sum)) break;
    }
    *cum = sum;
    *ccum = 0.5 + (0.5 - sum);
}

void beta_cdf_entry(const int32_t* modep, double* p, double* q, double* x, double* y, double* a,
                    double* b, int32_t* status, double* bound) {
    const int32_t mode = *modep;
    if (bad_mode(mode, 4, status, bound)) return;
    // The first test that fails decides the status: with p = 2 and x = -1 in mode 3 the caller
    // sees -2. The sums are tested after the single ranges.
    if (mode != 1 && (outside_unit(*p, -2, status, bound) || outside_unit(*q, -3, status, bound)))
        return;
    if (mode != 2 && (outside_unit(*x, -4, status, bound) || outside_unit(*y, -5, status, bound)))
        return;
    if (mode != 3 && *a <= 0 && fail(-6, 0, status, bound)) return;
    if (mode != 4 && *b <= 0 && fail(-7, 0, status, bound)) return;
    if (mode != 1 && bad_sum(*p + *q, 3, status, bound)) return;
    if (mode != 2 && bad_sum(*x + *y, 4, status, bound)) return;

    *status = 0;
    if (mode == 1) return beta_cum(x, y, a, b, p, q);
    const bool lower = *p <= *q;
    double cum, ccum;
    int64_t qleft = 0;
    if (mode == 2)
        return complement_pair_search(
            1e-15, lower, p, q, x, y, [&](double* c, double* cc) { beta_cum(x, y, a, b, c, cc); },
            status, bound);
    // sought points at the caller's own a or b, the same variable that beta_cum reads, so storing
    // a trial value there is what changes the distribution. The answer is left in place too.
    double* sought = mode == 3 ? a : b;
    const int32_t s = bracket_search(
        TINY, HUGE_END, 1e-15, sought,
        [&](double v) {
            *sought = v;
            beta_cum(x, y, a, b, &cum, &ccum);
            return tail_difference(lower, *p, *q, cum, ccum);
        },
        &qleft);
    finish_search(s, qleft, TINY, HUGE_END, status, bound);
}

void binomial_cdf_entry(const int32_t* modep, double* p, double* q, double* s, double* xn,
                        double* pr, double* ompr, int32_t* status, double* bound) {
    const int32_t mode = *modep;
    if (bad_mode(mode, 4, status, bound)) return;
    if (mode != 1 && (outside_unit(*p, -2, status, bound) || outside_unit(*q, -3, status, bound)))
        return;
    // xn is tested ahead of s, although its code is -5, because the limit on s below is xn itself.
    if (mode != 3 && *xn <= 0 && fail(-5, 0, status, bound)) return;
    if (mode != 2) {
        if (*s < 0 && fail(-4, 0, status, bound)) return;
        // With xn sought there is no upper limit to compare s with yet.
        if (mode != 3 && *s > *xn && fail(-4, *xn, status, bound)) return;
    }
    if (mode != 4 &&
        (outside_unit(*pr, -6, status, bound) || outside_unit(*ompr, -7, status, bound)))
        return;
    if (mode != 1 && bad_sum(*p + *q, 3, status, bound)) return;
    if (mode != 4 && bad_sum(*pr + *ompr, 4, status, bound)) return;

    *status = 0;
    if (mode == 1) return binomial_cum(s, xn, pr, ompr, p, q);
    const bool lower = *p <= *q;
    double cum, ccum;
    int64_t qleft = 0;
    if (mode == 4)
        return complement_pair_search(
            1e-8, lower, p, q, pr, ompr,
            [&](double* c, double* cc) { binomial_cum(s, xn, pr, ompr, c, cc); }, status, bound);
    // The beta form is defined between whole numbers, so the s or xn found need not be an integer.
    double* sought = mode == 2 ? s : xn;
    const double low = mode == 2 ? 0 : TINY, high = mode == 2 ? *xn : HUGE_END;
    const int32_t st = bracket_search(
        low, high, 1e-8, sought,
        [&](double v) {
            *sought = v;
            binomial_cum(s, xn, pr, ompr, &cum, &ccum);
            return tail_difference(lower, *p, *q, cum, ccum);
        },
        &qleft);
    finish_search(st, qleft, low, high, status, bound);
}

void negbinomial_cdf_entry(const int32_t* modep, double* p, double* q, double* s, double* xn,
                           double* pr, double* ompr, int32_t* status, double* bound) {
    const int32_t mode = *modep;
    if (bad_mode(mode, 4, status, bound)) return;
    if (mode != 1) {
        if (outside_unit(*p, -2, status, bound)) return;
        // q = 0 is refused because p would be 1, which no finite s attains.
        if (*q <= 0 && fail(-3, 0, status, bound)) return;
        if (*q > 1 && fail(-3, 1, status, bound)) return;
    }
    if (mode != 2 && *s < 0 && fail(-4, 0, status, bound)) return;
    if (mode != 3 && *xn < 0 && fail(-5, 0, status, bound)) return;
    if (mode != 4 &&
        (outside_unit(*pr, -6, status, bound) || outside_unit(*ompr, -7, status, bound)))
        return;
    if (mode != 1 && bad_sum(*p + *q, 3, status, bound)) return;
    if (mode != 4 && bad_sum(*pr + *ompr, 4, status, bound)) return;

    *status = 0;
    if (mode == 1) return negbinomial_cum(s, xn, pr, ompr, p, q);
    const bool lower = *p <= *q;
    double cum, ccum;
    int64_t qleft = 0;
    if (mode == 4)
        return complement_pair_search(
            1e-8, lower, p, q, pr, ompr,
            [&](double* c, double* cc) { negbinomial_cum(s, xn, pr, ompr, c, cc); }, status, bound);
    double* sought = mode == 2 ? s : xn;
    const int32_t st = bracket_search(
        0, HUGE_END, 1e-8, sought,
        [&](double v) {
            *sought = v;
            negbinomial_cum(s, xn, pr, ompr, &cum, &ccum);
            return tail_difference(lower, *p, *q, cum, ccum);
        },
        &qleft);
    finish_search(st, qleft, 0, HUGE_END, status, bound);
}

void noncentral_f_cdf_entry(const int32_t* modep, double* p, double* q, double* f, double* dfn,
                            double* dfd, double* pnonc, int32_t* status, double* bound) {
    const int32_t mode = *modep;
    if (bad_mode(mode, 5, status, bound)) return;
    if (mode != 1) {
        if (*p < 0 && fail(-2, 0, status, bound)) return;
        if (*p > BELOW_ONE && fail(-2, BELOW_ONE, status, bound)) return;
    }
    if (mode != 2 && *f < 0 && fail(-4, 0, status, bound)) return;
    if (mode != 3 && *dfn <= 0 && fail(-5, 0, status, bound)) return;
    if (mode != 4 && *dfd <= 0 && fail(-6, 0, status, bound)) return;
    if (mode != 5 && *pnonc < 0 && fail(-7, 0, status, bound)) return;

    *status = 0;
    if (mode == 1) return noncentral_f_cum(f, dfn, dfd, pnonc, p, q);
    // Indexed by mode. The two null entries are not reached: bad_mode has refused modes below 1,
    // and mode 1 has returned.
    double* const targets[] = {nullptr, nullptr, f, dfn, dfd, pnonc};
    double* sought = targets[mode];
    // f and pnonc may be 0, while dfn and dfd must be positive and start at TINY. The
    // noncentrality is sought up to 10000; an answer beyond that ends with status 2 and bound
    // 10000.
    const double low = mode == 2 || mode == 5 ? 0 : TINY;
    const double high = mode == 5 ? 10000 : HUGE_END;
    double cum, ccum;
    int64_t qleft = 0;
    const int32_t st = bracket_search(
        low, high, 1e-15, sought,
        [&](double v) {
            *sought = v;
            noncentral_f_cum(f, dfn, dfd, pnonc, &cum, &ccum);
            return cum - *p;
        },
        &qleft);
    finish_search(st, qleft, low, high, status, bound);
}

void poisson_cdf_entry(const int32_t* modep, double* p, double* q, double* s, double* xlam,
                       int32_t* status, double* bound) {
    const int32_t mode = *modep;
    if (bad_mode(mode, 3, status, bound)) return;
    if (mode != 1) {
        if (outside_unit(*p, -2, status, bound)) return;
        if (*q <= 0 && fail(-3, 0, status, bound)) return;
        if (*q > 1 && fail(-3, 1, status, bound)) return;
    }
    if (mode != 2 && *s < 0 && fail(-4, 0, status, bound)) return;
    if (mode != 3 && *xlam < 0 && fail(-5, 0, status, bound)) return;
    if (mode != 1 && bad_sum(*p + *q, 3, status, bound)) return;

    *status = 0;
    if (mode == 1) return poisson_cum(s, xlam, p, q);
    // Chosen once, before the search, so that all trial points are measured against the same tail.
    const bool lower = *p <= *q;
    double* sought = mode == 2 ? s : xlam;
    double cum, ccum;
    int64_t qleft = 0;
    const int32_t st = bracket_search(
        0, HUGE_END, 1e-15, sought,
        [&](double v) {
            *sought = v;
            poisson_cum(s, xlam, &cum, &ccum);
            return tail_difference(lower, *p, *q, cum, ccum);
        },
        &qleft);
    finish_search(st, qleft, 0, HUGE_END, status, bound);
}

void noncentral_chisq_entry(const int32_t* modep, double* p, double* q, double* x, double* df,
                            double* pnonc, int32_t* status, double* bound) {
    const int32_t mode = *modep;
    if (bad_mode(mode, 4, status, bound)) return;
    if (mode != 1) {
        if (*p < 0 && fail(-2, 0, status, bound)) return;
        if (*p > BELOW_ONE && fail(-2, BELOW_ONE, status, bound)) return;
    }
    if (mode != 2 && *x < 0 && fail(-4, 0, status, bound)) return;
    if (mode != 3 && *df <= 0 && fail(-5, 0, status, bound)) return;
    // The square stays in the caller's variable: 3 comes back as 9, and passing that variable
    // again would make it 81. It is formed after the range tests, so a refused call leaves pnonc
    // as it was.
    if (mode != 4) {
        if (*pnonc < 0 && fail(-6, 0, status, bound)) return;
        *pnonc *= *pnonc;
    }

    *status = 0;
    double cum, ccum;
    if (mode == 1) return noncentral_chisq_cum(x, df, pnonc, p, q);
    int64_t qleft = 0;
    if (mode == 2) {
        // The evaluation used in this mode is handed the root of the noncentrality, so the
        // squaring above is undone for it.
        const double d = std::sqrt(*pnonc);
        const int32_t st = bracket_search(
            0, HUGE_END, 1e-15, x, [&](double v) { return noncentral_chisq_cdf(v, *df, d) - *p; },
            &qleft);
        return finish_search(st, qleft, 0, HUGE_END, status, bound);
    }
    // In mode 4 the value left in pnonc is the noncentrality itself; a caller must take its root
    // before passing it to another mode.
    double* sought = mode == 3 ? df : pnonc;
    const double low = mode == 3 ? TINY : 0, high = mode == 3 ? HUGE_END : 10000;
    const int32_t st = bracket_search(
        low, high, 1e-15, sought,
        [&](double v) {
            *sought = v;
            noncentral_chisq_cum(x, df, pnonc, &cum, &ccum);
            return cum - *p;
        },
        &qleft);
    finish_search(st, qleft, TINY, high, status, bound);
}
