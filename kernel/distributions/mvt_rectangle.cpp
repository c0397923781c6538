// The rectangle probability of a multivariate t or normal vector (Genz's
// method). The kernel's arrays for 100 variables live in its own frame, and
// the shift generator's state is the caller's, so that several threads can
// run it at once and the same call always gives the same bits.
#include "distributions/mvt_rectangle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "distributions/mvt_kernels.h"
#include "distributions/mvt_lattice.h"

namespace {

constexpr int64_t MODULUS1 = 2147483647;
constexpr int64_t MODULUS2 = 2145483479;
constexpr int PACKED_WORDS = MVT_MAX_VARIABLES * (MVT_MAX_VARIABLES + 1) / 2;

inline int packed(int i, int j) {
    return i * (i + 1) / 2 + j;
}

// The density part exp(-x^2/2)/sqrt(2 pi), 0 beyond |x| = 10.
double density_term(double x) {
    return std::fabs(x) < 10 ? std::exp(-x * x / 2) / 2.506628274631001 : 0.0;
}

// The product of the conditional interval probabilities of count variables
// at L points of the unit cube at once (x[l] the point of lane l, r[l] its
// scale of the limits). The lanes share the control flow, which depends on
// the limit codes and the factor alone; each lane does the same operations
// in the same order as one point alone, so that its value has the same bits,
// and the lanes' independent chains of cdf and quantile evaluations overlap.
// A lane whose interval closes (D >= E) is 0 and takes no further part.
template <int L>
void integrand_product_lanes(int count, const double* const* x, const double* r,
                             const MvtIntegrandContext& c, double* out) {
    double value[L], a[L] = {}, b[L] = {}, sum[L];
    bool alive[L];
    for (int l = 0; l < L; ++l) {
        value[l] = 1;
        alive[l] = true;
    }
    int live = L;
    double* y = c.y; // y[k * L + l]: direction k of lane l
    int k = 0;
    bool has_lower = false, has_upper = false;
    for (int i = 0; i < count; ++i) {
        const double* f = c.factor + packed(i, 0);
        for (int l = 0; l < L; ++l) sum[l] = c.shifts[i];
        const int used = std::min(i, k);
        for (int j = 0; j < used; ++j)
            for (int l = 0; l < L; ++l) sum[l] += f[j] * y[j * L + l];
        if (c.codes[i] != 0) {
            for (int l = 0; l < L; ++l) {
                const double ai = r[l] * c.lower[i] - sum[l];
                a[l] = has_lower ? std::max(a[l], ai) : ai;
            }
            has_lower = true;
        }
        if (c.codes[i] != 1) {
            for (int l = 0; l < L; ++l) {
                const double bi = r[l] * c.upper[i] - sum[l];
                b[l] = has_upper ? std::min(b[l], bi) : bi;
            }
            has_upper = true;
        }
        if (i == count - 1 || c.factor[packed(i + 1, k + 1)] > 0) {
            for (int l = 0; l < L; ++l) {
                if (!alive[l]) continue;
                const double d = has_lower ? mvt_normal_cdf(a[l]) : 0.0;
                double e = has_upper ? mvt_normal_cdf(b[l]) : 1.0;
                e = std::max(e, d);
                if (d >= e) {
                    alive[l] = false;
                    --live;
                    continue;
                }
                value[l] *= e - d;
                if (i < count - 1) y[k * L + l] = mvt_normal_quantile(d + x[l][k] * (e - d));
            }
            if (live == 0) break;
            ++k;
            has_lower = has_upper = false;
        }
    }
    for (int l = 0; l < L; ++l) out[l] = alive[l] ? value[l] : 0.0;
}

// The chi value whose upper tail probability with nu degrees of freedom is p.
double chi_value(MvtIntegrandContext& c, double p) {
    const int32_t nu = c.nu;
    if (nu == 1) return -mvt_normal_quantile(p / 2);
    if (p >= 1) return 0;
    if (nu == 2) return std::sqrt(-2 * std::log(p));
    if (c.chi_nu != nu) {
        double lkn = 0;
        for (int32_t j = nu - 2; j >= 2; j -= 2) lkn -= std::log(static_cast<double>(j));
        if (nu % 2 == 1) lkn -= 0.22579135264472744;
        c.chi_nu = nu;
        c.chi_constant = lkn;
    }
    const double lkn = c.chi_constant;
    double r0;
    if (nu >= -5 * std::log(1 - p) / 4) {
        const double r = 2.0 / (9 * nu);
        const double t = 1 - r - mvt_normal_quantile(p) * std::sqrt(r);
        r0 = nu * t * t * t;
        if (r0 > 2 * nu + 6) r0 = 2 * (lkn - std::log(p)) + (nu - 2) * std::log(r0);
    } else {
        r0 = std::exp((std::log((1 - p) * nu) - lkn) * 2 / nu);
    }
    double r = std::sqrt(r0);
    double before = r;
    r = chi_quantile_correction(nu, lkn, p, r);
    if (std::fabs(r - before) > 1e-6) {
        before = r;
        r = chi_quantile_correction(nu, lkn, p, r);
        if (std::fabs(r - before) > 1e-6) r = chi_quantile_correction(nu, lkn, p, r);
    }
    return r;
}

// The integrand over m coordinates at L points.
template <int L>
void integrand_lanes(int m, const double* const* x, MvtIntegrandContext& c, double* out) {
    double r[L];
    if (c.nu < 1) {
        for (int l = 0; l < L; ++l) r[l] = 1.0;
        integrand_product_lanes<L>(m + 1, x, r, c, out);
        return;
    }
    for (int l = 0; l < L; ++l) r[l] = chi_value(c, x[l][m - 1]) / c.sqrt_nu;
    integrand_product_lanes<L>(m, x, r, c, out);
}

// The two-variable closed forms: U is the bivariate normal upper orthant, L
// the bivariate t lower orthant.
double two_variable_value(int32_t nu, const double* a, const double* b, const int32_t* codes,
                          double r) {
    const double a0 = a[0], b0 = b[0], a1 = a[1], b1 = b[1];
    const int key = codes[0] * 3 + codes[1];
    if (nu < 1) {
        auto u = [](double h, double k, double rho) { return bivariate_normal_upper(h, k, rho); };
        switch (key) {
        case 8:
            return u(a0, a1, r) - u(b0, a1, r) - u(a0, b1, r) + u(b0, b1, r);
        case 7:
            return u(a0, a1, r) - u(b0, a1, r);
        case 6:
            return u(-b0, -b1, r) - u(-a0, -b1, r);
        case 5:
            return u(a0, a1, r) - u(a0, b1, r);
        case 4:
            return u(a0, a1, r);
        case 3:
            return u(a0, -b1, -r);
        case 2:
            return u(-b0, -b1, r) - u(-b0, -a1, r);
        case 1:
            return u(-b0, a1, -r);
        default:
            return u(-b0, -b1, r);
        }
    }
    auto l = [nu](double h, double k, double rho) { return bivariate_t_lower(nu, h, k, rho); };
    switch (key) {
    case 8:
        return l(b0, b1, r) - l(b0, a1, r) - l(a0, b1, r) + l(a0, a1, r);
    case 7:
        return l(-a0, -a1, r) - l(-b0, -a1, r);
    case 6:
        return l(b0, b1, r) - l(a0, b1, r);
    case 5:
        return l(-a0, -a1, r) - l(-a0, -b1, r);
    case 4:
        return l(-a0, -a1, r);
    case 3:
        return l(-a0, b1, -r);
    case 2:
        return l(b0, b1, r) - l(b0, a1, r);
    case 1:
        return l(b0, -a1, -r);
    default:
        return l(b0, b1, r);
    }
}

// The fixed storage of one row.
struct RowStorage {
    double lower[MVT_MAX_VARIABLES];
    double upper[MVT_MAX_VARIABLES];
    double shifts[MVT_MAX_VARIABLES];
    double y[MVT_MAX_VARIABLES];
    double lane_y[MVT_LANES * MVT_MAX_VARIABLES];
    int32_t codes[MVT_MAX_VARIABLES];
    int order[MVT_MAX_VARIABLES];
    double factor[PACKED_WORDS];
};

// Interval probability of the limits a, b for a code: 1 for no limit.
double interval_probability(int32_t code, double a, double b) {
    if (code < 0) return 1;
    const double d = code != 0 ? mvt_normal_cdf(a) : 0.0;
    const double e = code != 1 ? mvt_normal_cdf(b) : 1.0;
    return std::max(e, d) - d;
}

// Reorders the d constrained variables and factors their correlation matrix
// (Genz's ordering: the variable of smallest conditional interval
// probability first). Returns the status.
int order_and_factor(int n, int d, RowStorage& s) {
    double* f = s.factor;
    int status = MVT_STATUS_OK;
    for (int i = 0; i < d; ++i) {
        const double tol = 1e-6 * i * i;
        double pmin = 1, amin = 0, bmin = 0, smin = 0;
        int jmin = i;
        for (int j = i; j < d; ++j) {
            const double diag = f[packed(j, j)];
            if (!(diag > tol)) continue;
            const double sq = std::sqrt(diag);
            double sum = s.shifts[j];
            for (int k = 0; k < i; ++k) sum += f[packed(j, k)] * s.y[k];
            const double aj = (s.lower[j] - sum) / sq;
            const double bj = (s.upper[j] - sum) / sq;
            const double pj = interval_probability(s.codes[j], aj, bj);
            if (pmin >= pj) {
                jmin = j;
                amin = aj;
                bmin = bj;
                pmin = pj;
                smin = sq;
            }
        }
        if (jmin > i) mvt_swap_variables(i, jmin, s.lower, s.upper, s.shifts, s.codes, n, f);
        if (f[packed(i, i)] < -tol) status = MVT_STATUS_NOT_SEMIDEFINITE;
        f[packed(i, i)] = smin;
        if (smin > 0) {
            for (int l = i + 1; l < d; ++l) {
                f[packed(l, i)] /= smin;
                for (int j = i + 1; j <= l; ++j)
                    f[packed(l, j)] -= f[packed(l, i)] * f[packed(j, i)];
            }
            const int32_t code = s.codes[i];
            if (pmin > tol) {
                double num = 0;
                if (code != 0) num += density_term(amin);
                if (code != 1) num -= density_term(bmin);
                s.y[i] = num / pmin;
            } else {
                s.y[i] = code == 0 ? bmin : code == 1 ? amin : (amin + bmin) / 2;
            }
            for (int j = 0; j <= i; ++j) f[packed(i, j)] /= smin;
            s.lower[i] /= smin;
            s.upper[i] /= smin;
            s.shifts[i] /= smin;
            continue;
        }
        // A variable fixed by the earlier ones: it is expressed through the
        // last earlier direction it depends on.
        for (int l = i + 1; l < d; ++l) f[packed(l, i)] = 0;
        for (int j = i - 1; j >= 0; --j) {
            const double fij = f[packed(i, j)];
            if (!(std::fabs(fij) > tol)) {
                f[packed(i, j)] = 0;
                continue;
            }
            s.lower[i] /= fij;
            s.upper[i] /= fij;
            s.shifts[i] /= fij;
            if (fij < 0) {
                std::swap(s.lower[i], s.upper[i]);
                if (s.codes[i] != 2) s.codes[i] = 1 - s.codes[i];
            }
            for (int l = 0; l <= j; ++l) f[packed(i, l)] /= fij;
            for (int l = j + 1; l < i; ++l) {
                if (!(f[packed(l, j + 1)] > 0)) continue;
                for (int k = i - 1; k >= l; --k) {
                    for (int m = 0; m <= k; ++m) std::swap(f[packed(k, m)], f[packed(k + 1, m)]);
                    std::swap(s.lower[k], s.lower[k + 1]);
                    std::swap(s.upper[k], s.upper[k + 1]);
                    std::swap(s.shifts[k], s.shifts[k + 1]);
                    std::swap(s.codes[k], s.codes[k + 1]);
                }
                break;
            }
            break;
        }
        s.y[i] = 0;
    }
    return status;
}

// The randomized lattice rule over m coordinates: writes the estimate and
// its error.
void lattice_rule(int m, MvtIntegrandContext& c, int* order, int32_t budget, double abs_goal,
                  double rel_goal, double* work, MvtUniformState* uniform, double* value,
                  double* error) {
    double* g = work + m;
    double* u = work + 2 * m;
    double* scalars = work + 3 * m; // mean, variance term, sample value, weight, last value
    double points[MVT_LANES][MVT_MAX_VARIABLES];
    const double* lanes[MVT_LANES];
    for (int l = 0; l < MVT_LANES; ++l) lanes[l] = points[l];
    double values[MVT_LANES];
    int prime_index = 0;
    int64_t samples = 8;
    int64_t used = 0;
    double estimate = 0, weight = 0, err = 0;
    for (;;) {
        const int64_t prime = MVT_LATTICE_PRIMES[prime_index];
        // The Korobov generator (1, z, z^2, ...) mod P over P. The powers
        // are reduced in integers: the same recurrence in doubles,
        // fmod(z * g, 1), multiplies the rounding error of every step by z,
        // and from P = 593 on (z in the hundreds, nine coordinates) its
        // vector is no longer on the lattice, which turns the rule into
        // plain random sampling.
        g[0] = 1.0 / static_cast<double>(prime);
        if (m > 1) {
            const int64_t z = MVT_KOROBOV_GENERATORS[m - 2][prime_index];
            int64_t power = 1;
            for (int j = 1; j < m; ++j) {
                power = power * z % prime;
                g[j] = static_cast<double>(power) / static_cast<double>(prime);
            }
        }
        double& mean = scalars[0];
        double& var = scalars[1];
        double& sample = scalars[2];
        mean = 0;
        var = 0;
        for (int64_t s = 1; s <= samples; ++s) {
            for (int j = 0; j < m; ++j) {
                u[j] = mvt_uniform_next(uniform);
                const int k = static_cast<int>(u[j] * (j + 1));
                if (k < j) order[j] = order[k];
                order[k] = j;
            }
            sample = 0;
            // MVT_LANES / 2 lattice points and their antithetic points at a
            // time, the last points of the lattice one by one; the values go
            // into the sample in the order of the points.
            constexpr int64_t BATCH = MVT_LANES / 2;
            for (int64_t t = 1; t <= prime;) {
                const int64_t batch = prime - t + 1 >= BATCH ? BATCH : 1;
                for (int64_t h = 0; h < batch; ++h) {
                    for (int j = 0; j < m; ++j) {
                        u[j] += g[order[j]];
                        if (u[j] > 1) u[j] -= 1;
                        points[2 * h][j] = std::fabs(2 * u[j] - 1);
                        points[2 * h + 1][j] = 1 - points[2 * h][j];
                    }
                }
                if (batch == BATCH)
                    integrand_lanes<MVT_LANES>(m, lanes, c, values);
                else
                    integrand_lanes<2>(m, lanes, c, values);
                for (int l = 0; l < 2 * batch; ++l)
                    sample += (values[l] - sample) / static_cast<double>(2 * t - 1 + l);
                scalars[4] = values[2 * batch - 1];
                t += batch;
            }
            const double sd = static_cast<double>(s);
            const double dif = (sample - mean) / sd;
            mean += dif;
            var = (sd - 2) * var / sd + dif * dif;
        }
        used += 2 * samples * prime;
        const double k = weight * var;
        estimate += (mean - estimate) / (1 + k);
        if (var > 0) weight = (1 + k) / var;
        err = 3.5 * std::sqrt(var / (1 + k));
        scalars[3] = weight;
        if (err <= std::max(abs_goal, std::fabs(rel_goal * estimate))) break;
        if (prime_index < MVT_LATTICE_SIZES - 1) {
            ++prime_index;
        } else {
            const int64_t room = (static_cast<int64_t>(budget) - used) / (2 * prime);
            samples = std::min(3 * samples / 2, std::max<int64_t>(8, room));
        }
        if (used + 2 * samples * MVT_LATTICE_PRIMES[prime_index] > budget) break;
    }
    *value = estimate;
    *error = err;
}

} // namespace

double mvt_integrand(int m, const double* x, MvtIntegrandContext& c) {
    double value;
    integrand_lanes<1>(m, &x, c, &value);
    return value;
}

void mvt_integrand_lanes(int m, const double* const* x, MvtIntegrandContext& c, double* out) {
    integrand_lanes<MVT_LANES>(m, x, c, out);
}

void mvt_uniform_reset(MvtUniformState* state) {
    static constexpr int32_t SEEDS[6] = {15485857, 17329489, 36312197,
                                         55911127, 75906931, 96210113};
    std::copy(SEEDS, SEEDS + 6, state->x);
}

double mvt_uniform_next(MvtUniformState* state) {
    int32_t* x = state->x;
    // The products reach about 2^48: formed in 64 bits and reduced exactly.
    int64_t p1 =
        (63308 * static_cast<int64_t>(x[1]) - 183326 * static_cast<int64_t>(x[0])) % MODULUS1;
    if (p1 < 0) p1 += MODULUS1;
    x[0] = x[1];
    x[1] = x[2];
    x[2] = static_cast<int32_t>(p1);
    int64_t p2 =
        (86098 * static_cast<int64_t>(x[5]) - 539608 * static_cast<int64_t>(x[3])) % MODULUS2;
    if (p2 < 0) p2 += MODULUS2;
    x[3] = x[4];
    x[4] = x[5];
    x[5] = static_cast<int32_t>(p2);
    int64_t z = static_cast<int64_t>(x[2]) - x[5];
    if (z <= 0) z += MODULUS1;
    return static_cast<double>(z) * 4.656612873077393e-10;
}

void mvt_swap_variables(int p, int q, double* lower, double* upper, double* shifts, int32_t* codes,
                        int n, double* factor) {
    std::swap(lower[p], lower[q]);
    std::swap(upper[p], upper[q]);
    std::swap(shifts[p], shifts[q]);
    std::swap(codes[p], codes[q]);
    std::swap(factor[packed(p, p)], factor[packed(q, q)]);
    for (int j = 0; j < p; ++j) std::swap(factor[packed(p, j)], factor[packed(q, j)]);
    for (int i = p + 1; i < q; ++i) std::swap(factor[packed(i, p)], factor[packed(q, i)]);
    for (int i = q + 1; i < n; ++i) std::swap(factor[packed(i, p)], factor[packed(i, q)]);
}

void mvt_rectangle_probability(int n, int32_t nu, const double* lower, const double* upper,
                               const int32_t* codes, const double* correlations,
                               const double* shifts, int32_t budget, double abs_goal,
                               double rel_goal, double* error, double* value, int* status,
                               double* work, MvtUniformState* uniform) {
    if (n < 1 || n > MVT_MAX_VARIABLES) {
        *value = 0;
        *error = 1;
        *status = MVT_STATUS_BAD_COUNT;
        return;
    }
    *status = MVT_STATUS_OK;
    RowStorage s;
    int d = n;
    for (int i = 0; i < n; ++i) {
        s.codes[i] = codes[i];
        s.lower[i] = s.upper[i] = s.shifts[i] = 0;
        s.y[i] = 0;
        if (codes[i] < 0) {
            --d;
        } else {
            if (codes[i] != 0) s.lower[i] = lower[i];
            if (codes[i] != 1) s.upper[i] = upper[i];
            s.shifts[i] = shifts[i];
        }
        for (int j = 0; j < i; ++j) s.factor[packed(i, j)] = correlations[i * (i - 1) / 2 + j];
        s.factor[packed(i, i)] = 1;
    }
    if (d == 0) {
        *value = 1;
        *error = 0;
        return;
    }
    // The unconstrained variables go to the end.
    for (int i = n - 1; i >= d; --i) {
        if (s.codes[i] < 0) continue;
        for (int j = 0; j < i; ++j) {
            if (s.codes[j] < 0) {
                mvt_swap_variables(j, i, s.lower, s.upper, s.shifts, s.codes, n, s.factor);
                break;
            }
        }
    }
    *status = order_and_factor(n, d, s);
    if (*status != MVT_STATUS_OK) {
        *value = 0;
        *error = 1;
        return;
    }
    if (d == 1 && (nu < 1 || s.shifts[0] == 0)) {
        double v = 1;
        if (s.codes[0] != 1) v = student_t_cdf_integer(nu, s.upper[0] - s.shifts[0]);
        if (s.codes[0] != 0) v -= student_t_cdf_integer(nu, s.lower[0] - s.shifts[0]);
        // A lower limit above the upper one is an empty interval.
        *value = std::max(v, 0.0);
        *error = 2e-16;
        return;
    }
    if (d == 2 && (nu < 1 || std::fabs(s.shifts[0]) + std::fabs(s.shifts[1]) == 0)) {
        for (int i = 0; i < 2; ++i) {
            if (s.codes[i] != 0) s.lower[i] -= s.shifts[i];
            if (s.codes[i] != 1) s.upper[i] -= s.shifts[i];
        }
        if (std::fabs(s.factor[packed(1, 1)]) > 0) {
            const double q = std::sqrt(1 + s.factor[packed(1, 0)] * s.factor[packed(1, 0)]);
            if (s.codes[1] != 0) s.lower[1] /= q;
            if (s.codes[1] != 1) s.upper[1] /= q;
            *value = two_variable_value(nu, s.lower, s.upper, s.codes, s.factor[packed(1, 0)] / q);
            *error = 1e-15;
            return;
        }
        const bool has_lower = s.codes[0] != 0 || s.codes[1] != 0;
        const bool has_upper = s.codes[0] != 1 || s.codes[1] != 1;
        double lo = 0, hi = 0;
        bool first = true;
        for (int i = 0; i < 2; ++i) {
            if (s.codes[i] == 0) continue;
            lo = first ? s.lower[i] : std::max(lo, s.lower[i]);
            first = false;
        }
        first = true;
        for (int i = 0; i < 2; ++i) {
            if (s.codes[i] == 1) continue;
            hi = first ? s.upper[i] : std::min(hi, s.upper[i]);
            first = false;
        }
        const double v = (has_upper ? student_t_cdf_integer(nu, hi) : 1.0) -
                         (has_lower ? student_t_cdf_integer(nu, lo) : 0.0);
        *value = std::max(v, 0.0);
        *error = 2e-16;
        return;
    }
    const int m = nu < 1 ? d - 1 : d;
    MvtIntegrandContext c{nu,       nu < 1 ? 0.0 : std::sqrt(static_cast<double>(nu)),
                          s.codes,  s.lower,
                          s.upper,  s.shifts,
                          s.factor, s.lane_y,
                          0,        0.0};
    lattice_rule(m, c, s.order, budget, abs_goal, rel_goal, work, uniform, value, error);
}
