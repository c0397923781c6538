// The dual active-set method of Goldfarb and Idnani for convex quadratic
// programs: from the unconstrained minimum, the most violated constraint
// (scaled by the length of its normal) enters at each iteration; active
// inequalities whose multipliers would turn negative leave on the way.
// The Cholesky factor R of H gives J = R^-1, kept with J' N = (R_act; 0)
// for the active normals N by plane rotations, so that each change of the
// active set costs O(n^2). All storage is the caller's work array.
#include "numeric/qp_solver.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kEps = 2.220446049250313e-16;
constexpr double kInf = std::numeric_limits<double>::infinity();

// T is negligible against S: adding a tenth of it does not change S.
inline bool qp_negligible(double t, double s) {
    return s + 0.1 * t <= s || s + 0.2 * t <= s + 0.1 * t;
}

struct Qp {
    int64_t n, m, meq;
    const double *A, *b, *xl, *xu;
    double* x;
    double* u;      // multipliers of the active constraints
    double* J;      // n x n by columns: J(i, j) at J[j n + i]
    double* R;      // upper triangle packed by columns: R(i, j) at R[j (j + 1) / 2 + i]
    double* r;      // the dual direction
    double* np;     // the normal of the constraint being added
    double* diag0;  // the diagonal of G on entry
    double* d;      // J' np
    double* weight; // 1/|a_k| for the rows of A, then 1 per variable; negated while active
    double* z;      // the primal direction
    double* sub;    // subdiagonal of R while a column is dropped
    double* iact;   // active constraint numbers, negative for an equation entered reversed
    int64_t q = 0;
};

inline double& Rat(Qp& s, int64_t i, int64_t j) {
    return s.R[j * (j + 1) / 2 + i];
}

// The normal and right-hand side of constraint number k (1-based).
double constraint_normal(const Qp& s, int64_t k, double* out) {
    const int64_t n = s.n, m = s.m;
    if (k <= m) {
        std::memcpy(out, s.A + (k - 1) * n, size_t(n) * sizeof(double));
        return s.b[k - 1];
    }
    std::memset(out, 0, size_t(n) * sizeof(double));
    if (k <= m + n) {
        out[k - m - 1] = 1.0;
        return s.xl[k - m - 1];
    }
    out[k - m - n - 1] = -1.0;
    return -s.xu[k - m - n - 1];
}

inline bool is_equation(const Qp& s, double code) {
    return int64_t(std::fabs(code)) <= s.meq && int64_t(std::fabs(code)) <= s.m;
}

inline void rotate_columns(double* J, int64_t n, int64_t a, int64_t b, double c, double sn) {
    double* ja = J + a * n;
    double* jb = J + b * n;
    for (int64_t i = 0; i < n; ++i) {
        const double p = ja[i], t = jb[i];
        ja[i] = c * p + sn * t;
        jb[i] = -sn * p + c * t;
    }
}

// The rotation that turns (alpha, beta) into (h, 0); false when beta is 0.
inline bool plane_rotation(double alpha, double beta, double* c, double* sn, double* h) {
    if (beta == 0.0) return false;
    const double tau = std::fmax(std::fabs(alpha), std::fabs(beta));
    const double a = alpha / tau, b = beta / tau;
    *h = tau * std::sqrt(a * a + b * b);
    *c = alpha / *h;
    *sn = beta / *h;
    return true;
}

// Active constraint l leaves: the later entries move down, R is brought back
// to upper-triangular form and J follows the rotations.
void drop_constraint(Qp& s, int64_t l) {
    const int64_t q = s.q;
    const int64_t code = int64_t(std::fabs(s.iact[l]));
    s.weight[code <= s.m ? code - 1 : s.m + (code - s.m - 1) % s.n] *= -1.0;
    for (int64_t k = l; k + 1 < q; ++k) {
        s.iact[k] = s.iact[k + 1];
        s.u[k] = s.u[k + 1];
    }
    for (int64_t j = l; j + 1 < q; ++j) {
        for (int64_t i = 0; i <= j; ++i) Rat(s, i, j) = Rat(s, i, j + 1);
        s.sub[j] = Rat(s, j + 1, j + 1);
    }
    for (int64_t j = l; j + 1 < q; ++j) {
        double c, sn, h;
        if (!plane_rotation(Rat(s, j, j), s.sub[j], &c, &sn, &h)) continue;
        Rat(s, j, j) = h;
        for (int64_t k = j + 1; k + 1 < q; ++k) {
            const double p = Rat(s, j, k), t = Rat(s, j + 1, k);
            Rat(s, j, k) = c * p + sn * t;
            Rat(s, j + 1, k) = -sn * p + c * t;
        }
        rotate_columns(s.J, s.n, j, j + 1, c, sn);
    }
    s.q = q - 1;
}

// Cholesky factor of G (upper triangle read) into R, raising G's diagonal
// until the factor exists.
void factor_hessian(Qp& s, double* G) {
    const int64_t n = s.n;
    double diag = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        s.diag0[i] = G[i * n + i];
        diag = std::fmax(diag, kEps - G[i * n + i]);
        for (int64_t j = i + 1; j < n; ++j) {
            const double gii = G[i * n + i], gjj = G[j * n + j], gij = G[i * n + j];
            const double gb = std::fabs(gii - gjj) + std::fabs(gij);
            if (gb > 0) diag = std::fmax(diag, -std::fmin(gii, gjj) + gij * gij / gb);
        }
    }
    if (diag > 0) {
        diag *= 2.0;
        for (int64_t i = 0; i < n; ++i) G[i * n + i] = s.diag0[i] + diag;
    }
    for (bool again = true; again;) {
        again = false;
        for (int64_t j = 0; j < n && !again; ++j) {
            for (int64_t i = 0; i < j; ++i) {
                double t = G[i * n + j];
                for (int64_t k = 0; k < i; ++k) t -= Rat(s, k, i) * Rat(s, k, j);
                Rat(s, i, j) = t / Rat(s, i, i);
            }
            double t = G[j * n + j];
            for (int64_t k = 0; k < j; ++k) t -= Rat(s, k, j) * Rat(s, k, j);
            if (t < kEps) {
                // The direction v with R v = 0 in the first j rows shows how
                // far the diagonal must rise.
                double* v = s.d;
                v[j] = 1.0;
                double sigma = 1.0;
                for (int64_t i = j - 1; i >= 0; --i) {
                    double acc = 0;
                    for (int64_t k = i + 1; k <= j; ++k) acc += Rat(s, i, k) * v[k];
                    v[i] = -acc / Rat(s, i, i);
                    sigma += v[i] * v[i];
                }
                diag = 2.0 * (diag + kEps - t / sigma);
                for (int64_t i = 0; i < n; ++i) G[i * n + i] = s.diag0[i] + diag;
                again = true;
                break;
            }
            Rat(s, j, j) = std::sqrt(t);
        }
    }
}

} // namespace

void qp_scatter_multipliers(double* cm, int64_t m, double* lm, double* um, int64_t n,
                            const double* values, const double* iact, int64_t nact) {
    for (int64_t i = 0; i < m; ++i) cm[i] = 0;
    for (int64_t i = 0; i < n; ++i) lm[i] = um[i] = 0;
    for (int64_t k = 0; k < nact; ++k) {
        const int64_t j = int64_t(std::trunc(iact[k])) - 1;
        if (j < 0) continue;
        if (j < m)
            cm[j] = values[k];
        else if (j < m + n)
            lm[j - m] = values[k];
        else if (j < m + 2 * n)
            um[j - m - n] = values[k];
    }
}

void qp_dual_solve(int64_t n, int64_t m, int64_t meq, const double* A, const double* b,
                   const double* g, double* G, const double* xl, const double* xu, double* x,
                   int64_t* nact, double* iact, int64_t maxit, int64_t* status, double* w) {
    const bool hessian = *status != 0;
    Qp s{};
    s.n = n;
    s.m = m;
    s.meq = meq;
    s.A = A;
    s.b = b;
    s.xl = xl;
    s.xu = xu;
    s.x = x;
    s.iact = iact;
    s.u = w;
    s.J = w + n;
    s.R = s.J + n * n;
    s.r = s.R + n * (n + 1) / 2;
    s.np = s.r + n;
    s.diag0 = s.np + n;
    s.d = s.diag0 + n;
    s.weight = s.d + n;
    s.z = s.weight + m + n;
    s.sub = s.z + n;
    *nact = 0;
    *status = 0;
    // Constraint weights; a zero row that can never hold stops at once.
    for (int64_t k = 0; k < m; ++k) {
        double sq = 0;
        for (int64_t i = 0; i < n; ++i) sq += A[k * n + i] * A[k * n + i];
        if (sq > 0) {
            s.weight[k] = 1.0 / std::sqrt(sq);
        } else {
            s.weight[k] = 0;
            if (b[k] != 0) {
                *status = -(k + 1);
                if (k < meq || b[k] > 0) return;
            }
        }
    }
    for (int64_t i = 0; i < n; ++i) s.weight[m + i] = 1.0;
    if (hessian) {
        factor_hessian(s, G);
    } else {
        for (int64_t j = 0; j < n; ++j)
            for (int64_t i = 0; i <= j; ++i) Rat(s, i, j) = G[i * n + j];
    }
    // J = R^-1, upper triangular.
    std::memset(s.J, 0, size_t(n * n) * sizeof(double));
    for (int64_t j = 0; j < n; ++j) {
        s.J[j * n + j] = 1.0 / Rat(s, j, j);
        for (int64_t i = j - 1; i >= 0; --i) {
            double acc = 0;
            for (int64_t k = i + 1; k <= j; ++k) acc += Rat(s, i, k) * s.J[j * n + k];
            s.J[j * n + i] = -acc / Rat(s, i, i);
        }
    }
    // The unconstrained minimum x = J J' g.
    for (int64_t j = 0; j < n; ++j) {
        double acc = 0;
        for (int64_t i = 0; i < n; ++i) acc += s.J[j * n + i] * g[i];
        s.d[j] = acc;
    }
    for (int64_t i = 0; i < n; ++i) {
        double acc = 0;
        for (int64_t j = 0; j < n; ++j) acc += s.J[j * n + i] * s.d[j];
        x[i] = acc;
    }
    int64_t iteration = 1;
    while (true) {
        // The most violated constraint, equations first, then inequalities
        // and bounds; the first of equal scores wins.
        double best = 0;
        int64_t p = 0;
        bool reversed = false;
        for (int64_t k = 0; k < m; ++k) {
            if (s.weight[k] <= 0) continue;
            double ax = 0, S = std::fabs(b[k]);
            for (int64_t i = 0; i < n; ++i) {
                ax += A[k * n + i] * x[i];
                S += std::fabs(A[k * n + i] * x[i]);
            }
            const double res = b[k] - ax, T = std::fabs(ax - b[k]);
            const double score = k < meq ? std::fabs(s.weight[k] * res) : s.weight[k] * res;
            if (!(S + T > S && S + 1.5 * T > S + T)) continue;
            if (score > best) {
                best = score;
                p = k + 1;
                reversed = k < meq && res < 0;
            }
        }
        for (int64_t i = 0; i < n; ++i) {
            if (s.weight[m + i] <= 0) continue;
            const double dl = xl[i] - x[i];
            if (dl > 0 && dl > best) {
                best = dl;
                p = m + i + 1;
                reversed = false;
            } else if (dl < 0 && x[i] - xu[i] > best) {
                best = x[i] - xu[i];
                p = m + n + i + 1;
                reversed = false;
            }
        }
        *status = 0;
        if (best <= kEps) break;
        if (++iteration > maxit) {
            *status = 1;
            break;
        }
        double rhs = constraint_normal(s, p, s.np);
        if (reversed) {
            for (int64_t i = 0; i < n; ++i) s.np[i] = -s.np[i];
            rhs = -rhs;
        }
        double uplus = 0;
        bool failed = false;
        while (true) {
            double c = -rhs, npnorm = 0;
            for (int64_t i = 0; i < n; ++i) {
                c += s.np[i] * x[i];
                npnorm += s.np[i] * s.np[i];
            }
            for (int64_t j = 0; j < n; ++j) {
                double acc = 0;
                for (int64_t i = 0; i < n; ++i) acc += s.J[j * n + i] * s.np[i];
                s.d[j] = acc;
            }
            double zz = 0, S = 0, znorm = 0;
            for (int64_t i = 0; i < n; ++i) {
                double acc = 0;
                for (int64_t j = s.q; j < n; ++j) acc += s.J[j * n + i] * s.d[j];
                s.z[i] = acc;
                zz += acc * s.np[i];
                S += std::fabs(acc * s.np[i]);
                znorm += acc * acc;
            }
            for (int64_t j = s.q - 1; j >= 0; --j) {
                double acc = s.d[j];
                for (int64_t k = j + 1; k < s.q; ++k) acc -= Rat(s, j, k) * s.r[k];
                s.r[j] = acc / Rat(s, j, j);
            }
            double t1 = kInf;
            int64_t l = -1;
            for (int64_t j = 0; j < s.q; ++j) {
                if (is_equation(s, s.iact[j]) || !(s.r[j] > 0)) continue;
                const double ratio = s.u[j] / s.r[j];
                if (ratio < t1) {
                    t1 = ratio;
                    l = j;
                }
            }
            const double T = std::fabs(zz);
            const bool dependent = s.q > 0 && (S <= kEps || qp_negligible(T, S) ||
                                               qp_negligible(T, std::sqrt(znorm * npnorm)));
            const double t2 = dependent || zz <= 0 ? kInf : -c / zz;
            if (t1 == kInf && t2 == kInf) {
                *status = -p;
                failed = true;
                break;
            }
            const double t = t2 < t1 ? t2 : t1;
            if (t2 != kInf)
                for (int64_t i = 0; i < n; ++i) x[i] += t * s.z[i];
            for (int64_t j = 0; j < s.q; ++j) {
                s.u[j] -= t * s.r[j];
                if (!is_equation(s, s.iact[j]) && s.u[j] < 0) s.u[j] = 0;
            }
            uplus += t;
            if (t2 <= t1) {
                // p joins: the part of d beyond the active positions is
                // gathered into position q, which becomes R's new column.
                for (int64_t j = n - 1; j > s.q; --j) {
                    double cs, sn, h;
                    if (!plane_rotation(s.d[j - 1], s.d[j], &cs, &sn, &h)) continue;
                    s.d[j - 1] = h;
                    s.d[j] = 0;
                    rotate_columns(s.J, n, j - 1, j, cs, sn);
                }
                for (int64_t i = 0; i <= s.q; ++i) Rat(s, i, s.q) = s.d[i];
                s.u[s.q] = uplus;
                s.iact[s.q] = reversed ? -double(p) : double(p);
                s.weight[p <= m ? p - 1 : m + (p - m - 1) % n] *= -1.0;
                ++s.q;
                break;
            }
            drop_constraint(s, l);
        }
        if (failed) break;
    }
    // Equations entered reversed report the multiplier of their own normal.
    for (int64_t k = 0; k < s.q; ++k)
        if (iact[k] < 0) {
            iact[k] = -iact[k];
            s.u[k] = -s.u[k];
        }
    if (hessian)
        for (int64_t i = 0; i < n; ++i) G[i * n + i] = s.diag0[i];
    *nact = s.q;
}
