// The dual active-set method of Goldfarb and Idnani for convex quadratic
// programs, in Powell's formulation: from the unconstrained minimum, the
// most violated constraint (scaled by the length of its normal) enters at
// each iteration; active inequalities whose multipliers would turn negative
// leave on the way. The Cholesky factor of H gives Z = R^-1, kept with
// Z' N = (R_act; 0) for the active normals N by plane rotations, so that
// each change of the active set costs O(n^2). Once no constraint is violated
// a refinement pass recomputes the Kuhn-Tucker residuals and corrects x and
// the multipliers, and the search resumes; a shrinking size of x sends the
// solver back to a fresh start on the same active set, and F that stops
// growing ends the search. All storage is the caller's work array.
#include "numeric/qp_solver.h"

#include <algorithm>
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
    const double *A, *b, *g, *G, *xl, *xu;
    bool hessian; // G holds the (raised) Hessian, else the factor R
    double* x;
    double* lambda; // multipliers of the active constraints
    double* Z;      // n x n by columns: Z(i, j) at Z[j n + i]
    double* R;      // upper triangle packed by columns: R(i, j) at R[j (j + 1) / 2 + i]
    double* ares;   // residuals of the active constraints; the dual direction in an addition
    double* kkt;    // Kuhn-Tucker residual; the normal of the constraint being added
    double* diag0;  // the diagonal of G on entry (Hessian), else scratch for R x
    double* saved;  // the point of the last test of increase of F
    double* weight; // 1/|a_k| for the rows of A, then 1 per variable; negated while active
    double* u;      // Z' times a vector
    double* aux;    // the R'-solve of the active residuals; R's subdiagonal in a drop
    double* iact;
    int64_t q = 0; // number of active constraints
};

inline double& Rat(Qp& s, int64_t i, int64_t j) {
    return s.R[j * (j + 1) / 2 + i];
}

inline int64_t weight_index(const Qp& s, int64_t code) {
    return code <= s.m ? code - 1 : s.m + (code - s.m - 1) % s.n;
}

inline bool is_equation(const Qp& s, int64_t code) {
    return code <= s.meq && code <= s.m;
}

// The normal of constraint number k (1-based) into out; returns its
// right-hand side.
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

// n_k' v and the right-hand side of constraint k, without forming n_k.
double normal_dot(const Qp& s, int64_t k, const double* v, double* rhs) {
    const int64_t n = s.n, m = s.m;
    if (k <= m) {
        double acc = 0;
        for (int64_t i = 0; i < n; ++i) acc += s.A[(k - 1) * n + i] * v[i];
        *rhs = s.b[k - 1];
        return acc;
    }
    if (k <= m + n) {
        *rhs = s.xl[k - m - 1];
        return v[k - m - 1];
    }
    *rhs = -s.xu[k - m - n - 1];
    return -v[k - m - n - 1];
}

// Component i of the normal of constraint k.
inline double normal_at(const Qp& s, int64_t k, int64_t i) {
    if (k <= s.m) return s.A[(k - 1) * s.n + i];
    if (k <= s.m + s.n) return k - s.m - 1 == i ? 1.0 : 0.0;
    return k - s.m - s.n - 1 == i ? -1.0 : 0.0;
}

// Element (i, j) of the Hessian held in G (its upper triangle).
inline double hess_at(const Qp& s, int64_t i, int64_t j) {
    return i <= j ? s.G[i * s.n + j] : s.G[j * s.n + i];
}

// (H v)_i and the sum of the magnitudes of its terms; with the factor given,
// H v = R'(R v) and s.diag0 must hold R v.
inline double hess_row(const Qp& s, int64_t i, const double* v, double* magnitude) {
    double acc = 0, mag = 0;
    if (s.hessian) {
        for (int64_t j = 0; j < s.n; ++j) {
            const double t = hess_at(s, i, j) * v[j];
            acc += t;
            mag += std::fabs(t);
        }
    } else {
        for (int64_t k = 0; k <= i; ++k) {
            const double t = s.G[k * s.n + i] * s.diag0[k];
            acc += t;
            mag += std::fabs(t);
        }
    }
    if (magnitude) *magnitude = mag;
    return acc;
}

// With the factor given, s.diag0 := R v (the scratch hess_row reads).
void factor_times(const Qp& s, const double* v) {
    if (s.hessian) return;
    for (int64_t i = 0; i < s.n; ++i) {
        double acc = 0;
        for (int64_t j = i; j < s.n; ++j) acc += s.G[i * s.n + j] * v[j];
        s.diag0[i] = acc;
    }
}

inline void rotate_columns(double* Z, int64_t n, int64_t a, int64_t b, double c, double sn) {
    double* za = Z + a * n;
    double* zb = Z + b * n;
    for (int64_t i = 0; i < n; ++i) {
        const double p = za[i], t = zb[i];
        za[i] = c * p + sn * t;
        zb[i] = -sn * p + c * t;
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
// to upper-triangular form and Z follows the rotations.
void drop_constraint(Qp& s, int64_t l) {
    const int64_t q = s.q;
    s.weight[weight_index(s, int64_t(s.iact[l]))] *= -1.0;
    for (int64_t k = l; k + 1 < q; ++k) {
        s.iact[k] = s.iact[k + 1];
        s.lambda[k] = s.lambda[k + 1];
    }
    double* sub = s.aux;
    for (int64_t j = l; j + 1 < q; ++j) {
        for (int64_t i = 0; i <= j; ++i) Rat(s, i, j) = Rat(s, i, j + 1);
        sub[j] = Rat(s, j + 1, j + 1);
    }
    for (int64_t j = l; j + 1 < q; ++j) {
        double c, sn, h;
        if (!plane_rotation(Rat(s, j, j), sub[j], &c, &sn, &h)) continue;
        Rat(s, j, j) = h;
        for (int64_t k = j + 1; k + 1 < q; ++k) {
            const double p = Rat(s, j, k), t = Rat(s, j + 1, k);
            Rat(s, j, k) = c * p + sn * t;
            Rat(s, j + 1, k) = -sn * p + c * t;
        }
        rotate_columns(s.Z, s.n, j, j + 1, c, sn);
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
                double* v = s.u;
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

// The residuals of a pass are in place (s.kkt = Hx - g - N lambda, s.ares =
// the active right-hand sides minus n_k'x): x moves onto the active
// constraints and to the minimum of F on them, and the multipliers take the
// matching correction.
void newton_step(Qp& s) {
    const int64_t n = s.n, q = s.q;
    for (int64_t j = 0; j < n; ++j) {
        double acc = 0;
        for (int64_t i = 0; i < n; ++i) acc += s.Z[j * n + i] * s.kkt[i];
        s.u[j] = acc;
    }
    for (int64_t j = 0; j < q; ++j) {
        double acc = s.ares[j];
        for (int64_t k = 0; k < j; ++k) acc -= Rat(s, k, j) * s.aux[k];
        s.aux[j] = acc / Rat(s, j, j);
    }
    for (int64_t j = 0; j < n; ++j) {
        const double c = j < q ? s.aux[j] : -s.u[j];
        if (c == 0) continue;
        const double* zj = s.Z + j * n;
        for (int64_t i = 0; i < n; ++i) s.x[i] += c * zj[i];
    }
    for (int64_t j = q - 1; j >= 0; --j) {
        double acc = s.aux[j] + s.u[j];
        for (int64_t k = j + 1; k < q; ++k) acc -= Rat(s, j, k) * s.u[k];
        s.u[j] = acc / Rat(s, j, j);
        s.lambda[j] += s.u[j];
    }
}

// A fresh start on the active set: x = 0 and zero multipliers.
void restart_pass(Qp& s) {
    for (int64_t i = 0; i < s.n; ++i) {
        s.x[i] = 0;
        s.kkt[i] = -s.g[i];
    }
    for (int64_t k = 0; k < s.q; ++k) {
        double rhs;
        s.lambda[k] = 0;
        normal_dot(s, int64_t(s.iact[k]), s.x, &rhs);
        s.ares[k] = rhs;
    }
    newton_step(s);
}

// The Kuhn-Tucker residuals of the current point and multipliers, then the
// correction.
void refinement_pass(Qp& s) {
    factor_times(s, s.x);
    for (int64_t i = 0; i < s.n; ++i) s.kkt[i] = hess_row(s, i, s.x, nullptr) - s.g[i];
    for (int64_t k = 0; k < s.q; ++k) {
        const int64_t code = int64_t(s.iact[k]);
        double rhs;
        s.ares[k] = -normal_dot(s, code, s.x, &rhs);
        s.ares[k] += rhs;
        if (code <= s.m) {
            for (int64_t i = 0; i < s.n; ++i) s.kkt[i] -= s.lambda[k] * s.A[(code - 1) * s.n + i];
        } else if (code <= s.m + s.n) {
            s.kkt[code - s.m - 1] -= s.lambda[k];
        } else {
            s.kkt[code - s.m - s.n - 1] += s.lambda[k];
        }
    }
    newton_step(s);
}

// Twice the increase of F from s.saved to x, and the size of the rounding
// errors of that figure.
void increase_of_f(Qp& s, double* D, double* E) {
    const int64_t n = s.n;
    double* sum = s.u;
    for (int64_t i = 0; i < n; ++i) sum[i] = s.x[i] + s.saved[i];
    factor_times(s, sum);
    double d = 0, e = 0;
    for (int64_t i = 0; i < n; ++i) {
        double mag;
        const double h = hess_row(s, i, sum, &mag);
        const double dx = s.x[i] - s.saved[i];
        d += dx * (h - 2.0 * s.g[i]);
        e += std::fabs(dx) * (std::fabs(2.0 * s.g[i]) + mag);
    }
    *D = d;
    *E = e;
}

// Constraint p with residual c = n_p'x - rhs enters: true once it is active
// (blocking constraints leave on the way), false when it cannot hold
// together with the active constraints.
bool add_constraint(Qp& s, int64_t p, double c) {
    const int64_t n = s.n;
    double* np = s.kkt;
    double* r = s.ares;
    constraint_normal(s, p, np);
    const double np_norm = p <= s.m ? 1.0 / s.weight[p - 1] : 1.0;
    double mu = 0;
    while (true) {
        const int64_t q = s.q;
        for (int64_t j = 0; j < n; ++j) {
            double acc = 0;
            for (int64_t i = 0; i < n; ++i) acc += s.Z[j * n + i] * np[i];
            s.u[j] = acc;
        }
        for (int64_t j = n - 1; j > q; --j) {
            double cs, sn, h;
            if (!plane_rotation(s.u[j - 1], s.u[j], &cs, &sn, &h)) continue;
            s.u[j - 1] = h;
            s.u[j] = 0;
            rotate_columns(s.Z, n, j - 1, j, cs, sn);
        }
        for (int64_t j = q - 1; j >= 0; --j) {
            double acc = s.u[j];
            for (int64_t k = j + 1; k < q; ++k) acc -= Rat(s, j, k) * r[k];
            r[j] = acc / Rat(s, j, j);
        }
        bool independent = true;
        if (q >= n) {
            independent = false;
        } else if (q > 0) {
            const double* z = s.Z + q * n;
            double zn = 0, S = 0, znorm = 0;
            for (int64_t i = 0; i < n; ++i) {
                zn += z[i] * np[i];
                S += std::fabs(z[i] * np[i]);
                znorm += z[i] * z[i];
            }
            const double T = std::fabs(zn);
            if (qp_negligible(T, S) || S <= kEps) {
                independent = false;
            } else if (qp_negligible(T, std::sqrt(znorm) * np_norm)) {
                // Nearly dependent: independent only when the normal leaves a
                // significant part outside the span of the active normals.
                independent = false;
                for (int64_t i = 0; i < n && !independent; ++i) {
                    double res = np[i], mag = std::fabs(np[i]);
                    for (int64_t k = 0; k < q; ++k) {
                        const double t = r[k] * normal_at(s, int64_t(s.iact[k]), i);
                        res -= t;
                        mag += std::fabs(t);
                    }
                    independent = std::fabs(res) > kEps && !qp_negligible(std::fabs(res), mag);
                }
            }
        }
        // The active inequality whose multiplier reaches 0 first as mu grows
        // in the direction that reduces |c|.
        int64_t l = -1;
        double tq = kInf;
        for (int64_t k = 0; k < q; ++k) {
            if (is_equation(s, int64_t(s.iact[k]))) continue;
            if (!(c < 0 ? r[k] > 0 : r[k] < 0)) continue;
            const double ratio = std::fabs(s.lambda[k] / r[k]);
            if (ratio < tq) {
                tq = ratio;
                l = k;
            }
        }
        const double direction = c < 0 ? 1.0 : -1.0;
        auto step_multipliers = [&](double t) {
            for (int64_t k = 0; k < q; ++k) {
                s.lambda[k] -= t * r[k];
                if (!is_equation(s, int64_t(s.iact[k])) && s.lambda[k] < 0) s.lambda[k] = 0;
            }
            mu += t;
        };
        if (!independent) {
            if (l < 0) return false;
            // The step in the multipliers alone, after which the addition goes
            // on with the smaller active set. (Leaving p out and refining
            // instead returns to the point before the last addition, whose
            // scan can pick the same constraint again: a cycle that only the
            // test of increase of F ends, short of the solution.)
            step_multipliers(direction * tq);
            drop_constraint(s, l);
            continue;
        }
        const double d = s.u[q];
        const double tf = -c / (d * d);
        const bool full = l < 0 || 1.0 - tq / std::fabs(tf) <= 0;
        const double t = full ? tf : direction * tq;
        const double* z = s.Z + q * n;
        for (int64_t i = 0; i < n; ++i) s.x[i] += (t * d) * z[i];
        step_multipliers(t);
        if (full) {
            for (int64_t i = 0; i <= q; ++i) Rat(s, i, q) = s.u[i];
            s.lambda[q] = mu;
            s.iact[q] = double(p);
            s.weight[weight_index(s, p)] *= -1.0;
            s.q = q + 1;
            return true;
        }
        c *= 1.0 - tq / std::fabs(tf);
        drop_constraint(s, l);
    }
}

// The most violated constraint (equations, then inequalities, then bounds;
// the first of equal scores wins) and its residual; 0 when none scores.
int64_t choose_constraint(const Qp& s, double* best_score, double* residual) {
    const int64_t n = s.n, m = s.m;
    double best = 0;
    int64_t p = 0;
    for (int64_t k = 0; k < m; ++k) {
        if (s.weight[k] <= 0) continue;
        double ax = 0, S = std::fabs(s.b[k]);
        for (int64_t i = 0; i < n; ++i) {
            ax += s.A[k * n + i] * s.x[i];
            S += std::fabs(s.A[k * n + i] * s.x[i]);
        }
        const double res = s.b[k] - ax, T = std::fabs(ax - s.b[k]);
        const double score = k < s.meq ? std::fabs(s.weight[k] * res) : s.weight[k] * res;
        if (!(S + T > S && S + 1.5 * T > S + T)) continue;
        if (score > best) {
            best = score;
            p = k + 1;
        }
    }
    for (int64_t i = 0; i < n; ++i) {
        if (s.weight[m + i] <= 0) continue;
        const double dl = s.xl[i] - s.x[i];
        if (dl > 0 && dl > best) {
            best = dl;
            p = m + i + 1;
        } else if (dl < 0 && s.x[i] - s.xu[i] > best) {
            best = s.x[i] - s.xu[i];
            p = m + n + i + 1;
        }
    }
    *best_score = best;
    if (p) {
        double rhs;
        *residual = normal_dot(s, p, s.x, &rhs) - rhs;
    }
    return p;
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
    Qp s{};
    s.n = n;
    s.m = m;
    s.meq = meq;
    s.A = A;
    s.b = b;
    s.g = g;
    s.G = G;
    s.xl = xl;
    s.xu = xu;
    s.hessian = *status != 0;
    s.x = x;
    s.iact = iact;
    s.lambda = w;
    s.Z = w + n;
    s.R = s.Z + n * n;
    s.ares = s.R + n * (n + 1) / 2;
    s.kkt = s.ares + n;
    s.diag0 = s.kkt + n;
    s.saved = s.diag0 + n;
    s.weight = s.saved + n;
    s.u = s.weight + m + n;
    s.aux = s.u + n;
    *nact = 0;
    *status = 0;
    if (n <= 0) return;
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
    if (s.hessian) {
        factor_hessian(s, G);
    } else {
        for (int64_t j = 0; j < n; ++j)
            for (int64_t i = 0; i <= j; ++i) Rat(s, i, j) = G[i * n + j];
    }
    // Z = R^-1, upper triangular.
    std::memset(s.Z, 0, size_t(n * n) * sizeof(double));
    for (int64_t j = 0; j < n; ++j) {
        s.Z[j * n + j] = 1.0 / Rat(s, j, j);
        for (int64_t i = j - 1; i >= 0; --i) {
            double acc = 0;
            for (int64_t k = i + 1; k <= j; ++k) acc += Rat(s, i, k) * s.Z[j * n + k];
            s.Z[j * n + i] = -acc / Rat(s, i, i);
        }
    }

    enum class Pass { Restart, Refine, Constraint };
    bool refine = false, finished_once = false;
    int64_t iteration = 1, increase_counter = -std::max<int64_t>(10, n);
    double scale = 1.0, largest = 0.0;
    Pass pass = Pass::Restart;
    while (true) {
        if (pass == Pass::Restart) {
            restart_pass(s);
            scale = 1.0;
            largest = 0.0;
            *status = 0;
        } else if (pass == Pass::Refine) {
            refinement_pass(s);
            *status = 0;
        }
        // The size of x, a measure of the cancellation in the last steps.
        double size = 0;
        for (int64_t i = 0; i < n; ++i) {
            size += std::fabs(x[i]) * scale * (std::fabs(g[i]) + std::fabs(G[i * n + i] * x[i]));
            if (!s.hessian && size >= 1e-30) {
                scale *= 1e-10;
                size *= 1e-10;
                largest *= 1e-10;
            }
        }
        largest = std::max(largest, size);
        if (pass == Pass::Constraint) {
            if (size < 0.01 * largest) {
                pass = Pass::Restart;
                continue;
            }
            if (refine) {
                pass = Pass::Refine;
                continue;
            }
        } else if (pass == Pass::Restart && refine) {
            pass = Pass::Refine;
            continue;
        } else {
            int64_t negative = -1;
            for (int64_t k = 0; k < s.q && negative < 0; ++k)
                if (!is_equation(s, int64_t(iact[k])) && s.lambda[k] < 0) negative = k;
            if (negative >= 0) {
                drop_constraint(s, negative);
                pass = Pass::Refine;
                continue;
            }
        }

        double best, c = 0;
        const int64_t p = choose_constraint(s, &best, &c);
        *status = 0;
        bool finish = best <= kEps;
        if (!finish) {
            // F must keep increasing: compare with the point of three
            // iterations ago.
            if (++increase_counter == 0) std::memcpy(s.saved, x, size_t(n) * sizeof(double));
            if (increase_counter == 3) {
                double D, E;
                increase_of_f(s, &D, &E);
                *status = 2;
                if (D + E <= E || 1.5 * D + E <= D + E) {
                    finish = true;
                } else {
                    *status = 0;
                    std::memcpy(s.saved, x, size_t(n) * sizeof(double));
                    increase_counter = 0;
                }
            }
        }
        if (!finish) {
            if (++iteration > maxit) {
                *status = 1;
                break;
            }
            if (add_constraint(s, p, c)) {
                pass = Pass::Constraint;
                continue;
            }
            *status = -p;
        }
        // The first finish refines the solution and resumes the search; the
        // second ends it.
        if (finished_once) break;
        finished_once = true;
        refine = true;
        increase_counter = -1;
        pass = Pass::Refine;
    }
    if (s.hessian)
        for (int64_t i = 0; i < n; ++i) G[i * n + i] = s.diag0[i];
    *nact = s.q;
}
