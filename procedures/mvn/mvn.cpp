// Lower orthant probabilities of a k-dimensional normal vector with mean zero
// and a given correlation or covariance matrix, and their logs: cdfmvndll and
// lncdfmvndll. The kernel reduces a probability to orthant integrals with
// non-positive limits by inclusion and exclusion over the positive limits,
// and evaluates each by a product of half-range Hermite rules after a
// Cholesky factorisation and inversion of its matrix. All scratch memory is
// the caller's.
#include <cmath>
#include <cstdint>

#include "common/procedures.h"

namespace {

// Half-range Hermite rules, int_0^inf exp(-t^2) f(t) dt: row n - 1 holds
// order n.
constexpr double NODES[10][10] = {
    {},
    {0.300193931060839, 1.25242104533372},
    {0.190554149798192, 0.848251867544577, 1.79977657841573},
    {0.133776446996068, 0.62432469018719, 1.34253782564499, 2.26266447701036},
    {0.100242151968216, 0.482813966046201, 1.06094982152572, 1.77972941852026, 2.66976035608766},
    {0.0786006594130979, 0.386739410270631, 0.866429471682044, 1.46569804966352, 2.172707796939,
     3.03682016932287},
    {0.0637164846067008, 0.318192018888619, 0.724198989258373, 1.23803559921509, 1.83852822027095,
     2.53148815132768, 3.37345643012458},
    {0.0529786439318514, 0.267398372167767, 0.616302884182402, 1.06424631211623, 1.58885586227006,
     2.18392115309586, 2.86313388370808, 3.6860071627244},
    {0.0449390308011934, 0.228605305560535, 0.532195844331646, 0.927280745338081, 1.39292385519588,
     1.91884309919743, 2.50624783400574, 3.17269213348124, 3.97889886978978},
    {0.0387385243257289, 0.198233304013083, 0.465201111814767, 0.816861885592273, 1.23454132402818,
     1.70679814968913, 2.22994008892494, 2.80910374689875, 3.46387241949586, 4.25536180636608}};
// Each weight belongs to the node at the same position in NODES. The weights of a row add up to
// sqrt(pi) / 2: for order 2, 0.640529 + 0.245698 = 0.886227. The row for order 1 is empty, so that
// order must not be used.
constexpr double WEIGHTS[10][10] = {
    {},
    {0.640529179684379, 0.245697745768379},
    {0.446029770466658, 0.396468266998335, 0.0437288879877644},
    {0.325302999756919, 0.421107101852062, 0.13344250035752, 0.00637432348625728},
    {0.248406152028443, 0.392331066652399, 0.211418193076057, 0.0332466603513439,
     0.000824853344515628},
    {0.196849675488598, 0.349154201525395, 0.257259520584421, 0.0760131375840057,
     0.00685191862513596, 9.84716452019267e-05},
    {0.160609965149261, 0.306319808158099, 0.275527141784905, 0.120630193130784, 0.0218922863438067,
     0.00123644672831056, 1.10841575911059e-05},
    {0.13410918845336, 0.26833075447264, 0.275953397988422, 0.15744828261879, 0.0448141099174625,
     0.00536793575602526, 0.000202063649132407, 1.19259692659532e-06},
    {0.114088970242118, 0.235940791223685, 0.266425473630253, 0.183251679101663, 0.0713440493066916,
     0.0139814184155604, 0.00116385272078519, 3.05670214897831e-05, 1.23790511337496e-07},
    {0.0985520975191087, 0.208678066608185, 0.252051688403761, 0.198684340038387, 0.097198422760062,
     0.0270244164355446, 0.00380464962249537, 0.000228886243044656, 4.34534479844469e-06,
     1.24773714817825e-08}};

constexpr double PI = 3.141592653589793;

// These point into the caller's two scratch arrays and own nothing. limits keeps one point in the
// caller's order, while a and m hold the signed, compacted version for the current term, and f is
// overwritten in turn by the factor, the inverse and the scaled matrix.
struct Areas {
    double *limits, *a, *s, *u, *b, *m, *f;
    int64_t *state, *active, *counter;
};

// The layout needs 5k + 2k^2 doubles and 3k integers. For k = 3, m starts at 15 and f at 24, and
// the doubles end at 33.
Areas areas(double* work, int64_t* iwork, int64_t k) {
    return {work,         work + k,     work + 2 * k,         work + 3 * k,
            work + 4 * k, work + 5 * k, work + 5 * k + k * k, iwork,
            iwork + k,    iwork + 2 * k};
}

// One orthant term with every limit non-positive: the active variables'
// limits in w.a, their matrix in w.m (m x m, column-major). Sets *status to
// 99 when the matrix is not positive definite or nearly singular.
double orthant_term(int64_t m, int order, Areas& w, int* status) {
    double* f = w.f;
    auto M = [&](int64_t i, int64_t j) -> double& { return w.m[i + j * m]; };
    auto A = [&](int64_t i, int64_t j) -> double& { return f[i + j * m]; };
    // Cholesky factor, upper triangular, column by column.
    for (int64_t j = 0; j < m; ++j) {
        // s gathers the squares above the diagonal of column j, and what remains of M(j, j) is the
        // squared pivot. For unit variances and correlation 0.5 the second pivot is sqrt(0.75).
        // Elements of M below the diagonal are not read.
        double s = 0;
        for (int64_t kk = 0; kk < j; ++kk) {
            double t = M(kk, j);
            for (int64_t i = 0; i < kk; ++i) t -= A(i, kk) * A(i, j);
            t /= A(kk, kk);
            A(kk, j) = t;
            s += t * t;
        }
        s = M(j, j) - s;
        // Written as a negation so that a NaN pivot is rejected as well.
        if (!(s > 0)) {
            *status = 99;
            return procs::missing_value();
        }
        A(j, j) = std::sqrt(s);
    }
    // The determinant as a mantissa and a power of ten.
    double d = 1;
    // Rescaling after each factor keeps long products from underflowing: a determinant of 0.75 is
    // held as 7.5 and -1. The test for zero comes first because multiplying zero by ten would
    // never end the loop.
    int64_t e = 0;
    for (int64_t j = 0; j < m; ++j) {
        d *= A(j, j) * A(j, j);
        if (d == 0) break;
        while (d < 1) {
            d *= 10;
            e -= 1;
        }
        while (d >= 10) {
            d /= 10;
            e += 1;
        }
    }
    // The inverse: the triangular factor inverted, then times its transpose.
    for (int64_t kk = 0; kk < m; ++kk) {
        A(kk, kk) = 1 / A(kk, kk);
        const double t = -A(kk, kk);
        for (int64_t i = 0; i < kk; ++i) A(i, kk) = t * A(i, kk);
        for (int64_t j = kk + 1; j < m; ++j) {
            const double tj = A(kk, j);
            // The element is saved in tj and cleared before the update, because the loop below
            // adds the inverse's terms into that same place.
            A(kk, j) = 0;
            for (int64_t i = 0; i <= kk; ++i) A(i, j) = A(i, j) + tj * A(i, kk);
        }
    }
    for (int64_t j = 0; j < m; ++j) {
        for (int64_t kk = 0; kk < j; ++kk) {
            const double t = A(kk, j);
            for (int64_t i = 0; i <= kk; ++i) A(i, kk) = A(i, kk) + t * A(i, j);
        }
        const double t = A(j, j);
        for (int64_t i = 0; i <= j; ++i) A(i, j) = t * A(i, j);
    }
    // With d between 1 and 10, an exponent of -30 means a determinant below 1e-29, which is
    // treated as singular.
    if (d <= 0 || e <= -30) {
        *status = 99;
        return procs::missing_value();
    }
    const double det = d * std::pow(10.0, double(e));
    for (int64_t j = 0; j < m; ++j)
        for (int64_t i = j + 1; i < m; ++i) A(i, j) = A(j, i);
    double prod = 1;
    for (int64_t j = 0; j < m; ++j) {
        // Scaling variable j by s[j] gives its squared term in the exponent a coefficient of 1,
        // matching the exp(-t^2) of the rule. The product gathers the constants left over by this
        // substitution.
        w.s[j] = std::sqrt(2 / A(j, j));
        w.b[j] = w.a[j] / w.s[j];
        prod *= PI * A(j, j);
    }
    // In one dimension with variance 1 and limit 0, norm is sqrt(pi) and the weights sum to
    // sqrt(pi) / 2, so the result is 0.5 as it should be.
    const double norm = std::sqrt(det * prod);
    for (int64_t j = 0; j < m; ++j)
        for (int64_t l = 0; l < m; ++l) A(j, l) = A(j, l) * w.s[j] * w.s[l] * 0.5;

    const int n = order;
    const double* nodes = NODES[n - 1];
    const double* weights = WEIGHTS[n - 1];
    int64_t* c = w.counter;
    for (int64_t j = 0; j < m; ++j) c[j] = 0;
    double sum = 0;
    for (;;) {
        // The rule already contains exp(-t^2) for each variable, so t^2 is added back before the
        // true quadratic form is subtracted. u is the distance below the limit, with its sign
        // reversed, which the quadratic form does not notice.
        double e2 = 0, wt = 1;
        for (int64_t j = 0; j < m; ++j) {
            const double t = nodes[c[j]];
            w.u[j] = t - w.b[j];
            e2 += t * t;
            wt *= weights[c[j]];
        }
        for (int64_t j = 0; j < m; ++j)
            for (int64_t l = 0; l < m; ++l) e2 -= w.u[j] * w.u[l] * A(l, j);
        // Points whose exponential is below about 3e-7 are skipped.
        if (e2 >= -15) sum += std::exp(e2) * wt;
        // The counters work like an odometer with n positions per digit, so the loop visits n^m
        // points: 1000 for order 10 and three variables.
        int64_t j = 0;
        while (j < m && ++c[j] == n) c[j++] = 0;
        if (j == m) break;
    }
    return sum / norm;
}

double mvn_orthant_quadrature(int64_t k, int order, const double* r, int* status, Areas& w) {
    *status = 0;
    // The unsigned cast turns a negative k into a huge value, so one comparison rejects both ends.
    // k = 0 passes and yields 1.
    if (uint64_t(k) > 20) {
        *status = 98;
        return procs::missing_value();
    }
    if (order < 2 || order > 10) order = 10;
    const double* x = w.limits;
    // State 0 is a limit kept as it is, 1 a positive limit reversed, and 2 a variable left out. A
    // positive limit is handled as P(X <= x) = 1 - P(-X <= -x). For one variable and x = 1, the
    // reversed term gives -0.1587 and the empty one 1, together 0.8413.
    for (int64_t j = 0; j < k; ++j) w.state[j] = x[j] > 0 ? 1 : 0;
    double total = 0;
    for (;;) {
        int64_t m = 0, flipped = 0;
        for (int64_t j = 0; j < k; ++j)
            if (w.state[j] != 2) w.active[m++] = j;
        double term = 1;
        if (m > 0) {
            for (int64_t p = 0; p < m; ++p) {
                const int64_t j = w.active[p];
                const bool flip = w.state[j] == 1;
                flipped += flip;
                if (std::isnan(x[j])) return x[j];
                w.a[p] = flip ? -x[j] : x[j];
                for (int64_t q = 0; q < m; ++q) {
                    const int64_t l = w.active[q];
                    const double v = r[l * k + j];
                    if (std::isnan(v)) return v;
                    // Reversing a variable changes the sign of its covariances. When both
                    // variables of a pair are reversed the signs cancel, so just one reversal
                    // negates the element.
                    const bool one = flip != (w.state[l] == 1);
                    w.m[p + q * m] = one ? -v : v;
                }
            }
            term = orthant_term(m, order, w, status);
            if (*status) return term;
            if (flipped % 2) term = -term;
        }
        total += term;
        int64_t j = 0;
        for (; j < k; ++j) {
            // Steps through the combinations like a binary counter over the positive limits: 1
            // becomes 2 and stops, 2 returns to 1 and carries on. Two positive limits give four
            // terms, and running past the last variable ends the sum.
            if (w.state[j] == 0) continue;
            if (w.state[j] == 1) {
                w.state[j] = 2;
                break;
            }
            w.state[j] = 1;
        }
        if (j == k) return total;
    }
}

// log(1 + u) for a small u: u - u^2/2 + u^3/3 - ... until it stops changing.
double log_one_plus(double u) {
    // Needs u between -1 and 1 to settle. For u = 0 the first comparison already matches and 0 is
    // returned.
    double sum = u, power = u;
    for (double n = 2;; ++n) {
        power *= -u; // (-1)^(n+1) u^n, the sign of the n-th term included
        const double next = sum + power / n;
        if (next == sum) return sum;
        sum = next;
    }
}

// The store function maps each finished probability, missing values included, to what is written
// out, so both entry points share everything else.
template <class Store>
void mvn_procedure(void* porder, void* ptol, void* out, void* pn, void* x, void* pk, void* r,
                   void* work, void* iwork, Store&& store) {
    const int64_t n = procs::to_count(*static_cast<const double*>(pn));
    if (n < 1) return;
    const int64_t k = procs::to_count(*static_cast<const double*>(pk));
    const int64_t order = procs::to_count(*static_cast<const double*>(porder));
    const double tol = *static_cast<const double*>(ptol);
    const auto* xs = static_cast<const double*>(x);
    const auto* rs = static_cast<const double*>(r);
    auto* o = static_cast<double*>(out);
    const bool valid_k = uint64_t(k) <= 20;
    // An invalid k gets areas of size 0, so no pointer is formed from a nonsensical offset. Each
    // output is then a missing value.
    Areas w = areas(static_cast<double*>(work), static_cast<int64_t*>(iwork), valid_k ? k : 0);
    // Orders 2 to 10 are used as given. 12 to 20 ask for the adaptive search up to order - 10, so
    // 15 tries 2 to 5, and any other value searches up to 10.
    const int64_t top = order >= 12 && order <= 20 ? order - 10 : 10;
    for (int64_t i = 0; i < n; ++i) {
        double p;
        int status = 0;
        if (!valid_k) {
            p = procs::missing_value();
        } else {
            // Each point is a column of x, with variable j in row j. r is shared by all the
            // points.
            for (int64_t j = 0; j < k; ++j) w.limits[j] = xs[j * n + i];
            if (order >= 2 && order <= 10) {
                p = mvn_orthant_quadrature(k, int(order), rs, &status, w);
            } else {
                // A starting value of -1 keeps order 2 from being accepted for any ordinary
                // tolerance, so at least two orders are compared. If no two neighbouring orders
                // agree within tol, or a term fails, the result stays missing.
                double prev = -1;
                p = procs::missing_value();
                for (int64_t m = 2; m <= top; ++m) {
                    const double v = mvn_orthant_quadrature(k, int(m), rs, &status, w);
                    if (status != 0) break;
                    if (std::fabs(v - prev) <= tol) {
                        p = v;
                        break;
                    }
                    prev = v;
                }
            }
        }
        o[i] = store(p);
    }
}

} // namespace

ORVIK_PROCEDURE int32_t cdfmvndll(void* order, void* tol, void* out, void* n, void* x, void* k,
                                  void* r, void* work, void* iwork) {
    mvn_procedure(order, tol, out, n, x, k, r, work, iwork, [](double p) -> double { return p; });
    return 0;
}

ORVIK_PROCEDURE int32_t lncdfmvndll(void* order, void* tol, void* out, void* n, void* x, void* k,
                                    void* r, void* work, void* iwork) {
    mvn_procedure(order, tol, out, n, x, k, r, work, iwork, [](double p) -> double {
        // NaN is handled first because it would fail every comparison below. Cancellation between
        // the signed terms can leave a slightly negative probability, which has no logarithm and
        // becomes missing.
        if (std::isnan(p)) return p;
        if (p < 0 || p == -INFINITY) return procs::missing_value();
        if (p == 0) return -INFINITY;
        // Near 1 the series works on the small difference p - 1, so 0.9995 is evaluated with u =
        // -0.0005.
        if (p > 0.999) return log_one_plus(p - 1);
        return std::log(p);
    });
    return 0;
}
