// The exact normal log-likelihood of a stationary vector ARMA model
// (varmadll), the core that an estimation calls once per evaluation:
//
//   w_t - Phi_1 w_{t-1} - ... - Phi_p w_{t-p} = a_t - Theta_1 a_{t-1} - ... - Theta_q a_{t-q},
//
// a_t normal with covariance c Sigma. The sample covariance (Nk x Nk) is never
// formed: the conditional residuals (presample values zero) are corrected
// through the presample vector u of dimension k max(p, q), whose covariance V
// comes from the autocovariances; the dense factorisations are of order k,
// k max(p, q) and k (k + 1) / 2 + (p - 1) k^2 only.
//
// Every matrix is a column-major block: element (i, j) of a k x k block at
// i + j k (0-based). The data and the residuals hold observation t at t k.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/procedures.h"

namespace {

// The outcome written as argument 16.
enum Fault {
    OK = 0,
    BAD_K = 1,
    BAD_N = 2,
    BAD_P = 3,
    BAD_Q = 4,
    NO_ORDERS = 5,
    SIGMA_NOT_PD = 9,
    AR_SINGULAR = 10,
    V_NOT_PD = 11,
    MA_NOT_INVERTIBLE = 12,
    M_NOT_PD = 13,
    NO_MEMORY = 14,
};

int64_t count_of(const void* p) {
    return procs::to_count(*static_cast<const double*>(p));
}

// C (m x n, leading dimension ldc) = op(A) op(B), or C plus that when add is
// set; op transposes when its flag is set. op(A) is m x l, op(B) is l x n.
void multiply(const double* a, int64_t lda, bool ta, const double* b, int64_t ldb, bool tb,
              double* c, int64_t ldc, int64_t m, int64_t n, int64_t l, bool add) {
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < m; ++i) {
            double s = add ? c[i + j * ldc] : 0.0;
            for (int64_t x = 0; x < l; ++x)
                s +=
                    (ta ? a[x + i * lda] : a[i + x * lda]) * (tb ? b[j + x * ldb] : b[x + j * ldb]);
            c[i + j * ldc] = s;
        }
}

// The slices of the one work block, in order. place() sizes them from the
// orders alone (false when the total does not fit a size) and, given the
// block, points each slice into it.
struct Work {
    double *lf, *linv, *gwa, *gamma, *sys, *rhs, *unit, *tmp, *cov, *d, *cd, *rv, *zz, *mm, *h, *b,
        *pi;
};

bool place(int64_t k, int64_t p, int64_t q, int64_t n, double* base, Work* w, uint64_t* total,
           uint64_t* n_gamma) {
    const uint64_t uk = uint64_t(k), r = uint64_t(p > q ? p : q);
    uint64_t kk, rk, slots, lags = 0;
    if (__builtin_mul_overflow(uk, uk, &kk) || __builtin_mul_overflow(r, uk, &rk) ||
        __builtin_mul_overflow(uint64_t(p) + uint64_t(q), uk, &slots))
        return false;
    *n_gamma = 1;
    if (p >= 1 && (__builtin_mul_overflow(uint64_t(p - 1), kk, &lags) ||
                   __builtin_add_overflow(lags, uk * (uk + 1) / 2, n_gamma)))
        return false;
    const uint64_t ng = *n_gamma;
    *total = 0;
    bool fits = true;
    // Adds a slice of a x b doubles.
    auto slice = [&](double** at, uint64_t a, uint64_t b) {
        uint64_t size;
        if (!fits || __builtin_mul_overflow(a, b, &size) || size > (uint64_t(1) << 58) ||
            __builtin_add_overflow(*total, size, total)) {
            fits = false;
            return;
        }
        if (base) *at = base + (*total - size);
    };
    slice(&w->lf, kk, 1);
    slice(&w->linv, kk, 1);
    slice(&w->gwa, uint64_t(q) + 1, kk);
    slice(&w->gamma, uint64_t(p), kk);
    slice(&w->sys, ng, ng);
    slice(&w->rhs, ng + kk, 1);
    slice(&w->unit, ng + kk, 1);
    slice(&w->tmp, kk, 3);
    slice(&w->cov, slots, slots);
    slice(&w->d, rk, slots);
    slice(&w->cd, slots, rk);
    slice(&w->rv, rk, rk);
    slice(&w->zz, rk, rk);
    slice(&w->mm, rk, rk);
    slice(&w->h, rk, 1);
    slice(&w->b, rk, 1);
    slice(&w->pi, uint64_t(n), kk);
    return fits && *total <= SIZE_MAX / sizeof(double) && ng <= SIZE_MAX / sizeof(int64_t);
}

} // namespace

// The factorisation of a symmetric n x n matrix (column-major, leading
// dimension ld) that survives semidefinite and slightly indefinite input: it
// reads the diagonal and the upper triangle, writes the lower-triangular
// factor over the diagonal and the lower triangle and clears the strict
// upper triangle. A pivot that the rounding of the earlier columns made
// small is raised to the larger of sqrt(eps) beta and the column's largest
// reduced entry over beta, so that the factor stays bounded. The
// determinant comes back as mantissa * 2^exponent, the mantissa kept in
// [1/16, 1) so that no order overflows it. fail is set for a pivot
// negative beyond sqrt(eps) beta or a determinant that is not a number.
void varma_modified_cholesky(double* a, int64_t ld, int64_t n, double* mantissa, int64_t* exponent,
                             double eps, int* fail) {
    *fail = 0;
    *mantissa = 1.0;
    *exponent = 0;
    if (n < 1) return;
    if (n == 1) {
        if (!(a[0] >= 1e-15)) {
            *fail = 1;
            return;
        }
        *mantissa = a[0];
        a[0] = std::sqrt(a[0]);
        return;
    }
    double beta = 0.0;
    for (int64_t j = 0; j < n; ++j) beta = std::fmax(beta, std::sqrt(std::fabs(a[j + j * ld])));
    const double root_eps = std::sqrt(eps);
    const double tau = root_eps * beta;
    if (root_eps >= beta * beta)
        for (int64_t j = 0; j < n; ++j)
            for (int64_t i = j; i < n; ++i) a[i + j * ld] = 0.0;
    for (int64_t j = 0; j < n; ++j) {
        double cjj = a[j + j * ld];
        for (int64_t l = 0; l < j; ++l) cjj -= a[j + l * ld] * a[j + l * ld];
        if (cjj < 0 && std::fabs(cjj) > tau) {
            *fail = 1;
            return;
        }
        // The reduced column below the pivot, held in the lower triangle
        // until the pivot is known.
        double theta = 0.0;
        for (int64_t i = j + 1; i < n; ++i) {
            double cij = a[j + i * ld];
            for (int64_t l = 0; l < j; ++l) cij -= a[i + l * ld] * a[j + l * ld];
            a[i + j * ld] = cij;
            theta = std::fmax(theta, std::fabs(cij));
        }
        const double rho = theta / beta;
        const double ljj = cjj > rho * rho ? std::sqrt(cjj) : std::fmax(tau, rho);
        a[j + j * ld] = ljj;
        *mantissa *= ljj * ljj;
        if (*mantissa == 0 || !std::isfinite(*mantissa)) {
            *fail = 1;
            return;
        }
        while (*mantissa >= 1) {
            *mantissa *= 0.0625;
            *exponent += 4;
        }
        while (*mantissa < 0.0625) {
            *mantissa *= 16;
            *exponent -= 4;
        }
        for (int64_t i = j + 1; i < n; ++i) a[i + j * ld] /= ljj;
    }
    for (int64_t j = 1; j < n; ++j)
        for (int64_t i = 0; i < j; ++i) a[i + j * ld] = 0.0;
}

// Solves L x = b in place for a lower-triangular n x n factor L.
void varma_forward_solve(const double* l, int64_t ld, int64_t n, double* b) {
    for (int64_t i = 0; i < n; ++i) {
        double s = b[i];
        for (int64_t x = 0; x < i; ++x) s -= l[i + x * ld] * b[x];
        b[i] = s / l[i + i * ld];
    }
}

namespace {

// The affine system of the autocovariances Gamma(0) (its upper triangle,
// packed by columns) and Gamma(1)..Gamma(p-1). Unpacks the variables x
// into full matrices g (p blocks) and evaluates the equations
//   Gamma(0) - sum_{i<p} Phi_i Gamma(i)' - sum_{i<=p} Phi_p Gamma(p-i)' Phi_i'
//   Gamma(h) - sum_{i<=h} Phi_i Gamma(h-i) - sum_{i>h} Phi_i Gamma(i-h)'   (h = 1..p-1)
// without their constant parts, into out (the first equation by its upper
// triangle, as the variables). tmp holds three k x k blocks.
void autocovariance_equations(const double* x, int64_t k, int64_t p, const double* phi, double* g,
                              double* tmp, double* out) {
    const int64_t kk = k * k, packed = k * (k + 1) / 2;
    for (int64_t j = 0, v = 0; j < k; ++j)
        for (int64_t i = 0; i <= j; ++i, ++v) g[i + j * k] = g[j + i * k] = x[v];
    for (int64_t h = 1; h < p; ++h)
        for (int64_t e = 0; e < kk; ++e) g[h * kk + e] = x[packed + (h - 1) * kk + e];
    auto gamma = [&](int64_t h) { return g + h * kk; };
    auto phi_at = [&](int64_t i) { return phi + (i - 1) * kk; };
    double* e0 = tmp;
    double* t = tmp + kk;
    for (int64_t e = 0; e < kk; ++e) e0[e] = g[e];
    for (int64_t i = 1; i < p; ++i) {
        multiply(phi_at(i), k, false, gamma(i), k, true, t, k, k, k, k, false);
        for (int64_t e = 0; e < kk; ++e) e0[e] -= t[e];
    }
    // Gamma(p)' through the equation for lag p: sum_i Gamma(p-i)' Phi_i'.
    double* gp = tmp + 2 * kk;
    for (int64_t e = 0; e < kk; ++e) gp[e] = 0.0;
    for (int64_t i = 1; i <= p; ++i)
        multiply(gamma(p - i), k, true, phi_at(i), k, true, gp, k, k, k, k, true);
    multiply(phi_at(p), k, false, gp, k, false, t, k, k, k, k, false);
    for (int64_t e = 0; e < kk; ++e) e0[e] -= t[e];
    for (int64_t j = 0, v = 0; j < k; ++j)
        for (int64_t i = 0; i <= j; ++i, ++v) out[v] = e0[i + j * k];
    for (int64_t h = 1; h < p; ++h) {
        double* eh = out + packed + (h - 1) * kk;
        for (int64_t e = 0; e < kk; ++e) eh[e] = gamma(h)[e];
        for (int64_t i = 1; i <= p; ++i) {
            if (i <= h)
                multiply(phi_at(i), k, false, gamma(h - i), k, false, t, k, k, k, k, false);
            else
                multiply(phi_at(i), k, false, gamma(i - h), k, true, t, k, k, k, k, false);
            for (int64_t e = 0; e < kk; ++e) eh[e] -= t[e];
        }
    }
}

// LU elimination with partial pivoting of the n x n system a x = b (a
// column-major), x over b. False at a zero pivot.
bool lu_solve(double* a, int64_t n, int64_t* pivot, double* b) {
    for (int64_t c = 0; c < n; ++c) {
        int64_t best = c;
        for (int64_t i = c + 1; i < n; ++i)
            if (std::fabs(a[i + c * n]) > std::fabs(a[best + c * n])) best = i;
        pivot[c] = best;
        if (a[best + c * n] == 0.0) return false;
        if (best != c) {
            for (int64_t j = 0; j < n; ++j) std::swap(a[c + j * n], a[best + j * n]);
            std::swap(b[c], b[best]);
        }
        const double d = a[c + c * n];
        for (int64_t i = c + 1; i < n; ++i) {
            const double f = a[i + c * n] / d;
            a[i + c * n] = f;
            if (f == 0.0) continue;
            for (int64_t j = c + 1; j < n; ++j) a[i + j * n] -= f * a[c + j * n];
            b[i] -= f * b[c];
        }
    }
    for (int64_t i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int64_t j = i + 1; j < n; ++j) s -= a[i + j * n] * b[j];
        b[i] = s / a[i + i * n];
    }
    return true;
}

struct Model {
    int64_t k, p, q, n, r;
    const double *w, *phi, *theta;
    double* sigma;
};

// The whole computation after the argument checks, over the work block.
// Writes ll, f and logdet on success; returns the fault code.
int likelihood(const Model& m, const Work& work, int64_t* pivot, bool want_residuals, double* res,
               double c, double delta, double* ll, double* f_out, double* logdet) {
    const int64_t k = m.k, p = m.p, q = m.q, n = m.n, r = m.r;
    const int64_t kk = k * k, rk = r * k, slots = (p + q) * k;
    const int64_t n_gamma = p >= 1 ? k * (k + 1) / 2 + (p - 1) * kk : 1;
    auto phi = [&](int64_t i) { return m.phi + (i - 1) * kk; };
    auto theta = [&](int64_t j) { return m.theta + (j - 1) * kk; };
    double eps = 1.0;
    for (int i = 0; i < 53; ++i) eps *= 0.5;
    eps *= 2.0;

    double *lf = work.lf, *linv = work.linv, *gwa = work.gwa, *gamma = work.gamma, *sys = work.sys,
           *rhs = work.rhs, *unit = work.unit, *tmp = work.tmp, *cov = work.cov, *d = work.d,
           *cd = work.cd, *rv = work.rv, *zz = work.zz, *mm = work.mm, *h = work.h, *b = work.b,
           *pi = work.pi;

    // Sigma: its lower triangle over the upper in the caller's array, then
    // factored.
    for (int64_t j = 0; j < k; ++j)
        for (int64_t i = j + 1; i < k; ++i) m.sigma[j + i * k] = m.sigma[i + j * k];
    for (int64_t e = 0; e < kk; ++e) lf[e] = m.sigma[e];
    double m_sigma, m_m;
    int64_t e_sigma, e_m;
    int fail;
    varma_modified_cholesky(lf, k, k, &m_sigma, &e_sigma, eps, &fail);
    if (fail) return SIGMA_NOT_PD;
    for (int64_t j = 0; j < k; ++j) {
        double* col = linv + j * k;
        for (int64_t i = 0; i < k; ++i) col[i] = i == j ? 1.0 : 0.0;
        varma_forward_solve(lf, k, k, col);
    }

    // Gamma_wa(h) = E[w_t a_{t-h}'] for h = 0..q (the autocovariance system
    // needs the last one for lag 0).
    for (int64_t e = 0; e < kk; ++e) gwa[e] = m.sigma[e];
    for (int64_t j = 1; j <= q; ++j) {
        double* g = gwa + j * kk;
        multiply(theta(j), k, false, m.sigma, k, false, g, k, k, k, k, false);
        for (int64_t e = 0; e < kk; ++e) g[e] = -g[e];
        for (int64_t i = 1; i <= j && i <= p; ++i)
            multiply(phi(i), k, false, gwa + (j - i) * kk, k, false, g, k, k, k, k, true);
    }

    if (p >= 1) {
        // The constant parts: T_h = E[(a_t - sum_j Theta_j a_{t-j}) w_{t-h}']
        // = [h = 0] Sigma - sum_{j >= max(h, 1)} Theta_j Gamma_wa(j - h)',
        // the first equation's with Phi_p T_p' added.
        auto ma_term = [&](int64_t lag, double* out) {
            for (int64_t e = 0; e < kk; ++e) out[e] = lag == 0 ? m.sigma[e] : 0.0;
            for (int64_t j = lag < 1 ? 1 : lag; j <= q; ++j) {
                multiply(theta(j), k, false, gwa + (j - lag) * kk, k, true, tmp, k, k, k, k, false);
                for (int64_t e = 0; e < kk; ++e) out[e] -= tmp[e];
            }
        };
        const int64_t packed = k * (k + 1) / 2;
        double* t0 = cd; // scratch: cd and unit hold a k x k block each
        double* tp = unit;
        ma_term(0, t0);
        ma_term(p, tp);
        multiply(phi(p), k, false, tp, k, true, t0, k, k, k, k, true);
        for (int64_t j = 0, v = 0; j < k; ++j)
            for (int64_t i = 0; i <= j; ++i, ++v) rhs[v] = t0[i + j * k];
        for (int64_t hh = 1; hh < p; ++hh) {
            ma_term(hh, tp);
            for (int64_t e = 0; e < kk; ++e) rhs[packed + (hh - 1) * kk + e] = tp[e];
        }
        // The coefficients, a column per variable.
        for (int64_t v = 0; v < n_gamma; ++v) {
            for (int64_t x = 0; x < n_gamma; ++x) unit[x] = x == v ? 1.0 : 0.0;
            autocovariance_equations(unit, k, p, m.phi, gamma, tmp, sys + v * n_gamma);
        }
        if (!lu_solve(sys, n_gamma, pivot, rhs)) return AR_SINGULAR;
        for (int64_t j = 0, v = 0; j < k; ++j)
            for (int64_t i = 0; i <= j; ++i, ++v) gamma[i + j * k] = gamma[j + i * k] = rhs[v];
        for (int64_t hh = 1; hh < p; ++hh)
            for (int64_t e = 0; e < kk; ++e) gamma[hh * kk + e] = rhs[packed + (hh - 1) * kk + e];
    }

    // V = D Cov(u*) D', u* = (w_0, ..., w_{1-p}, a_0, ..., a_{1-q}).
    auto cov_block = [&](int64_t a, int64_t bb, double* out) {
        // Block (a, b) of Cov(u*), slots 0..p-1 the w's, p..p+q-1 the a's.
        const bool aw = a < p, bw = bb < p;
        const int64_t x = aw ? a : a - p, y = bw ? bb : bb - p;
        for (int64_t e = 0; e < kk; ++e) out[e] = 0.0;
        if (aw && bw) { // E[w_{-x} w_{-y}'] = Gamma(y - x)
            const bool tr = y < x;
            const double* g = gamma + (tr ? x - y : y - x) * kk;
            for (int64_t j = 0; j < k; ++j)
                for (int64_t i = 0; i < k; ++i) out[i + j * k] = tr ? g[j + i * k] : g[i + j * k];
        } else if (aw) { // E[w_{-x} a_{-y}'] = Gamma_wa(y - x)
            if (y >= x)
                for (int64_t e = 0; e < kk; ++e) out[e] = gwa[(y - x) * kk + e];
        } else if (bw) { // E[a_{-x} w_{-y}'] = Gamma_wa(x - y)'
            if (x >= y)
                for (int64_t j = 0; j < k; ++j)
                    for (int64_t i = 0; i < k; ++i) out[i + j * k] = gwa[(x - y) * kk + j + i * k];
        } else if (x == y) {
            for (int64_t e = 0; e < kk; ++e) out[e] = m.sigma[e];
        }
    };
    for (int64_t bb = 0; bb < p + q; ++bb)
        for (int64_t a = 0; a < p + q; ++a) {
            cov_block(a, bb, tmp);
            for (int64_t j = 0; j < k; ++j)
                for (int64_t i = 0; i < k; ++i)
                    cov[(a * k + i) + (bb * k + j) * slots] = tmp[i + j * k];
        }
    for (int64_t e = 0; e < rk * slots; ++e) d[e] = 0.0;
    for (int64_t t = 1; t <= r; ++t) {
        for (int64_t s = 0; t + s <= p; ++s)
            for (int64_t j = 0; j < k; ++j)
                for (int64_t i = 0; i < k; ++i)
                    d[((t - 1) * k + i) + (s * k + j) * rk] = phi(t + s)[i + j * k];
        for (int64_t s = 0; t + s <= q; ++s)
            for (int64_t j = 0; j < k; ++j)
                for (int64_t i = 0; i < k; ++i)
                    d[((t - 1) * k + i) + ((p + s) * k + j) * rk] = -theta(t + s)[i + j * k];
    }
    multiply(cov, slots, false, d, rk, true, cd, slots, slots, rk, slots, false);
    multiply(d, rk, false, cd, slots, false, rv, rk, rk, rk, slots, false);
    double m_v;
    int64_t e_v;
    varma_modified_cholesky(rv, rk, rk, &m_v, &e_v, eps, &fail);
    if (fail) return V_NOT_PD;

    // The Pi weights, cut once they fall below delta and stay there for q
    // more blocks.
    for (int64_t e = 0; e < kk; ++e) pi[e] = 0.0;
    for (int64_t i = 0; i < k; ++i) pi[i + i * k] = 1.0;
    int64_t computed = 1, kept = n;
    double s_first = 0.0;
    auto next_weight = [&]() { // computes Pi_computed; false when it grows
        const int64_t mi = computed;
        double* out = pi + mi * kk;
        for (int64_t e = 0; e < kk; ++e) out[e] = 0.0;
        for (int64_t i = 1; i <= mi && i <= q; ++i)
            multiply(theta(i), k, false, pi + (mi - i) * kk, k, false, out, k, k, k, k, true);
        double s = 0.0;
        for (int64_t e = 0; e < kk; ++e) s += std::fabs(out[e]);
        if (mi <= q) s_first += s;
        ++computed;
        return s;
    };
    for (int64_t mi = 1; mi < n; ++mi) {
        if (mi == computed) {
            const double s = next_weight();
            if (s - s_first > 1e-15) return MA_NOT_INVERTIBLE;
            if (!(s < delta)) continue;
        } else {
            continue; // looked at ahead: it exceeded delta
        }
        bool stays = true;
        for (int64_t j = mi + 1; j <= mi + q && j < n; ++j) {
            const double s = next_weight();
            if (s - s_first > 1e-15) return MA_NOT_INVERTIBLE;
            if (s > delta) {
                stays = false;
                break;
            }
        }
        if (stays) {
            kept = mi;
            break;
        }
    }
    // Standardised: Pi*_m = L^-1 Pi_m.
    for (int64_t mi = 0; mi < kept; ++mi) {
        multiply(linv, k, false, pi + mi * kk, k, false, tmp, k, k, k, k, false);
        for (int64_t e = 0; e < kk; ++e) pi[mi * kk + e] = tmp[e];
    }

    // Conditional residuals, then standardised in place.
    for (int64_t e = 0; e < n * k; ++e) res[e] = 0.0;
    for (int64_t t = 0; t < n; ++t) {
        double* a0 = res + t * k;
        for (int64_t i = 0; i < k; ++i) a0[i] = m.w[t * k + i];
        for (int64_t i = 1; i <= p && i <= t; ++i)
            for (int64_t j = 0; j < k; ++j) {
                const double x = m.w[(t - i) * k + j];
                const double* col = phi(i) + j * k;
                for (int64_t l = 0; l < k; ++l) a0[l] -= col[l] * x;
            }
        for (int64_t i = 1; i <= q && i <= t; ++i)
            for (int64_t j = 0; j < k; ++j) {
                const double x = res[(t - i) * k + j];
                const double* col = theta(i) + j * k;
                for (int64_t l = 0; l < k; ++l) a0[l] += col[l] * x;
            }
    }
    double ee = 0.0;
    for (int64_t t = 0; t < n; ++t) {
        varma_forward_solve(lf, k, k, res + t * k);
        for (int64_t i = 0; i < k; ++i) ee += res[t * k + i] * res[t * k + i];
    }

    // h = sum_t Z_t' e_t and sum_t Z_t' Z_t, Z_t = [Pi*_{t-1} ... Pi*_{t-r}]
    // over the kept weights (t 1-based; block s of Z_t is Pi*_{t-s}).
    for (int64_t s = 1; s <= r; ++s) {
        double* hs = h + (s - 1) * k;
        for (int64_t i = 0; i < k; ++i) hs[i] = 0.0;
        for (int64_t t = s; t <= n && t - s < kept; ++t)
            multiply(pi + (t - s) * kk, k, true, res + (t - 1) * k, k, false, hs, k, k, 1, k, true);
    }
    for (int64_t e = 0; e < rk * rk; ++e) zz[e] = 0.0;
    for (int64_t s2 = 1; s2 <= r; ++s2)
        for (int64_t s1 = 1; s1 <= r; ++s1) {
            double* blk = zz + (s1 - 1) * k + (s2 - 1) * k * rk;
            const int64_t from = s1 > s2 ? s1 : s2;
            for (int64_t t = from; t <= n && t - s1 < kept && t - s2 < kept; ++t)
                multiply(pi + (t - s1) * kk, k, true, pi + (t - s2) * kk, k, false, blk, rk, k, k,
                         k, true);
        }
    // M = I + R' (sum Z'Z) R, the identity added last.
    multiply(zz, rk, false, rv, rk, false, cd, rk, rk, rk, rk, false);
    multiply(rv, rk, true, cd, rk, false, mm, rk, rk, rk, rk, false);
    for (int64_t i = 0; i < rk; ++i) mm[i + i * rk] += 1.0;
    varma_modified_cholesky(mm, rk, rk, &m_m, &e_m, eps, &fail);
    if (fail) return M_NOT_PD;

    multiply(rv, rk, true, h, rk, false, b, rk, rk, 1, rk, false);
    varma_forward_solve(mm, rk, rk, b);
    double bb = 0.0;
    for (int64_t i = 0; i < rk; ++i) bb += b[i] * b[i];
    const double f = ee - bb;
    const double ln2 = std::log(2.0);
    const double lndet = double(n) * (std::log(m_sigma) + double(e_sigma) * ln2) +
                         (std::log(m_m) + double(e_m) * ln2);
    *f_out = f;
    *logdet = lndet;
    *ll = -0.5 * (double(n) * double(k) * (std::log(c) + 1.8378771) + lndet + f / c);

    if (want_residuals) {
        // L_M' x = b, u = R x: the conditional mean of the presample vector.
        double* x = b;
        for (int64_t i = rk - 1; i >= 0; --i) {
            double s = x[i];
            for (int64_t l = i + 1; l < rk; ++l) s -= mm[l + i * rk] * x[l];
            x[i] = s / mm[i + i * rk];
        }
        multiply(rv, rk, false, x, rk, false, h, rk, rk, 1, rk, false);
        const double* u = h;
        for (int64_t t = 1; t <= n; ++t) {
            double* et = res + (t - 1) * k;
            for (int64_t s = 1; s <= r && s <= t; ++s) {
                if (t - s >= kept) continue;
                multiply(pi + (t - s) * kk, k, false, u + (s - 1) * k, k, false, tmp, k, k, 1, k,
                         false);
                for (int64_t i = 0; i < k; ++i) et[i] -= tmp[i];
            }
            multiply(lf, k, false, et, k, false, tmp, k, k, 1, k, false);
            for (int64_t i = 0; i < k; ++i) et[i] = tmp[i];
        }
    }
    return OK;
}

} // namespace

ORVIK_PROCEDURE int32_t varmadll(void* k_, void* p_, void* q_, void* n_, void* w, void* phi,
                                 void* theta, void* sigma, void* resflag, void* residuals,
                                 void* scale, void* tolerance, void* loglik, void* ssq,
                                 void* logdet, void* fault, void* first) {
    auto done = [&](int code) {
        procs::set_double(fault, double(code));
        return 0;
    };
    const int64_t k = count_of(k_), p = count_of(p_), q = count_of(q_), n = count_of(n_);
    if (k < 1) return done(BAD_K);
    if (n < 1) return done(BAD_N);
    if (p < 0) return done(BAD_P);
    if (q < 0) return done(BAD_Q);
    if (p == 0 && q == 0) return done(NO_ORDERS);
    const int64_t r = p > q ? p : q;

    // The work block, sized from k, p, q and N alone; a size that does not
    // fit cannot be allocated either.
    Work parts{};
    uint64_t doubles = 0, n_gamma = 0;
    const bool fits = place(k, p, q, n, nullptr, &parts, &doubles, &n_gamma);
    double* work = fits ? static_cast<double*>(std::malloc(doubles * sizeof(double))) : nullptr;
    auto* pivot = fits ? static_cast<int64_t*>(std::malloc(n_gamma * sizeof(int64_t))) : nullptr;
    if (!work || !pivot) {
        std::free(work);
        std::free(pivot);
        return done(NO_MEMORY);
    }
    place(k, p, q, n, work, &parts, &doubles, &n_gamma);

    int64_t offset = count_of(first);
    if (offset < 0) offset = 0;
    const Model model{k,
                      p,
                      q,
                      n,
                      r,
                      static_cast<const double*>(w),
                      static_cast<const double*>(phi) + offset,
                      static_cast<const double*>(theta) + offset,
                      static_cast<double*>(sigma)};
    double ll, f, lndet;
    const int code = likelihood(model, parts, pivot, *static_cast<const double*>(resflag) != 0,
                                static_cast<double*>(residuals), *static_cast<const double*>(scale),
                                *static_cast<const double*>(tolerance), &ll, &f, &lndet);
    std::free(work);
    std::free(pivot);
    if (code == OK) {
        procs::set_double(loglik, ll);
        procs::set_double(ssq, f);
        procs::set_double(logdet, lndet);
    }
    return done(code);
}
