// The trivariate normal distribution function in closed form: after a sign
// normalisation that gives the three limits one sign, the probability is a
// sum of normal cdfs, Owen's T functions and the S terms, each S a short
// Legendre sum. The rules' stored nodes and weights differ from the exact
// ones in their last digits; the results depend on them as stored.
#include <cmath>
#include <utility>

#include "distributions/owens_t.h"
#include "distributions/tvn.h"

namespace {

constexpr double INV_TWO_PI = 0.15915494309189535;
constexpr double Q = 9218868437227405312.0;
// HUGE_LIMIT and TINY_LIMIT are each other's reciprocal up to rounding, so a held limit and its
// inverse stay in the same range.
constexpr double HUGE_LIMIT = 5.643803094122361e92;
constexpr double TINY_LIMIT = 1.7718548704178432e-93;
constexpr double TINY_NUMERATOR = 1.7718548704178432e-103;
constexpr double SQRT_MAX = 1.3407807929942596e153;
constexpr double SMALLEST = 5.562684646268004e-307;

// x is a node on [-1, 1]. Its mirror -x has the same weight w and is not stored; counted with the
// mirrors, a rule's weights sum to 2.
struct Node {
    double x, w;
};
// Nonnegative nodes, the centre first for odd counts.
constexpr Node RULE3[] = {{0, 0.88888888888888895}, {0.77459666924148296, 0.55555555555555602}};
constexpr Node RULE4[] = {{0.33998104358485598, 0.65214515486254598},
                          {0.86113631159405302, 0.34785484513745402}};
constexpr Node RULE5[] = {{0, 0.568888888888889},
                          {0.538469310105683, 0.47862867049936603},
                          {0.90617984593866396, 0.236926885056189}};
constexpr Node RULE6[] = {{0.23861918608319699, 0.46791393457269098},
                          {0.66120938646626504, 0.36076157304813899},
                          {0.93246951420315205, 0.17132449237917}};
constexpr Node RULE7[] = {{0, 0.41795918367346901},
                          {0.40584515137739702, 0.38183005050511898},
                          {0.74153118559939402, 0.27970539148927698},
                          {0.94910791234275904, 0.12948496616887001}};

// Bounds the magnitude of a limit at both ends. Without the lower bound 1 / x[i] in tvn_kernel
// would divide by zero, and without the upper one the differences x[j] - r x[i] could subtract
// infinities.
double held_limit(double x) {
    const double ax = std::fabs(x);
    if (ax > HUGE_LIMIT) return unit_sign(x) * HUGE_LIMIT;
    if (ax < TINY_LIMIT) return unit_sign(x) * TINY_LIMIT;
    return x;
}

} // namespace

// The rule on [-1, 1] is mapped to [0, r], and longer ranges take more points. With r = 0.3 the
// four-point rule evaluates near 0.010, 0.099, 0.201 and 0.279. tvn_s_term arranges its cases so
// that r does not exceed 1.
double tvn_s_integral(double h, double k, double r) {
    // The integrand is at most 1, so the dropped value is below 6.3e-10 / (2 pi), about 1e-10.
    if (r < 6.3e-10) return 0;
    const Node* rule;
    int count;
    bool centre;
    if (r <= 0.22) {
        rule = RULE3, count = 2, centre = true;
    } else if (r <= 0.46) {
        rule = RULE4, count = 2, centre = false;
    } else if (r <= 0.65) {
        rule = RULE5, count = 3, centre = true;
    } else if (r <= 0.96) {
        rule = RULE6, count = 3, centre = false;
    } else {
        rule = RULE7, count = 4, centre = true;
    }
    // Both caps prevent overflow. For k above SQRT_MAX the integrand is under 4e-10 even with Q in
    // place of the square, and for r up to 1 the product h * s stays below 2.6e306.
    const double kk = k > SQRT_MAX ? Q : k * k;
    h = std::fmin(h, SQRT_MAX);
    const double half = r / 2;
    auto f = [&](double u) {
        const double s = std::sqrt(kk * (u * u + 1) + 1);
        return normal_cdf_via_erf(h * s) / ((u * u + 1) * s);
    };
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const Node& nd = rule[i];
        // The centre node is its own mirror image, so it must be added once and not as a pair.
        if (centre && i == 0) {
            sum += nd.w * f(half);
            continue;
        }
        sum += nd.w * f(half + nd.x * half);
        sum += nd.w * f(half - nd.x * half);
    }
    return half * sum * INV_TWO_PI;
}

// Works on |a| and |b| and puts the sign of b back at the end. For h >= 0 the cases rewrite S so
// that each integral runs over a range of at most 1; a negative h is reflected to -h, which
// recurses just once.
double tvn_s_term(double h, double a, double b, double t, double p) {
    const double aa = std::fabs(a), bb = std::fabs(b);
    double v;
    if (h >= 0) {
        if (bb > 1 && aa > 1) {
            // The limits are tested by division before multiplying, so the products saturate at Q
            // instead of overflowing. For h = 1, a = 2, b = 4: ha = 2, hab = 8, and the integral
            // runs to 1/2.
            const double ha = h > Q / aa ? Q : h * aa;
            const double hab = ha > Q / bb ? Q : ha * bb;
            v = tvn_s_integral(hab, 1 / bb, 1 / aa) +
                ((p - 0.5) * owens_t(ha, bb) -
                 (normal_cdf_via_erf(hab) - 0.5) * owens_t(ha, 1 / aa));
        } else if (bb > 1) {
            const double hc = std::fmin(h, Q);
            const double hab = hc * aa > Q / bb ? Q : hc * aa * bb;
            const double k1 = aa * bb < SMALLEST ? Q : 1 / (aa * bb);
            v = p * 0.25 + (normal_cdf_via_erf(hab) - 0.5) * std::fabs(t) -
                tvn_s_integral(hab, k1, aa) - tvn_s_integral(hc, aa * bb, 1 / bb);
        } else {
            v = tvn_s_integral(h, aa, bb);
        }
    } else if (bb > 3.6616673701938845e76) {
        // For so large a bb the quotient bb / root used below has reached its limit 1 / aa. As aa
        // goes to 0 the arctangent tends to pi/2, which gives 0.25.
        const double c = aa > SMALLEST ? std::atan(1 / aa) * INV_TWO_PI : 0.25;
        v = c - tvn_s_term(-h, aa, bb, std::fabs(t), 1 - p);
    } else {
        // root is sqrt(1 + a^2 + a^2 b^2), with large squares replaced before they overflow. For a
        // = b = 1 it is sqrt(3), and the arctangent term is 1/12.
        double arec = aa, root;
        if (aa > SQRT_MAX) {
            arec = SQRT_MAX;
            root = bb > 1 ? std::sqrt(3.595386269724631e306)
                          : std::sqrt(1.7976931348623156e306 + (bb * SQRT_MAX) * (bb * SQRT_MAX));
        } else if (aa * bb > SQRT_MAX) {
            root = std::sqrt(aa * aa + 1 + 1.7976931348623156e306);
        } else {
            root = std::sqrt((aa * aa + 1) + (aa * bb) * (aa * bb));
        }
        v = std::atan(bb / root) * INV_TWO_PI - tvn_s_term(-h, arec, bb, std::fabs(t), 1 - p);
    }
    // For |b| the term is an integral of positive values, so a negative v is rounding left by the
    // subtractions. It is cleared before the sign is applied.
    if (v < 0) v = 0;
    return b < 0 ? -v : v;
}

double tvn_kernel(double x1, double x2, double x3, double rho12, double rho23, double rho13) {
    for (double v : {x1, x2, x3, rho12, rho23, rho13})
        if (std::isnan(v)) return v;
    double x[3] = {held_limit(x1), held_limit(x2), held_limit(x3)};
    double r12 = rho12, r13 = rho13, r23 = rho23;
    if (std::fabs(r12) >= 1 || std::fabs(r13) >= 1 || std::fabs(r23) >= 1) return -1.0;

    // The odd limit out is moved to the third place and negated, with the correlations following.
    // Limits (1, -2, 3) become (1, 3, -2), then (1, 3, 2).
    const bool n1 = x[0] < 0, n2 = x[1] < 0, n3 = x[2] < 0;
    bool flip = false;
    if (n1 == n2 && n3 != n1) {
        flip = true;
    } else if (n1 == n3 && n2 != n1) {
        std::swap(x[1], x[2]);
        std::swap(r12, r13);
        flip = true;
    } else if (n2 == n3 && n1 != n2) {
        std::swap(x[0], x[2]);
        std::swap(r12, r23);
        flip = true;
    }
    if (flip) {
        x[2] = -x[2];
        r13 = -r13;
        r23 = -r23;
    }

    // The determinant of the correlation matrix. Reordering the variables or negating one leaves
    // it unchanged, so it can be taken after the normalisation.
    const double det =
        (1 - r12 * r12) + (1 - r13 * r13) + (1 - r23 * r23) - 2 + 2 * r12 * r13 * r23;
    if (det <= TINY_LIMIT) return -1.0;
    const double inv_sqrt_det = 1 / std::sqrt(det);
    double phi[3], inv_x[3];
    for (int i = 0; i < 3; ++i) {
        phi[i] = normal_cdf_via_erf(x[i]);
        inv_x[i] = 1 / x[i];
    }
    // Correlations and 1/sqrt(1 - r^2) by index pair.
    double r[3][3] = {{1, r12, r13}, {r12, 1, r23}, {r13, r23, 1}};
    double inv_s[3][3];
    inv_s[0][1] = inv_s[1][0] = 1 / std::sqrt(1 - r12 * r12);
    inv_s[0][2] = inv_s[2][0] = 1 / std::sqrt(1 - r13 * r13);
    inv_s[1][2] = inv_s[2][1] = 1 / std::sqrt(1 - r23 * r23);
    double d[3][3], a[3][3], b[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == j) continue;
            double dij = x[j] - r[i][j] * x[i];
            // d[i][j] is the divisor of b[i][j] and must not be zero.
            if (std::fabs(dij) < TINY_NUMERATOR) dij = unit_sign(dij) * TINY_NUMERATOR;
            d[i][j] = dij;
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == j) continue;
            const int k = 3 - i - j;
            a[i][j] = d[i][j] * inv_x[i] * inv_s[i][j];
            b[i][j] =
                ((1 - r[i][j] * r[i][j]) * d[i][k] - (r[j][k] - r[i][j] * r[i][k]) * d[i][j]) /
                d[i][j] * inv_sqrt_det;
        }
    double t[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) t[i][j] = owens_t(x[i], a[i][j]);

    // For zero correlations and three equal large limits the phi add up to 3 and the T terms
    // vanish. Half of that is 1.5, and six S terms of 1/12 each bring it down to 1.
    double sum = (1 - signs_differ(a[0][1], a[0][2])) * phi[0] +
                 (1 - signs_differ(a[1][2], a[1][0])) * phi[1];
    sum = (1 - signs_differ(a[2][0], a[2][1])) * phi[2] + sum;
    sum = sum - t[0][1] - t[0][2] - t[1][2] - t[1][0] - t[2][0] - t[2][1];
    double value = sum * 0.5;
    // The S terms in the order 12, 13, 23, 21, 31, 32.
    static constexpr int PAIRS[6][2] = {{0, 1}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 1}};
    for (const auto& pr : PAIRS) {
        const int i = pr[0], j = pr[1];
        value -= tvn_s_term(x[i], a[i][j], b[i][j], t[i][j], phi[i]);
    }
    // Negating the third variable gave the complementary event. The bivariate probability of the
    // first two limits, less that value, is the one asked for.
    if (flip)
        value = (phi[0] + phi[1] - signs_differ(x[0], x[1])) * 0.5 - t[0][1] - t[1][0] - value;
    if (value >= 1) return 0.9999999999999998;
    if (value <= 0) return 2.220446049250313e-16;
    return value;
}
