// The time recursions of conditional-variance and long-memory models that
// an estimation evaluates at every likelihood call: residuals and variances
// of a mean equation with one variance recursion per series (recsermndll) or
// a full stacked covariance (recsermn2dll), the ARCH terms added to a given
// variance or covariance series (recserexdll, recserex2dll), the exponential
// model's log variances (recseregdll) and a fractionally integrated ARMA
// filter (recserfidll).
//
// Series are row-major, one row per time. A stacked covariance holds the
// lower triangle of a k x k matrix row by row, element (i, j) at
// i (i + 1) / 2 + j.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/procedures.h"

namespace {

// Counts arrive as doubles behind untyped pointers, so each one is dereferenced as a double before
// procs::to_count makes an integer of it.
int64_t count_of(const void* p) {
    return procs::to_count(*static_cast<const double*>(p));
}
const double* doubles(const void* p) {
    return static_cast<const double*>(p);
}

// The mean equation of series i at time t: y - mu - B X, less the
// autoregressive terms once t >= p, plus the moving-average ones once t >= q.
double mean_residual(int64_t t, int64_t i, int64_t k, const double* y, const double* x, int64_t m,
                     const double* b, const double* mu, const double* phi, int64_t p,
                     const double* theta, int64_t q, const double* e) {
    double r = y[t * k + i] - mu[i];
    for (int64_t j = 0; j < m; ++j) r -= b[i * m + j] * x[t * m + j];
    // The autoregressive part is all or nothing: with p = 2, rows 0 and 1 get no such term at all,
    // not even the lag that row 1 could reach. This keeps t - l from going below zero.
    if (p > 0 && t >= p)
        for (int64_t l = 1; l <= p; ++l)
            for (int64_t j = 0; j < k; ++j)
                r -= phi[(l - 1) * k * k + i * k + j] * y[(t - l) * k + j];
    if (q > 0 && t >= q)
        for (int64_t l = 1; l <= q; ++l)
            for (int64_t j = 0; j < k; ++j)
                r += theta[(l - 1) * k * k + i * k + j] * e[(t - l) * k + j];
    return r;
}

// Holds borrowed pointers into the caller's arrays and frees nothing. mean_args fills it by
// position, so the member order here must match the initializer there; two pointers swapped would
// still compile.
struct MeanArgs {
    const double *y, *x, *b, *mu, *phi, *theta;
    int64_t k, n, m, p, q;
};

// The arguments both multivariate procedures share; in the array form the
// coefficient arrays carry their three dimension sizes first.
MeanArgs mean_args(void* y, void* k, void* n, void* x, void* m, void* b, void* mu, void* phi,
                   void* p, void* theta, void* q, void* array_form) {
    MeanArgs a{doubles(y),  doubles(x),  doubles(b),  doubles(mu), doubles(phi), doubles(theta),
               count_of(k), count_of(n), count_of(m), count_of(p), count_of(q)};
    // The three leading sizes are stepped over, not read: the orders p and q passed separately
    // decide the shape. A pointer whose order is zero is left alone, since mean_residual then
    // never reads through it.
    if (*doubles(array_form) > 0) {
        if (a.p > 0) a.phi += 3;
        if (a.q > 0) a.theta += 3;
    }
    return a;
}

} // namespace

// Each row is built in a fixed order: the variances from earlier residuals and variances, then the
// raw residuals, then the variance-in-mean correction. Later rows read the corrected residuals
// back, so the time loop can't be reordered or run in parallel. omega and h0 are single values
// shared by all series, while alpha and beta hold one row of k coefficients per lag.
ORVIK_PROCEDURE int32_t recsermndll(void* y, void* k, void* n, void* x, void* m, void* h, void* e,
                                    void* b, void* mu, void* omega, void* alpha, void* pa,
                                    void* beta, void* pb, void* phi, void* p, void* theta, void* q,
                                    void* h0, void*, void* delta, void* gamma, void* array_form) {
    const MeanArgs a = mean_args(y, k, n, x, m, b, mu, phi, p, theta, q, array_form);
    auto* hs = static_cast<double*>(h);
    auto* es = static_cast<double*>(e);
    const double w = *doubles(omega), start = *doubles(h0);
    const double *al = doubles(alpha), *be = doubles(beta), *de = doubles(delta),
                 *ga = doubles(gamma);
    const int64_t na = count_of(pa), nb = count_of(pb);
    // The longer of the two lag orders. Rows before it hold the start value, so t - l is never
    // negative afterwards: with na = 2 and nb = 1, rows 0 and 1 are start values. With both orders
    // zero every variance is simply omega.
    const int64_t warm = na > nb ? na : nb;
    const int64_t kk = a.k;
    if (kk < 1) return 0;
    for (int64_t t = 0; t < a.n; ++t) {
        for (int64_t i = 0; i < kk; ++i) {
            double v = start;
            // For example, with one lag each, omega 0.05, alpha 0.1, gamma 0.1, beta 0.8, a last
            // residual of -2 and a last variance of 1, v is 0.05 + 0.4 + 0.4 + 0.8 = 1.65. A
            // residual of +2 would leave out the gamma term and give 1.25.
            if (t >= warm) {
                v = w;
                for (int64_t l = 1; l <= na; ++l) {
                    const double r = es[(t - l) * kk + i];
                    v += al[(l - 1) * kk + i] * r * r;
                    // There is one gamma per series, applied at every lag of alpha. A gamma that
                    // is not a number compares unequal to zero, so it carries into the variance at
                    // the first negative residual instead of being skipped.
                    if (ga[i] != 0 && r < 0) v += ga[i] * r * r;
                }
                for (int64_t l = 1; l <= nb; ++l) v += be[(l - 1) * kk + i] * hs[(t - l) * kk + i];
            }
            hs[t * kk + i] = v;
            es[t * kk + i] =
                mean_residual(t, i, kk, a.y, a.x, a.m, a.b, a.mu, a.phi, a.p, a.theta, a.q, es);
        }
        // This needs its own loop because each residual takes in the variances of all k series at
        // time t, and those are complete only once the loop above has ended.
        for (int64_t i = 0; i < kk; ++i)
            for (int64_t j = 0; j < kk; ++j) es[t * kk + i] -= de[i * kk + j] * hs[t * kk + j];
    }
    return 0;
}

// Follows the same row order as recsermndll, but h has k (k + 1) / 2 columns while e keeps k, so
// the two arrays need different strides. omega and h0 are again single values, used for variances
// and covariances alike.
ORVIK_PROCEDURE int32_t recsermn2dll(void* y, void* k, void* n, void* x, void* m, void* h, void* e,
                                     void* b, void* mu, void* omega, void* alpha, void* pa,
                                     void* beta, void* pb, void* phi, void* p, void* theta, void* q,
                                     void* h0, void*, void* delta, void* gamma, void* array_form) {
    const MeanArgs a = mean_args(y, k, n, x, m, b, mu, phi, p, theta, q, array_form);
    auto* hs = static_cast<double*>(h);
    auto* es = static_cast<double*>(e);
    const double w = *doubles(omega), start = *doubles(h0);
    const double *al = doubles(alpha), *be = doubles(beta), *de = doubles(delta),
                 *ga = doubles(gamma);
    const int64_t na = count_of(pa), nb = count_of(pb);
    const int64_t warm = na > nb ? na : nb;
    const int64_t kk = a.k;
    if (kk < 1) return 0;
    // The length of one stacked covariance: k = 3 gives 6, and element (2, 1) sits at 3 + 1 = 4.
    // The running idx in the loops below reaches the same positions without computing them.
    const int64_t k2 = kk * (kk + 1) / 2;
    for (int64_t t = 0; t < a.n; ++t) {
        for (int64_t i = 0, idx = 0; i < kk; ++i)
            for (int64_t j = 0; j <= i; ++j, ++idx) {
                double v = start;
                if (t >= warm) {
                    v = w;
                    for (int64_t l = 1; l <= na; ++l) {
                        const double ei = es[(t - l) * kk + i], ej = es[(t - l) * kk + j];
                        const double c = ei * ej;
                        v += al[(l - 1) * k2 + idx] * c;
                        // One negative residual of the pair is enough. If the signs differ the
                        // product is negative, so ei = -1 and ej = 2 add -2 times gamma. On the
                        // diagonal ei equals ej, and the test reduces to the one for a single
                        // series.
                        if (ga[idx] != 0 && (ei < 0 || ej < 0)) v += ga[idx] * c;
                    }
                    for (int64_t l = 1; l <= nb; ++l)
                        v += be[(l - 1) * k2 + idx] * hs[(t - l) * k2 + idx];
                }
                hs[t * k2 + idx] = v;
            }
        for (int64_t i = 0; i < kk; ++i)
            es[t * kk + i] =
                mean_residual(t, i, kk, a.y, a.x, a.m, a.b, a.mu, a.phi, a.p, a.theta, a.q, es);
        // delta has one row of k2 coefficients per series, so every variance and covariance of
        // time t can enter each mean. The whole covariance row must be filled first.
        for (int64_t i = 0; i < kk; ++i)
            for (int64_t idx = 0; idx < k2; ++idx)
                es[t * kk + i] -= de[i * k2 + idx] * hs[t * k2 + idx];
    }
    return 0;
}

// Updates h in place: what it holds on entry is the base that the ARCH terms are added to, so a
// second call on the same array would add them twice. The first s rows lack a full set of lags and
// keep their values. Only e is lagged here, never h, so the rows don't depend on one another.
ORVIK_PROCEDURE int32_t recserexdll(void* h, void* e, void* n, void* k, void* alpha, void* s,
                                    void* gamma) {
    const int64_t rows = count_of(n), kk = count_of(k), lags = count_of(s);
    if (rows <= lags || kk < 1 || lags < 1) return 0;
    auto* hs = static_cast<double*>(h);
    const double *es = doubles(e), *al = doubles(alpha), *ga = doubles(gamma);
    // The asymmetric terms are on when the first coefficient is nonzero or
    // not a number.
    const bool asymmetric = ga[0] != 0;
    for (int64_t t = lags; t < rows; ++t)
        for (int64_t i = 0; i < kk; ++i) {
            double v = hs[t * kk + i];
            for (int64_t l = 0; l < lags; ++l) {
                // l counts from zero, so l = 0 is the residual of time t - 1; starting t at lags
                // keeps the last index at row 0 or later.
                const double r = es[(t - 1 - l) * kk + i];
                v += al[l * kk + i] * r * r;
                if (asymmetric && r < 0) v += ga[i] * r * r;
            }
            hs[t * kk + i] = v;
        }
    return 0;
}

// The in-place rule of recserexdll holds here too, on stacked covariances. The asymmetric term is
// switched per element by its own gamma, not once for all.
ORVIK_PROCEDURE int32_t recserex2dll(void* h, void* e, void* n, void* k, void* alpha, void* s,
                                     void* gamma) {
    const int64_t rows = count_of(n), kk = count_of(k), lags = count_of(s);
    if (rows <= lags || kk < 1 || lags < 1) return 0;
    const int64_t k2 = kk * (kk + 1) / 2;
    auto* hs = static_cast<double*>(h);
    const double *es = doubles(e), *al = doubles(alpha), *ga = doubles(gamma);
    for (int64_t t = lags; t < rows; ++t)
        for (int64_t i = 0, idx = 0; i < kk; ++i)
            for (int64_t j = 0; j <= i; ++j, ++idx) {
                double v = hs[t * k2 + idx];
                for (int64_t l = 0; l < lags; ++l) {
                    const double ei = es[(t - 1 - l) * kk + i], ej = es[(t - 1 - l) * kk + j];
                    const double c = ei * ej;
                    v += al[l * k2 + idx] * c;
                    if (ga[idx] != 0 && (ei < 0 || ej < 0)) v += ga[idx] * c;
                }
                hs[t * k2 + idx] = v;
            }
    return 0;
}

// h holds log variances, so no coefficient can make the implied variance negative. The residuals
// are input and are not changed; the recursion runs through h alone, which makes the order of the
// rows matter. q counts the lags of alpha and gamma, p those of beta.
ORVIK_PROCEDURE int32_t recseregdll(void* k, void* n, void* p, void* q, void* m, void* omega,
                                    void* beta, void* alpha, void* delta, void* h, void* e, void* x,
                                    void* gamma, void* c, void* h0) {
    const int64_t kk = count_of(k), rows = count_of(n), np = count_of(p), nq = count_of(q),
                  nm = count_of(m);
    if (rows < 1 || kk < 1) return 0;
    auto* hs = static_cast<double*>(h);
    const double *w = doubles(omega), *be = doubles(beta), *al = doubles(alpha),
                 *de = doubles(delta), *es = doubles(e), *xs = doubles(x), *ga = doubles(gamma),
                 *start = doubles(h0);
    const double centre = *doubles(c);
    const int64_t warm = np > nq ? np : nq;
    // The start values are per series and already on the log scale, as they are stored without
    // conversion. The t < rows test covers samples shorter than the longest lag.
    for (int64_t t = 0; t < rows && t < warm; ++t)
        for (int64_t i = 0; i < kk; ++i) hs[t * kk + i] = start[i];
    for (int64_t t = warm < 0 ? 0 : warm; t < rows; ++t)
        for (int64_t i = 0; i < kk; ++i) {
            double v = w[i];
            for (int64_t l = 0; l < nq; ++l) {
                const int64_t at = (t - 1 - l) * kk + i;
                // Half the log variance, exponentiated, is the standard deviation, so z is the
                // standardised residual.
                const double z = es[at] / std::exp(0.5 * hs[at]);
                v += al[l * kk + i] * (std::sqrt(z * z + 1e-5) - centre) + ga[l * kk + i] * z;
            }
            for (int64_t l = 0; l < np; ++l) v += be[l * kk + i] * hs[(t - 1 - l) * kk + i];
            for (int64_t j = 0; j < nm; ++j) v += xs[t * kk + j] * de[j * kk + i];
            hs[t * kk + i] = v;
        }
    return 0;
}

// Expands the model into one weight per past row, then convolves those weights with x, column by
// column. The work grows with the square of the number of rows. d is shared by all columns, while
// mu, phi and theta have their own values for each.
ORVIK_PROCEDURE int32_t recserfidll(void* out, void* mu, void* phi, void* theta, void* x, void* d,
                                    void* p, void* q, void* n, void* k) {
    const int64_t rows = count_of(n), cols = count_of(k), np = count_of(p), nq = count_of(q);
    if (rows < 1 || cols < 1) return 0;
    const double frac = *doubles(d);
    const double *m = doubles(mu), *ph = doubles(phi), *th = doubles(theta), *xs = doubles(x);
    auto* o = static_cast<double*>(out);
    auto* w = static_cast<double*>(std::malloc(2 * size_t(rows) * sizeof(double)));
    // Without its work arrays the filter cannot run; the status says so
    // rather than leaving the output as if it had been computed.
    if (!w) return 1;
    // Both work arrays share one allocation, so freeing w releases psi as well.
    double* psi = w + rows;
    w[0] = frac;
    // Each weight comes from the one before: d = 0.4 gives 0.4, -0.12, 0.064. They depend on d
    // alone, so they are computed once, ahead of the column loop.
    for (int64_t j = 1; j < rows; ++j) w[j] = -w[j - 1] * (double(j) - frac) / double(j + 1);
    const int64_t q_rows = nq < rows ? nq : rows;
    for (int64_t c = 0; c < cols; ++c) {
        // psi starts afresh from w for every column; otherwise the phi and theta terms of the
        // previous column would carry over.
        for (int64_t l = 0; l < rows; ++l) psi[l] = w[l];
        if (nq > 0)
            for (int64_t l = 0; l < rows; ++l) {
                double v = w[l];
                if (l < nq) {
                    v += th[l * cols + c];
                    for (int64_t s = 0; s < l; ++s) v -= th[s * cols + c] * w[l - s];
                } else {
                    for (int64_t s = 0; s < nq; ++s) v -= th[s * cols + c] * w[l - s];
                }
                psi[l] = v;
            }
        // The second bound keeps an autoregressive order longer than the sample from writing past
        // psi.
        for (int64_t l = 0; l < np && l < rows; ++l) psi[l] -= ph[l * cols + c];
        for (int64_t r = 0; r < rows; ++r) {
            // With a moving-average part the first q rows are set to zero and not filtered.
            // Without one, row 0 has no past and comes out as mu.
            if (nq > 0 && r < q_rows) {
                o[r * cols + c] = 0;
                continue;
            }
            double v = m[c];
            // The window grows with r and stops at the row before it: row 2 is mu + psi[0] x[1] +
            // psi[1] x[0]. The value of x at row r itself is never used for that row.
            for (int64_t j = 0; j < r; ++j) v += psi[j] * xs[(r - 1 - j) * cols + c];
            o[r * cols + c] = v;
        }
    }
    std::free(w);
    return 0;
}
