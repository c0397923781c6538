// The trivariate normal distribution function by product quadrature: the
// probability is written, by inclusion and exclusion over the positive
// limits, as a signed sum of orthant integrals of dimension 0 to 3, each
// integrated by a product of half-range Hermite rules (weight exp(-t^2) on
// [0, infinity)) whose point count grows from 2 to 10 until two successive
// totals agree within 1e-7.
#include <cmath>

#include "distributions/tvn.h"
#include "mathfns/unary_frame.h"

namespace {

// Row n - 1 holds the n-point rule in ascending node order, as 15-digit
// decimals.
constexpr double HERMITE_NODES[100] = {
    0.564189583547756,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0.300193931060839,
    1.25242104533372,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0.190554149798192,
    0.848251867544577,
    1.79977657841573,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0.133776446996068,
    0.62432469018719,
    1.34253782564499,
    2.26266447701036,
    0,
    0,
    0,
    0,
    0,
    0,
    0.100242151968216,
    0.482813966046201,
    1.06094982152572,
    1.77972941852026,
    2.66976035608766,
    0,
    0,
    0,
    0,
    0,
    0.0786006594130979,
    0.386739410270631,
    0.866429471682044,
    1.46569804966352,
    2.172707796939,
    3.03682016932287,
    0,
    0,
    0,
    0,
    0.0637164846067008,
    0.318192018888619,
    0.724198989258373,
    1.23803559921509,
    1.83852822027095,
    2.53148815132768,
    3.37345643012458,
    0,
    0,
    0,
    0.0529786439318511,
    0.267398372167765,
    0.6163028841824,
    1.06424631211622,
    1.58885586227006,
    2.18392115309586,
    2.86313388370807,
    3.6860071627244,
    0,
    0,
    0.0449390308011905,
    0.228605305560523,
    0.532195844331623,
    0.927280745338049,
    1.39292385519585,
    1.91884309919739,
    2.5062478340057,
    3.1726921334812,
    3.97889886978974,
    0,
    0.0387385243256994,
    0.198233304012949,
    0.465201111814507,
    0.816861885591907,
    1.23454132402774,
    1.70679814968865,
    2.22994008892444,
    2.80910374689825,
    3.46387241949537,
    4.25536180636561,
};
// Row for row the partners of HERMITE_NODES. Each row sums to sqrt(pi)/2, about 0.886, the
// integral of the weight function; the zeros only pad a row to ten entries.
constexpr double HERMITE_WEIGHTS[100] = {
    0.886226925452758,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0.640529179684379,
    0.245697745768379,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0.446029770466658,
    0.396468266998335,
    0.0437288879877644,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0.325302999756919,
    0.421107101852062,
    0.13344250035752,
    0.00637432348625728,
    0,
    0,
    0,
    0,
    0,
    0,
    0.248406152028443,
    0.392331066652399,
    0.211418193076057,
    0.0332466603513439,
    0.000824853344515628,
    0,
    0,
    0,
    0,
    0,
    0.196849675488598,
    0.349154201525395,
    0.257259520584421,
    0.0760131375840057,
    0.00685191862513597,
    9.84716452019267e-5,
    0,
    0,
    0,
    0,
    0.160609965149261,
    0.306319808158099,
    0.275527141784906,
    0.120630193130784,
    0.0218922863438067,
    0.00123644672831057,
    1.10841575911059e-5,
    0,
    0,
    0,
    0.13410918845336,
    0.268330754472639,
    0.275953397988422,
    0.15744828261879,
    0.0448141099174629,
    0.00536793575602533,
    0.000202063649132411,
    1.19259692659534e-6,
    0,
    0,
    0.114088970242111,
    0.235940791223676,
    0.266425473630252,
    0.183251679101671,
    0.0713440493066984,
    0.0139814184155624,
    0.00116385272078542,
    3.05670214897907e-5,
    1.23790511337534e-7,
    0,
    0.0985520975190362,
    0.208678066608076,
    0.252051688403725,
    0.19868434003846,
    0.097198422760155,
    0.0270244164355872,
    0.00380464962250372,
    0.000228886243045298,
    4.34534479845945e-6,
    1.24773714818325e-8,
};

constexpr double PI = 3.141592653589793;
constexpr int MAX_POINTS = 10;

// Failed ends the whole computation with the missing value at once. Nan only spoils the running
// total, which then never meets the agreement test.
enum class Term { Value, Nan, Failed };

// LINPACK's Cholesky factorisation of a positive definite matrix, the upper
// factor in place (column-major, leading dimension 3). False at a pivot that
// is not positive.
bool cholesky(double* a, int n) {
    // Column j is solved against the earlier columns while s gathers its squares, which are then
    // taken from the diagonal. For a correlation of 0.6 the second pivot is 1 - 0.36 = 0.64 and
    // its root 0.8. The lower triangle is neither read nor written.
    for (int j = 0; j < n; ++j) {
        double s = 0;
        for (int k = 0; k < j; ++k) {
            double t = a[k + 3 * j];
            for (int i = 0; i < k; ++i) t -= a[i + 3 * k] * a[i + 3 * j];
            t /= a[k + 3 * k];
            a[k + 3 * j] = t;
            s += t * t;
        }
        s = a[j + 3 * j] - s;
        // Written as a negation so that a NaN pivot fails too.
        if (!(s > 0)) return false;
        a[j + 3 * j] = std::sqrt(s);
    }
    return true;
}

// LINPACK's determinant (mantissa in [1, 10) and decimal exponent) and
// inverse from the factor; the inverse's upper triangle replaces it.
void determinant_and_inverse(double* a, int n, double* mantissa, double* exponent) {
    // The determinant is the product of the squared diagonal of the factor, rescaled at each step:
    // 0.64 becomes mantissa 6.4 with exponent -1.
    double d = 1, e = 0;
    for (int i = 0; i < n; ++i) {
        d *= a[i + 3 * i] * a[i + 3 * i];
        // Without this exit a product that underflowed to zero would keep the scaling loop below
        // running forever.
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
    *mantissa = d;
    *exponent = e;
    // Inverts the triangular factor in place, column by column. The determinant must be finished
    // by now, since the diagonal is overwritten here.
    for (int k = 0; k < n; ++k) {
        a[k + 3 * k] = 1 / a[k + 3 * k];
        vector_scale(k, -a[k + 3 * k], &a[3 * k]);
        for (int j = k + 1; j < n; ++j) {
            const double t = a[k + 3 * j];
            // The entry is saved in t and cleared first, because the vector_axpy call covers row k
            // as well and adds the new value into it.
            a[k + 3 * j] = 0;
            vector_axpy(k + 1, t, &a[3 * k], &a[3 * j]);
        }
    }
    // Multiplies the inverted factor by its transpose. Column j must update the earlier columns
    // before it is scaled by its own diagonal. For a correlation of 0.6 the result is 1.5625 on
    // the diagonal and -0.9375 above it.
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < j; ++k) vector_axpy(k + 1, a[k + 3 * j], &a[3 * j], &a[3 * k]);
        vector_scale(j + 1, a[j + 3 * j], &a[3 * j]);
    }
}

// P(Y <= b) for m normal variables with correlations r (row-major 3 x 3),
// all b <= 0, by the product of n-point rules.
Term orthant(int m, const double* b, const double* r, int n, double* value) {
    for (int i = 0; i < m; ++i) {
        if (std::isnan(b[i])) return Term::Nan;
        for (int j = 0; j < m; ++j)
            if (std::isnan(r[3 * i + j])) return Term::Nan;
    }
    double a[9];
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) a[i + 3 * j] = r[3 * i + j];
    if (!cholesky(a, m)) return Term::Failed;
    double mantissa, exponent;
    determinant_and_inverse(a, m, &mantissa, &exponent);
    // An exponent of -30 means a determinant below 1e-29, which is treated as singular.
    if (mantissa == 0 || exponent <= -30) return Term::Failed;
    double p[3][3];
    for (int i = 0; i < m; ++i)
        for (int j = i; j < m; ++j) p[i][j] = p[j][i] = a[i + 3 * j];
    double s[3], c[3], q[3][3];
    // Substitutes y = s (c - t), so that t from 0 to infinity covers y from b down to minus
    // infinity. This choice of s makes each q[i][i] equal to 1, and the t^2 of the exponent then
    // cancels against the weight function of the rule.
    for (int i = 0; i < m; ++i) {
        s[i] = std::sqrt(2 / p[i][i]);
        c[i] = b[i] / s[i];
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) q[i][j] = p[i][j] * s[i] * s[j] * 0.5;
    // Joins the constant of the normal density with the scale factors s. For one variable with b =
    // 0, norm is 1 / sqrt(pi), the weights sum to sqrt(pi)/2, and the result is 0.5.
    double product = p[0][0] * PI;
    for (int i = 1; i < m; ++i) product *= PI * p[i][i];
    product *= std::pow(10.0, exponent);
    product *= mantissa;
    const double norm = 1 / std::sqrt(product);

    const double* nodes = &HERMITE_NODES[10 * (n - 1)];
    const double* weights = &HERMITE_WEIGHTS[10 * (n - 1)];
    int points = 1;
    for (int i = 0; i < m; ++i) points *= n;
    double sum = 0;
    for (int g = 0; g < points; ++g) {
        int idx[3] = {0, 0, 0};
        // The digits of g in base n choose one node per variable. With n = 3 and m = 2, g = 7
        // gives the indices 1 and 2.
        for (int i = 0, rest = g; i < m; ++i, rest /= n) idx[i] = rest % n;
        double t2 = 0, quad = 0, w = 1, u[3];
        for (int i = 0; i < m; ++i) {
            const double t = nodes[idx[i]];
            t2 += t * t;
            u[i] = t - c[i];
            w *= weights[idx[i]];
        }
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) quad += q[i][j] * u[i] * u[j];
        // t2 takes back the factor exp(-t^2) that the weights already contain.
        const double e = t2 - quad;
        // Skipped points have an exponential factor below about 3.1e-7.
        if (e >= -15) sum += std::exp(e) * w;
    }
    *value = norm * sum;
    return Term::Value;
}

} // namespace

void vector_scale(int n, double a, double* x) {
    for (int i = 0; i < n; ++i) x[i] *= a;
}

void vector_axpy(int n, double a, const double* x, double* y) {
    // With a == 0 y is left untouched, even where x holds a NaN or an infinity.
    if (n < 1 || a == 0) return;
    for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

double tvn_quadrature_kernel(double x1, double x2, double x3, double rho12, double rho23,
                             double rho13) {
    const double missing = mathfns::missing_code0();
    const double x[3] = {x1, x2, x3};
    const double r[3][3] = {{1, rho12, rho13}, {rho12, 1, rho23}, {rho13, rho23, 1}};
    int positive[3], count = 0;
    // A positive limit is replaced by the probability without that limit minus the one with the
    // variable negated, so orthant only meets limits that are not positive. A NaN is not counted
    // as positive and stays in each combination.
    for (int i = 0; i < 3; ++i)
        if (x[i] > 0) positive[count++] = i;
    // No probability lies near -1, so the first total cannot pass the agreement test and at least
    // two rules are compared.
    double prev = -1.0;
    for (int n = 2; n <= MAX_POINTS; ++n) {
        double total = 0;
        // Bit j of the combination: positive limit j is left out (state 2)
        // or taken with its sign turned (state 1).
        for (int combo = 0; combo < (1 << count); ++combo) {
            // Combination 0 keeps all three variables, so a NaN or a matrix that is not positive
            // definite shows up there, before any lower-dimensional term is added.
            int state[3] = {0, 0, 0};
            for (int j = 0; j < count; ++j) state[positive[j]] = (combo >> j) & 1 ? 2 : 1;
            int vars[3], m = 0, flips = 0;
            for (int i = 0; i < 3; ++i) {
                if (state[i] == 2) continue;
                vars[m++] = i;
                if (state[i] == 1) ++flips;
            }
            // With all three limits positive and left out no variable remains, and the empty
            // orthant has probability 1.
            double term = 1.0;
            if (m > 0) {
                double b[3], rs[9];
                for (int i = 0; i < m; ++i) {
                    const int vi = vars[i];
                    b[i] = state[vi] == 1 ? -x[vi] : x[vi];
                    for (int j = 0; j < m; ++j) {
                        const int vj = vars[j];
                        // Negating one variable of a pair turns the sign of their correlation;
                        // negating both leaves it as it was.
                        const bool turned = (state[vi] == 1) != (state[vj] == 1);
                        rs[3 * i + j] = turned ? -r[vi][vj] : r[vi][vj];
                    }
                }
                const Term kind = orthant(m, b, rs, n, &term);
                if (kind == Term::Failed) return missing;
                if (kind == Term::Nan) {
                    total = std::nan("");
                    break;
                }
            }
            // Each negated variable contributes a factor -1. For limits (1, -1, -2) the total is
            // P(X2 <= -1, X3 <= -2) less P(-X1 <= -1, X2 <= -1, X3 <= -2).
            total += flips % 2 ? -term : term;
        }
        // A NaN total compares false here, so the loop runs out and the missing value is returned.
        if (std::fabs(total - prev) <= 1e-7) return total;
        prev = total;
    }
    return missing;
}
