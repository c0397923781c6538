// The regularised incomplete beta function I_x(a, b) and its complement by
// DiDonato and Morris' method: after an exchange of (a, x) and (b, y) that
// keeps the smaller tail in front, the power series, the series for a tiny
// first or second parameter, the upward recurrence in a or b combined with
// the power series or the expansion for large a, the continued fraction and
// the asymptotic expansion for large a and b, chosen by fixed thresholds.
// The tolerance is fixed at 1e-15 rather than taken from the machine, so
// that results do not depend on the platform. The elementary functions
// (rational forms of ln(1 + x), e^x - 1, erf and erfc, the gamma and
// digamma functions) serve the incomplete gamma ratio too.
#include "distributions/incomplete_beta_ratio.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Works on the two tails w and w1 as a pair. incomplete_beta_ratio screens its arguments, may
// exchange (a, x) with (b, y), picks one method, runs it for whichever tail that method yields,
// takes the other tail as one minus it and exchanges the pair back last. The methods get their
// leading factor from front_factor or from gamma functions combined as logarithms, and stop on
// tolerances derived from this constant. There is no mutable shared state, so calls are
// independent. x and y = 1 - x travel side by side because a y recomputed from an x near 1 would
// have lost digits.
constexpr double EPS = 1e-15;
// ln of the smallest normal double, rounded toward zero: the exponent below
// which a factor is scaled or a term is taken as zero.
constexpr double MIN_EXP = -708.0;
// e^-708, the scaling factor of the upward recurrence.
constexpr double EXP_MINUS_708 = 3.307553003638408e-308;

// A NaN in either argument makes the comparison false and gives b, so the result depends on the
// order of the arguments. incomplete_beta_ratio therefore rejects NaN parameters before it takes a
// minimum.
double fmin2(double a, double b) {
    return a < b ? a : b;
}
double fmax2(double a, double b) {
    return a > b ? a : b;
}

// By-value forms of the exported pointer-taking functions, so that expressions can be passed
// directly. This one gives 1/Gamma(1 + a) - 1; the code below adds 1 back where it wants the
// reciprocal gamma itself.
double gam1(double a) {
    return gamma1_minus_one(&a);
}
double gamln1(double a) {
    return log_gamma_1p(&a);
}
double gamln(double a) {
    return log_gamma_pos(&a);
}
double alnrel(double a) {
    return log1p_rational(&a);
}
double rlog1(double x) {
    return x_minus_log1p(&x);
}
double betaln(double a, double b) {
    return log_beta(&a, &b);
}

// The Stirling coefficients shared by the remainder functions below.
constexpr double C0 = .0833333333333333, C1 = -.00277777777760991, C2 = 7.9365066682539e-4,
                 C3 = -5.9520293135187e-4, C4 = 8.37308034031215e-4, C5 = -.00165322962780713;

// del(a) + del(b) - del(a + b), del the remainder of Stirling's series; a, b >= 8.
double beta_stirling_correction(double a0, double b0) {
    // Ordering the pair keeps h = a/b at or below 1; the correction is symmetric in its arguments,
    // so nothing is lost by the exchange.
    const double a = fmin2(a0, b0), b = fmax2(a0, b0);
    const double h = a / b, c = h / (h + 1), x = 1 / (h + 1), x2 = x * x;
    // Each s is the geometric sum 1 + x + ... + x^(k-1), that is (1 - x^k) / (1 - x), with x =
    // b/(a + b). It gives del(b) - del(a + b) term by term without subtracting nearly equal
    // numbers. For a = b = 8, x = 0.5 and s3 = 1.75 = 0.875 / 0.5.
    const double s3 = x + x2 + 1, s5 = x + x2 * s3 + 1, s7 = x + x2 * s5 + 1, s9 = x + x2 * s7 + 1,
                 s11 = x + x2 * s9 + 1;
    double t = (1 / b) * (1 / b);
    double w = ((((C5 * s11 * t + C4 * s9) * t + C3 * s7) * t + C2 * s5) * t + C1 * s3) * t + C0;
    w *= c / b;
    t = (1 / a) * (1 / a);
    // del of the smaller parameter is added directly; w already holds del(b) - del(a + b).
    return (((((C5 * t + C4) * t + C3) * t + C2) * t + C1) * t + C0) / a + w;
}

// ln(Gamma(b) / Gamma(a + b)) for b >= 8.
double log_gamma_quotient(double a, double b) {
    double h, c, x, d;
    // Both branches give c = a/(a + b), x = b/(a + b) and d = a + b - 0.5. They differ in dividing
    // the smaller by the larger, which keeps h at or below 1 for either order. The series below
    // runs in 1/b alone, hence the demand that b be at least 8 while a may be small.
    if (a > b) {
        h = b / a;
        c = 1 / (h + 1);
        x = h / (h + 1);
        d = a + (b - 0.5);
    } else {
        h = a / b;
        c = h / (h + 1);
        x = 1 / (h + 1);
        d = b + (a - 0.5);
    }
    const double x2 = x * x;
    const double s3 = x + x2 + 1, s5 = x + x2 * s3 + 1, s7 = x + x2 * s5 + 1, s9 = x + x2 * s7 + 1,
                 s11 = x + x2 * s9 + 1;
    const double t = (1 / b) * (1 / b);
    double w = ((((C5 * s11 * t + C4 * s9) * t + C3 * s7) * t + C2 * s5) * t + C1 * s3) * t + C0;
    w *= c / b;
    const double u = d * alnrel(a / b), v = a * (std::log(b) - 1);
    // The smaller of u and v is subtracted first, so that the small correction w meets the large
    // term last and loses fewer digits.
    return u > v ? (w - v) - u : (w - u) - v;
}

// ln Gamma(a + b) for 1 <= a, b <= 2.
double log_gamma_sum(double a, double b) {
    // x lies in 0..2, and the three cases shift it by the gamma recurrence so that gamln1 is
    // called with an argument between 0.25 and 1.25. For a = b = 1.5, x = 1 and the result is
    // gamln1(1) + ln 2 = ln 2, which is ln Gamma(3).
    const double x = a + b - 2;
    if (x <= 0.25) return gamln1(x + 1);
    if (x <= 1.25) return gamln1(x) + alnrel(x);
    return gamln1(x - 1) + std::log(x * (x + 1));
}

// e^(mu + x) without an intermediate overflow or underflow.
double exp_of_sum(double mu, double x) {
    // The product form avoids rounding mu + x, but it needs both factors to be representable. With
    // mu = 708 and x = -700 it is used; with x = -750, e^x alone would underflow to 0, so the sum
    // -42 is formed first and exponentiated at the end of the function.
    if (x > 0) {
        if (mu > 0 || mu + x < 0) return std::exp(mu) * std::exp(x);
    } else {
        if (mu < 0 || mu + x > 0) return std::exp(mu) * std::exp(x);
    }
    return std::exp(mu + x);
}

// x^a y^b / B(a, b) times e^mu; with scaled false, mu is 0 and e^z is taken
// plainly.
double front_factor(double mu, double a, double b, double x, double y, bool scaled) {
    constexpr double INV_SQRT_2PI = .398942280401433;
    auto ex = [&](double z) { return scaled ? exp_of_sum(mu, z) : std::exp(z); };
    // Returns the limit for positive a and b before a logarithm of zero could be taken.
    if (x == 0 || y == 0) return 0;
    const double a0 = fmin2(a, b);
    // Below 8 the Stirling correction does not apply, so the factor is built from ln x, ln y and
    // gamma functions instead.
    if (a0 < 8) {
        double lnx, lny;
        // The logarithm of whichever variable is near 1 is taken from the other one, which still
        // has its full digits. The limit 0.375 is also the range of the rational form in
        // log1p_rational.
        if (x <= 0.375) {
            lnx = std::log(x);
            lny = alnrel(-x);
        } else if (y > 0.375) {
            lnx = std::log(x);
            lny = std::log(y);
        } else {
            lnx = alnrel(-y);
            lny = std::log(y);
        }
        double z = a * lnx + b * lny;
        if (a0 >= 1) return ex(z - betaln(a, b));
        double b0 = fmax2(a, b);
        // 1/Gamma(a0) is written as a0/Gamma(1 + a0), which stays accurate as a0 approaches 0; the
        // quotient function avoids subtracting two large log gammas.
        if (b0 >= 8) return a0 * ex(z - (gamln1(a0) + log_gamma_quotient(a0, b0)));
        if (b0 <= 1) {
            const double e_z = ex(z);
            if (e_z == 0) return 0;
            const double apb = a + b;
            // zz is 1/Gamma(1 + a + b). Above 1 the recurrence keeps gam1's argument at or below
            // 1: a + b = 1.5 goes through gam1(0.5) and a division by 1.5.
            const double zz = apb > 1 ? (gam1(apb - 1) + 1) / apb : gam1(apb) + 1;
            const double c = (gam1(a) + 1) * (gam1(b) + 1) / zz;
            // a0 / (a0/b0 + 1) is ab/(a + b), the part of 1/B(a, b) that remains once the three
            // gammas are taken at 1 + a, 1 + b and 1 + a + b.
            return e_z * (a0 * c) / (a0 / b0 + 1);
        }
        // 1 < b0 < 8: b0 brought below 2 by its recurrence.
        double u = gamln1(a0);
        // With b0 = 4.5, n is 3 and the loop multiplies the ratios for 3.5, 2.5 and 1.5, leaving
        // b0 = 1.5. The last step down to 0.5 is made after the loop, because gam1(0.5) + 1
        // already stands for 1/Gamma(1.5).
        const int n = static_cast<int>(b0 - 1);
        if (n >= 1) {
            double c = 1;
            for (int i = 0; i < n; ++i) {
                b0 -= 1;
                c *= b0 / (a0 + b0);
            }
            // The product goes into the exponent rather than onto the result, so that it is
            // covered by the scaling with mu.
            u += std::log(c);
        }
        z -= u;
        b0 -= 1;
        const double apb = a0 + b0;
        const double t = apb > 1 ? (gam1(apb - 1) + 1) / apb : gam1(apb) + 1;
        return a0 * ex(z) * (gam1(b0) + 1) / t;
    }
    // For large parameters the factor is expanded about the mean x0 = a/(a + b). lambda = a - (a +
    // b) x = (a + b) y - b measures the distance from it and is computed from the variable that
    // goes with the smaller parameter.
    double h, x0, y0, lambda;
    if (a <= b) {
        h = a / b;
        x0 = h / (h + 1);
        y0 = 1 / (h + 1);
        lambda = a - (a + b) * x;
    } else {
        h = b / a;
        x0 = 1 / (h + 1);
        y0 = h / (h + 1);
        lambda = (a + b) * y - b;
    }
    double e = -lambda / a;
    // 1 + e equals x/x0, so both forms give e - ln(x/x0). Near the mean these two nearly cancel
    // and rlog1 is needed; beyond 0.6 the plain logarithm is accurate enough. The linear parts of
    // a * u and b * v are -lambda and +lambda, so they drop out of the sum.
    const double u = std::fabs(e) > 0.6 ? e - std::log(x / x0) : rlog1(e);
    e = lambda / b;
    const double v = std::fabs(e) > 0.6 ? e - std::log(y / y0) : rlog1(e);
    const double z = ex(-(a * u + b * v));
    return INV_SQRT_2PI * std::sqrt(b * x0) * z * std::exp(-beta_stirling_correction(a, b));
}

// The form for the continued fraction, where no scaling is wanted; beta_up_sum uses the scaled one
// below.
double beta_front_factor(double a, double b, double x, double y) {
    return front_factor(0, a, b, x, y, false);
}
double beta_front_factor_scaled(double mu, double a, double b, double x, double y) {
    return front_factor(mu, a, b, x, y, true);
}

// The power series for I_x(a, b).
double beta_power_series(double a, double b, double x, double eps) {
    // The leading term is x^a / (a B(a, b)); the branches differ in how the beta function is
    // obtained without overflow or cancellation for the sizes of a and b.
    if (x == 0) return 0;
    double ans;
    const double a0 = fmin2(a, b);
    if (a0 >= 1) {
        ans = std::exp(a * std::log(x) - betaln(a, b)) / a;
    } else {
        double b0 = fmax2(a, b);
        if (b0 >= 8) {
            const double u = gamln1(a0) + log_gamma_quotient(a0, b0);
            ans = a0 / a * std::exp(a * std::log(x) - u);
        } else if (b0 <= 1) {
            ans = std::pow(x, a);
            if (ans == 0) return ans;
            const double apb = a + b;
            const double z = apb > 1 ? (gam1(apb - 1) + 1) / apb : gam1(apb) + 1;
            const double c = (gam1(a) + 1) * (gam1(b) + 1) / z;
            // b/(a + b) times c is 1/(a B(a, b)), with c built from gammas at 1 + a, 1 + b and 1 +
            // a + b, so that a tiny a or b causes no division by a tiny number.
            ans *= c * (b / apb);
        } else {
            double u = gamln1(a0);
            // Same downward recurrence as in front_factor: b0 is brought into 1..2 and, after the
            // loop, lowered once more for gam1.
            const int m = static_cast<int>(b0 - 1);
            if (m >= 1) {
                double c = 1;
                for (int i = 0; i < m; ++i) {
                    b0 -= 1;
                    c *= b0 / (a0 + b0);
                }
                u += std::log(c);
            }
            const double z = a * std::log(x) - u;
            b0 -= 1;
            const double apb = a0 + b0;
            const double t = apb > 1 ? (gam1(apb - 1) + 1) / apb : gam1(apb) + 1;
            ans = std::exp(z) * (a0 / a) * (gam1(b0) + 1) / t;
        }
    }
    // The series enters as 1 + a * sum, so for an a this small it cannot change the result, and
    // eps / a would be a uselessly large tolerance.
    if (ans == 0 || a <= 0.1 * eps) return ans;
    const double tol = eps / a;
    double sum = 0, c = 1, w;
    double n = 0;
    do {
        n += 1;
        // The factor is (n - b)/n, so the series ends by itself when b is an integer. For a = b =
        // 2 and x = 0.5 the leading term is 0.75, the first w is -0.5/3 and the second is 0,
        // giving 0.75 * (1 - 1/3) = 0.5.
        c *= (0.5 - b / n + 0.5) * x;
        w = c / (a + n);
        sum += w;
    } while (std::fabs(w) > tol);
    return ans * (a * sum + 1);
}

// I_x(a, b) for b < min(eps, eps * a) and x <= 0.5.
double beta_small_b_series(double a, double b, double x, double eps) {
    double ans = 1;
    // For a smaller a, x^a is 1 to working precision and ans keeps its starting value.
    if (a > 1e-3 * eps) {
        const double t = a * std::log(x);
        if (t < MIN_EXP) return 0;
        ans = std::exp(t);
    }
    ans = b / a * ans;
    const double tol = eps / a;
    // With b negligible, the factors (n - b)/n of the power series become 1 and the sum of x^k /
    // (a + k) is left. The tolerance is divided by a because the sum is multiplied by a on return.
    double an = a + 1, t = x, s = t / an, c;
    do {
        an += 1;
        t *= x;
        c = t / an;
        s += c;
    } while (std::fabs(c) > tol);
    return ans * (a * s + 1);
}

// 1 - I_x(a, b) for a < min(eps, eps * b), b * x <= 1 and x <= 0.5.
double beta_small_a_series(double a, double b, double x, double eps) {
    constexpr double EULER = .577215664901533;
    const double bx = b * x;
    double t = x - bx, c;
    // For very large b, psi(b) is ln b to the precision needed, so the second form merges it with
    // ln x.
    if (b * eps <= 0.02)
        c = std::log(x) + psi_kernel(&b) + EULER + t;
    else
        c = std::log(bx) + EULER + t;
    // The tail is -a * (c + s), so terms are dropped relative to c; the starting t = x - bx is
    // already part of c.
    const double tol = 5 * eps * std::fabs(c);
    double j = 1, s = 0, aj;
    do {
        j += 1;
        t *= x - bx / j;
        aj = t / j;
        s += aj;
    } while (std::fabs(aj) > tol);
    return -a * (c + s);
}

// I_x(a, b) - I_x(a + n, b) for a positive integer n.
double beta_up_sum(double a, double b, double x, double y, int n, double eps) {
    const double apb = a + b, ap1 = a + 1;
    double mu = 0, d = 1;
    // When several terms are wanted and they may grow, the leading factor can underflow although
    // the sum matters. It is then computed times e^708 and the weights start at e^-708, so the two
    // scalings cancel in ret * w. With n = 1 there is no scaling, which lets ret be returned as it
    // is.
    if (n != 1 && a >= 1 && apb >= 1.1 * ap1) {
        mu = -MIN_EXP;
        d = EXP_MINUS_708;
    }
    const double ret = beta_front_factor_scaled(mu, a, b, x, y) / a;
    if (n == 1 || ret == 0) return ret;
    const int nm1 = n - 1;
    double w = d;
    int k = 0;
    if (b > 1) {
        if (y > 1e-4) {
            // r estimates how many steps pass before the terms start to fall. For a = 1, b = 5 and
            // x = y = 0.5, r is 3: the ratios are 1.5, 1.17 and 1, then 0.9. The cap at nm1 keeps
            // k within the n terms, and is applied before the conversion so that a large r does
            // not overflow the int.
            const double r = (b - 1) * x / y - a;
            if (r >= 1) k = r < nm1 ? static_cast<int>(r) : nm1;
        } else {
            // For a tiny y the division above is avoided and the whole sum is taken without an
            // early stop.
            k = nm1;
        }
        // The increasing terms, all of them taken.
        for (int i = 0; i < k; ++i) {
            d *= (apb + i) / (ap1 + i) * x;
            w += d;
        }
    }
    for (int i = k; i < nm1; ++i) {
        d *= (apb + i) / (ap1 + i) * x;
        w += d;
        // Stopping on a small term is valid because the terms decrease from here on; during the
        // rise a small early term would say nothing about later ones.
        if (d <= eps * w) break;
    }
    return ret * w;
}

// The continued fraction for I_x(a, b), a, b > 1; lambda = (a + b) y - b.
double beta_continued_fraction(double a, double b, double x, double y, double lambda, double eps) {
    const double brc = beta_front_factor(a, b, x, y);
    // A zero factor makes the result zero whatever the fraction is, and a NaN would only be
    // carried through it.
    if (brc == 0 || std::isnan(brc)) return brc;
    // The caller makes lambda non-negative by exchanging the tails, so c is at least 1 and the
    // first convergent c1 / c is finite.
    const double c = lambda + 1, c0 = b / a, c1 = 1 / a + 1, yp1 = y + 1;
    double n = 0, p = 1, s = a + 1, an = 0, bn = 1, anp1 = 1, bnp1 = c / c1, r = c1 / c;
    for (;;) {
        n += 1;
        double t = n / a;
        const double w = n * (b - n) * x;
        double e = a / s;
        // alpha uses p and s of the previous step and beta uses the old s, so both must be formed
        // before p and s are advanced.
        const double alpha = p * (p + c0) * e * e * (w * x);
        e = (t + 1) / (c1 + t + t);
        const double beta = n + w / s + e * (c + n * yp1);
        p = t + 1;
        s += 2;
        t = alpha * an + beta * anp1;
        an = anp1;
        anp1 = t;
        t = alpha * bn + beta * bnp1;
        bn = bnp1;
        bnp1 = t;
        const double r0 = r;
        r = anp1 / bnp1;
        // A value that is not a number never converges: stop on it.
        if (!(std::fabs(r - r0) > eps * r)) break;
        // Dividing the four recurrence values by bnp1 leaves their ratio unchanged and brings the
        // denominator back to 1, so that long runs do not overflow.
        an /= bnp1;
        bn /= bnp1;
        anp1 = r;
        bnp1 = 1;
    }
    return brc * r;
}

// The asymptotic expansion for I_x(a, b), large a and b; lambda as above.
double beta_asymptotic_expansion(double a, double b, double lambda, double eps) {
    // The loop takes two terms per pass up to n = 20, and the last pass writes index 20; hence NUM
    // + 1 elements. E0 is 2/sqrt(pi) and E1 is 2^(-3/2).
    constexpr int NUM = 20;
    constexpr double E0 = 1.12837916709551, E1 = .353553390593274;
    double a0[NUM + 1], b0[NUM + 1], c[NUM + 1], d[NUM + 1];
    const double f = a * rlog1(-lambda / a) + b * rlog1(lambda / b);
    const double t = std::exp(-f);
    // f grows with the distance from the mean; once e^-f underflows the tail is zero, and the
    // coefficients need not be computed.
    if (t == 0) return 0;
    const double z0 = std::sqrt(f), z = 0.5 * (z0 / E1), z2 = f + f;
    double h, r0, r1, w0;
    if (a < b) {
        h = a / b;
        r0 = 1 / (h + 1);
        r1 = (b - a) / b;
        w0 = 1 / std::sqrt(a * (h + 1));
    } else {
        h = b / a;
        r0 = 1 / (h + 1);
        r1 = (b - a) / a;
        w0 = 1 / std::sqrt(b * (h + 1));
    }
    a0[0] = r1 * .66666666666666663;
    c[0] = -0.5 * a0[0];
    d[0] = -c[0];
    const int32_t one = 1;
    // The scaled erfc, e^f erfc(sqrt(f)), is requested because e^-f is kept apart as t and
    // multiplied in at the end.
    double j0 = 0.5 / E0 * erfc_rational(&one, &z0), j1 = E1;
    double sum = j0 + d[0] * w0 * j1;
    double s = 1, h2 = h * h, hn = 1, w = w0, znm1 = z, zn = z2;
    for (int n = 2; n <= NUM; n += 2) {
        hn *= h2;
        a0[n - 1] = 2 * r0 * (h * hn + 1) / (n + 2);
        const int np1 = n + 1;
        s += hn;
        a0[np1 - 1] = 2 * r1 * s / (n + 3);
        // The coefficients must be built in increasing order: each d needs the earlier c and d,
        // and b0 is refilled for each i because its exponent r depends on i.
        for (int i = n; i <= np1; ++i) {
            const double r = -0.5 * (i + 1);
            b0[0] = r * a0[0];
            for (int m = 2; m <= i; ++m) {
                double bsum = 0;
                for (int j = 1; j <= m - 1; ++j) {
                    const int mmj = m - j;
                    bsum += (j * r - mmj) * a0[j - 1] * b0[mmj - 1];
                }
                b0[m - 1] = r * a0[m - 1] + bsum / m;
            }
            c[i - 1] = b0[i - 1] / (i + 1);
            double dsum = 0;
            for (int j = 1; j <= i - 1; ++j) dsum += d[i - j - 1] * c[j - 1];
            d[i - 1] = -(dsum + c[i - 1]);
        }
        // j0 serves the even terms and j1 the odd ones; each recurrence moves two orders at a time
        // and needs znm1 and zn from before their update.
        j0 = E1 * znm1 + (n - 1) * j0;
        j1 = E1 * zn + n * j1;
        znm1 *= z2;
        zn *= z2;
        w *= w0;
        const double t0 = d[n - 1] * w * j0;
        w *= w0;
        const double t1 = d[np1 - 1] * w * j1;
        sum += t0 + t1;
        // If the terms never become small enough, the loop ends after n = 20 and the sum reached
        // so far is used.
        if (std::fabs(t0) + std::fabs(t1) <= eps * sum) break;
    }
    return E0 * t * std::exp(-beta_stirling_correction(a, b)) * sum;
}

// The expansion for I_x(a, b) when a is large and b <= 1; the result is
// added to w. A failure of the expansion leaves w as it was.
void beta_gamma_expansion(double a, double b, double x, double y, double* w, double eps) {
    const double bm1 = b - 0.5 - 0.5, nu = a + 0.5 * bm1;
    const double lnx = y > 0.375 ? std::log(x) : alnrel(-y);
    const double z = -nu * lnx;
    // A zero product means z has vanished, and the logarithm of z below would be infinite; w is
    // left unchanged.
    if (b * z == 0) return;
    // r = e^-z z^b / Gamma(b).
    double r = b * (gam1(b) + 1) * std::exp(b * std::log(z));
    // The two exponentials multiply to x^nu, which is e^-z by the choice of z.
    r *= std::exp(a * lnx) * std::exp(0.5 * bm1 * lnx);
    // The quotient function takes the large parameter second and needs it to be at least 8.
    // Callers reach that either by choosing a parameter above 15 or by raising it by 20 with
    // beta_up_sum first.
    double u = log_gamma_quotient(b, a) + b * std::log(nu);
    u = r * std::exp(-u);
    if (u == 0) return;
    double p, q;
    incomplete_gamma_small_a(&b, &z, &r, &p, &q, &eps);
    double c[30], d[30];
    // l is the amount already in w, in units of u. The stopping test adds it to the sum, so
    // accuracy is judged against the final total and not against this contribution alone.
    const double v = 0.25 * (1 / nu) * (1 / nu), t2 = 0.25 * lnx * lnx, l = *w / u;
    double j = q / r, sum = j, t = 1, cn = 1, n2 = 0;
    for (int n = 1; n <= 30; ++n) {
        const double bp2n = b + n2;
        j = (bp2n * (bp2n + 1) * j + (z + bp2n + 1) * t) * v;
        n2 += 2;
        t *= t2;
        // cn becomes 1/(2n + 1)!: 1/6 after the first pass and 1/120 after the second.
        cn /= n2 * (n2 + 1);
        c[n - 1] = cn;
        double s = 0;
        if (n > 1) {
            double coef = b - n;
            for (int i = 1; i <= n - 1; ++i) {
                s += coef * c[i - 1] * d[n - i - 1];
                coef += b;
            }
        }
        d[n - 1] = bm1 * cn + s / n;
        const double dj = d[n - 1] * j;
        sum += dj;
        // A sum that has turned zero or negative cannot be a valid contribution; the return comes
        // before w is touched.
        if (sum <= 0) return;
        if (std::fabs(dj) <= eps * (sum + l)) break;
    }
    *w += u * sum;
}

} // namespace

// Gives 1/Gamma(1 + a) - 1 for a from -0.5 to 1.5. Subtracting the 1 inside the fit keeps the
// relative accuracy for small a, where the value is about 0.577 a.
double gamma1_minus_one(const double* ap) {
    static const double P[7] = {.577215664901533,   -.409078193005776, -.230975380857675,
                                .0597275330452234,  .0076696818164949, -.00514889771323592,
                                5.89597428611429e-4};
    static const double Q[5] = {1., .427569613095214, .158451672430138, .0261132021441447,
                                .00423244297896961};
    static const double R[9] = {-.422784335098468,  -.771330383816272,   -.244757765222226,
                                .118378989872749,   9.30357293360349e-4, -.0118290993445146,
                                .00223047661158249, 2.66505979058923e-4, -1.32674909766242e-4};
    constexpr double S1 = .273076135303957, S2 = .0559398236957378;
    const double a = *ap;
    double t = a;
    const double d = a - 0.5;
    // An a above 0.5 is reduced to t = a - 1, so t stays within -0.5..0.5. The d > 0 returns then
    // undo the shift by dividing by a, since Gamma(1 + a) = a Gamma(1 + t).
    if (d > 0) t = d - 0.5;
    if (t < 0) {
        const double top =
            (((((((R[8] * t + R[7]) * t + R[6]) * t + R[5]) * t + R[4]) * t + R[3]) * t + R[2]) *
                 t +
             R[1]) *
                t +
            R[0];
        const double bot = (S2 * t + S1) * t + 1;
        const double w = top / bot;
        return d > 0 ? t * w / a : a * (w + 0.5 + 0.5);
    }
    // t = 0 means a is 0 or 1, where Gamma(1 + a) is exactly 1.
    if (t == 0) return 0;
    const double top =
        (((((P[6] * t + P[5]) * t + P[4]) * t + P[3]) * t + P[2]) * t + P[1]) * t + P[0];
    const double bot = (((Q[4] * t + Q[3]) * t + Q[2]) * t + Q[1]) * t + 1;
    const double w = top / bot;
    return d > 0 ? t / a * (w - 0.5 - 0.5) : a * w;
}

// ln Gamma(1 + a) for a from -0.2 to 1.25, by two rational fits. Each is multiplied by the
// distance to a zero of the function, a = 0 or a = 1, so the result keeps its relative accuracy
// close to them.
double log_gamma_1p(const double* ap) {
    constexpr double P0 = .577215664901533, P1 = .844203922187225, P2 = -.168860593646662,
                     P3 = -.780427615533591, P4 = -.402055799310489, P5 = -.0673562214325671,
                     P6 = -.00271935708322958;
    constexpr double Q1 = 2.88743195473681, Q2 = 3.12755088914843, Q3 = 1.56875193295039,
                     Q4 = .361951990101499, Q5 = .0325038868253937, Q6 = 6.67465618796164e-4;
    constexpr double R0 = .422784335098467, R1 = .848044614534529, R2 = .565221050691933,
                     R3 = .156513060486551, R4 = .017050248402265, R5 = 4.97958207639485e-4;
    constexpr double S1 = 1.24313399877507, S2 = .548042109832463, S3 = .10155218743983,
                     S4 = .00713309612391, S5 = 1.16165475989616e-4;
    const double a = *ap;
    if (a < 0.6) {
        const double w = ((((((P6 * a + P5) * a + P4) * a + P3) * a + P2) * a + P1) * a + P0) /
                         ((((((Q6 * a + Q5) * a + Q4) * a + Q3) * a + Q2) * a + Q1) * a + 1);
        return -a * w;
    }
    const double x = a - 0.5 - 0.5;
    const double w = (((((R5 * x + R4) * x + R3) * x + R2) * x + R1) * x + R0) /
                     (((((S5 * x + S4) * x + S3) * x + S2) * x + S1) * x + 1);
    return x * w;
}

double log_gamma_pos(const double* ap) {
    constexpr double D = .418938533204673;
    const double a = *ap;
    // The next two cases cover 0 < a <= 2.25 by shifting the argument into the range of
    // log_gamma_1p.
    if (a <= 0.8) return gamln1(a) - std::log(a);
    if (a <= 2.25) return gamln1(a - 0.5 - 0.5);
    if (a < 10) {
        // For a = 5.5, n is 4: t runs through 4.5, 3.5, 2.5 and 1.5, w becomes 59.0625, and the
        // result is ln Gamma(1.5) + ln 59.0625. t always ends between 1.25 and 2.25.
        const int n = static_cast<int>(a - 1.25);
        double t = a, w = 1;
        for (int i = 0; i < n; ++i) {
            t -= 1;
            w *= t;
        }
        return gamln1(t - 1) + std::log(w);
    }
    const double t = (1 / a) * (1 / a);
    const double w = (((((C5 * t + C4) * t + C3) * t + C2) * t + C1) * t + C0) / a;
    // D is (ln(2 pi) - 1) / 2; the 1 taken from the logarithm and the 1 in D together supply the
    // -a of Stirling's formula.
    return D + w + (a - 0.5) * (std::log(a) - 1);
}

double log1p_rational(const double* ap) {
    constexpr double P1 = -1.29418923021993, P2 = .405303492862024, P3 = -.0178874546012214;
    constexpr double Q1 = -1.62752256355323, Q2 = .747811014037616, Q3 = -.0845104217945565;
    const double a = *ap;
    if (std::fabs(a) > 0.375) return std::log(1 + a);
    // ln(1 + a) is twice the inverse hyperbolic tangent of t, an odd function; so the fit is a
    // ratio in t^2 multiplied by 2t, and forming 1 + a, which would drop the digits of a small a,
    // is avoided.
    const double t = a / (a + 2), t2 = t * t;
    const double w = (((P3 * t2 + P2) * t2 + P1) * t2 + 1) / (((Q3 * t2 + Q2) * t2 + Q1) * t2 + 1);
    return 2 * t * w;
}

double expm1_rational(const double* xp) {
    constexpr double P1 = 9.14041914819518e-10, P2 = .0238082361044469;
    constexpr double Q1 = -.499999999085958, Q2 = .107141568980644, Q3 = -.0119041179760821,
                     Q4 = 5.95130811860248e-4;
    const double x = *xp;
    if (std::fabs(x) <= 0.15)
        return x * (((P2 * x + P1) * x + 1) / ((((Q4 * x + Q3) * x + Q2) * x + Q1) * x + 1));
    const double w = std::exp(x);
    // Away from zero the exponential can be used directly. For positive x, e^x is factored out and
    // the subtraction is done on 1 - e^-x.
    return x > 0 ? w * (0.5 - 1 / w + 0.5) : w - 0.5 - 0.5;
}

namespace {
// The rational kernel shared by x - ln(1 + x) and x - 1 - ln x.
constexpr double RL_A = .0566749439387324, RL_B = .0456512608815524, RL_P0 = .333333333333333,
                 RL_P1 = -.224696413112536, RL_P2 = .00620886815375787, RL_Q1 = -1.27408923933623,
                 RL_Q2 = .354508718369557;
// Returns h - ln(1 + h) + w1. With r = h/(h + 2), h is 2r/(1 - r), and the leading 2r cancels
// algebraically, which leaves a multiple of r^2 and no loss of digits for small h.
double log_kernel(double h, double w1) {
    const double r = h / (h + 2), t = r * r;
    const double w = ((RL_P2 * t + RL_P1) * t + RL_P0) / ((RL_Q2 * t + RL_Q1) * t + 1);
    return 2 * t * (1 / (1 - r) - r * w) + w1;
}
} // namespace

double x_minus_log1p(const double* xp) {
    const double x = *xp;
    // Outside this interval the two terms are far enough apart for the plain subtraction.
    if (x < -0.39 || x > 0.57) return x - std::log(x + 0.5 + 0.5);
    if (x < -0.18) {
        // Recentres at -0.3, where 1 + x = 0.7 (1 + h). RL_A is the function's value there: x =
        // -0.3 gives h = 0 and the result 0.0567.
        const double h = (x + 0.3) / 0.7;
        return log_kernel(h, RL_A - 0.3 * h);
    }
    if (x > 0.18) {
        // Recentres at 1/3, where 1 + x = (4/3)(1 + h); RL_B is the value at that point and h/3 is
        // what remains of x - h.
        const double h = 0.75 * x - 0.25;
        return log_kernel(h, RL_B + h / 3);
    }
    return log_kernel(x, 0);
}

double x_minus_one_minus_log(const double* xp) {
    const double x = *xp;
    if (x < 0.61 || x > 1.57) return (x - 0.5 - 0.5) - std::log(x);
    if (x < 0.82) {
        const double u = (x - 0.7) / 0.7;
        return log_kernel(u, RL_A - 0.3 * u);
    }
    if (x > 1.18) {
        const double u = 0.75 * x - 1;
        return log_kernel(u, RL_B + u / 3);
    }
    return log_kernel(x - 0.5 - 0.5, 0);
}

namespace {
constexpr double ERF_C = .564189583547756;
// A over B serves |x| up to 0.5, P over Q up to 4, and R over S beyond. Coefficients are stored
// with the highest power first, as the nested products consume them.
constexpr double ERF_A[5] = {7.7105849500132e-5, -.00133733772997339, .0323076579225834,
                             .0479137145607681, .128379167095513};
constexpr double ERF_B[3] = {.00301048631703895, .0538971687740286, .375795757275549};
constexpr double ERF_P[8] = {-1.36864857382717e-7, .564195517478974, 7.21175825088309,
                             43.1622272220567,     152.98928504694,  339.320816734344,
                             451.918953711873,     300.459261020162};
constexpr double ERF_Q[8] = {1.,
                             12.7827273196294,
                             77.0001529352295,
                             277.585444743988,
                             638.980264465631,
                             931.35409485061,
                             790.950925327898,
                             300.459260956983};
constexpr double ERF_R[5] = {2.10144126479064, 26.2370141675169, 21.3688200555087, 4.6580782871847,
                             .282094791773523};
constexpr double ERF_S[4] = {94.153775055546, 187.11481179959, 99.0191814623914, 18.0124575948747};

// erf(x)/x as a function of t = x^2; at t = 0 it is 2/sqrt(pi), about 1.128. The 1 of that
// constant is added separately from ERF_A[4].
double small_erf_ratio(double t) {
    const double top =
        (((ERF_A[0] * t + ERF_A[1]) * t + ERF_A[2]) * t + ERF_A[3]) * t + ERF_A[4] + 1;
    const double bot = ((ERF_B[0] * t + ERF_B[1]) * t + ERF_B[2]) * t + 1;
    return top / bot;
}
// This and the next function give e^(x^2) erfc(x) for positive x; callers apply the exponential
// and the sign.
double middle_erfc_ratio(double ax) {
    double top = ERF_P[0], bot = ERF_Q[0];
    for (int i = 1; i < 8; ++i) {
        top = top * ax + ERF_P[i];
        bot = bot * ax + ERF_Q[i];
    }
    return top / bot;
}
double large_erfc_ratio(double ax) {
    const double t = (1 / ax) * (1 / ax);
    const double top = (((ERF_R[0] * t + ERF_R[1]) * t + ERF_R[2]) * t + ERF_R[3]) * t + ERF_R[4];
    const double bot = (((ERF_S[0] * t + ERF_S[1]) * t + ERF_S[2]) * t + ERF_S[3]) * t + 1;
    return (ERF_C - t * top / bot) / ax;
}
} // namespace

double erf_rational(const double* xp) {
    const double x = *xp, ax = std::fabs(x);
    if (ax <= 0.5) return x * small_erf_ratio(x * x);
    double r;
    if (ax <= 4) {
        r = 0.5 - std::exp(-x * x) * middle_erfc_ratio(ax) + 0.5;
    } else {
        // erfc(5.8) is about 2e-16, below the tolerance this code works to, so the result is taken
        // as 1 in size.
        if (ax >= 5.8) return x > 0 ? 1 : -1;
        r = 0.5 - std::exp(-x * x) * large_erfc_ratio(ax) + 0.5;
    }
    return x < 0 ? -r : r;
}

// A nonzero flag asks for e^(x^2) erfc(x), which stays representable for large positive x where
// erfc itself underflows.
double erfc_rational(const int32_t* flag, const double* xp) {
    const double x = *xp, ax = std::fabs(x);
    const bool scaled = *flag != 0;
    if (ax <= 0.5) {
        const double t = x * x;
        const double r = 0.5 - x * small_erf_ratio(t) + 0.5;
        return scaled ? std::exp(t) * r : r;
    }
    double r;
    if (ax <= 4) {
        r = middle_erfc_ratio(ax);
    } else {
        if (x <= -5.6) return scaled ? 2 * std::exp(x * x) : 2;
        // The unscaled value is zero once e^(-x^2) drops below the smallest normal double: x = 27
        // gives 729, beyond 708. The scaled value has no such limit and goes on to the ratio.
        if (!scaled && (x > 100 || x * x > -MIN_EXP)) return 0;
        r = large_erfc_ratio(ax);
    }
    // The ratio was formed for |x|; a negative x follows from erfc(x) = 2 - erfc(-x), with the 2
    // scaled by e^(x^2) when that form is asked for.
    if (scaled) return x < 0 ? 2 * std::exp(x * x) - r : r;
    r *= std::exp(-x * x);
    return x < 0 ? 2 - r : r;
}

double psi_kernel(const double* xp) {
    constexpr double PIOV4 = .785398163397448;
    // The positive zero of psi. The fit for x up to 3 is multiplied by x - DX0, which keeps its
    // relative accuracy near that zero.
    constexpr double DX0 = 1.461632144968362341262659542325721325;
    static const double P1[7] = {.0089538502298197, 4.77762828042627, 142.441585084029,
                                 1186.45200713425,  3633.51846806499, 4138.10161269013,
                                 1305.60269827897};
    static const double Q1[6] = {44.8452573429826, 520.752771467162, 2210.0079924783,
                                 3641.27349079381, 1908.310765963,   6.91091682714533e-6};
    static const double P2[4] = {-2.12940445131011, -7.01677227766759, -4.48616543918019,
                                 -.648157123766197};
    static const double Q2[4] = {32.2703493791143, 89.2920700481861, 54.6117738103215,
                                 7.77788548522962};
    // The minimum is 2147483647. From there on the correction to ln x is negligible, and for
    // negative x of that size the reflection is not attempted.
    const double xmax1 = fmin2(2147483647.0, 1 / 2.220446e-16);
    constexpr double XSMALL = 1e-9;
    double x = *xp, aug = 0;
    // 0 is also what this function returns where psi has no value or cannot be formed: at x = 0,
    // at negative integers and for very large negative x.
    if (std::isnan(x)) return 0;
    if (x < 0.5) {
        // The reflection psi(1 - x) - psi(x) = pi cot(pi x).
        if (std::fabs(x) <= XSMALL) {
            if (x == 0) return 0;
            // For a tiny x, pi cot(pi x) is 1/x to working precision.
            aug = -1 / x;
        } else {
            double w = -x, sgn = PIOV4;
            if (w <= 0) {
                w = -w;
                sgn = -sgn;
            }
            if (w >= xmax1) return 0;
            // The cotangent has period 1 in w, so the fraction is enough. nq is its quarter, and z
            // is folded into 0..pi/4. For x = 0.3, nq is 1, w becomes 0.2 and then 0.8, and the
            // tangent branch gives aug = -pi tan(0.2 pi), which equals -pi cot(0.3 pi).
            w -= static_cast<int64_t>(w);
            int nq = static_cast<int>(w * 4);
            w = (w - nq * 0.25) * 4;
            int n = nq / 2;
            if (n + n != nq) w = 1 - w;
            const double z = PIOV4 * w;
            int m = n / 2;
            // The cotangent is negative in the second half of its period, quarters 2 and 3.
            if (m + m != n) sgn = -sgn;
            n = (nq + 1) / 2;
            m = n / 2;
            m += m;
            if (m == n) {
                // z = 0 in this branch means x is a negative integer, a pole of psi.
                if (z == 0) return 0;
                aug = sgn * (std::cos(z) / std::sin(z) * 4);
            } else {
                aug = sgn * (std::sin(z) / std::cos(z) * 4);
            }
        }
        // After the reflection x is at least 0.5, and the ranges below add aug to psi of this new
        // x.
        x = 1 - x;
    }
    if (x <= 3) {
        double den = x, upper = P1[0] * x;
        for (int i = 1; i <= 5; ++i) {
            den = (den + Q1[i - 1]) * x;
            upper = (upper + P1[i]) * x;
        }
        den = (upper + P1[6]) / (den + Q1[5]);
        return den * (x - DX0) + aug;
    }
    if (x < xmax1) {
        const double w = 1 / (x * x);
        double den = w, upper = P2[0] * w;
        for (int i = 1; i <= 3; ++i) {
            den = (den + Q2[i - 1]) * w;
            upper = (upper + P2[i]) * w;
        }
        aug = upper / (den + Q2[3]) - 0.5 / x + aug;
    }
    return aug + std::log(x);
}

double log_beta(const double* a0p, const double* b0p) {
    constexpr double E = .918938533204673;
    // The beta function is symmetric, so ordering the pair leaves fewer cases: below, a is the
    // smaller parameter.
    double a = fmin2(*a0p, *b0p), b = fmax2(*a0p, *b0p);
    if (a >= 8) {
        const double w = beta_stirling_correction(a, b), h = a / b, c = h / (1 + h);
        const double u = -(a - 0.5) * std::log(c), v = b * alnrel(h);
        // As in log_gamma_quotient, the smaller of u and v is subtracted first. E is ln(2 pi) / 2.
        return u > v ? (((-0.5 * std::log(b) + E) + w) - v) - u
                     : (((-0.5 * std::log(b) + E) + w) - u) - v;
    }
    if (a < 1) {
        // With b below 8 the three log gammas are moderate and can be combined directly; from 8 on
        // they would cancel, so the quotient function replaces two of them.
        if (b < 8) return gamln(a) + (gamln(b) - gamln(a + b));
        return gamln(a) + log_gamma_quotient(a, b);
    }
    // 1 <= a < 8.
    double w;
    if (a > 2) {
        // a is lowered n times until it lies in 1..2, each step contributing the factor a/(a + b)
        // with the lowered a.
        const int n = static_cast<int>(a - 1);
        if (b > 1000) {
            w = 1;
            for (int i = 0; i < n; ++i) {
                a -= 1;
                // For a large b the factor 1/b is left out of each step and put back as n ln b, so
                // the product does not shrink towards zero.
                w *= a / (1 + a / b);
            }
            return (std::log(w) - n * std::log(b)) + (gamln(a) + log_gamma_quotient(a, b));
        }
        w = 1;
        for (int i = 0; i < n; ++i) {
            a -= 1;
            const double h = a / b;
            w *= h / (1 + h);
        }
        w = std::log(w);
        if (b >= 8) return w + gamln(a) + log_gamma_quotient(a, b);
    } else {
        if (b <= 2) return gamln(a) + gamln(b) - log_gamma_sum(a, b);
        w = 0;
        if (b >= 8) return gamln(a) + log_gamma_quotient(a, b);
    }
    // b < 8: b brought below 2 by its recurrence.
    const int n = static_cast<int>(b - 1);
    double z = 1;
    for (int i = 0; i < n; ++i) {
        b -= 1;
        z *= b / (a + b);
    }
    return w + std::log(z) + (gamln(a) + (gamln(b) - log_gamma_sum(a, b)));
}

double machine_float_constant(const int32_t* i) {
    // 1 selects the epsilon, 2 the smallest normal double, and another index gives the largest
    // finite double.
    switch (*i) {
    case 1:
        return std::numeric_limits<double>::epsilon();
    case 2:
        return std::numeric_limits<double>::min();
    default:
        return std::numeric_limits<double>::max();
    }
}

void gamma_ratio_series(double a, double x, double tol, double* p, double* q) {
    // The Taylor series of P(a, x) / x^a.
    double an = 3, c = x, sum = x / (a + 3), t;
    // The sum starts at the cubic term; the linear and quadratic terms are written out in j, where
    // the division by 6 supplies 3!. P is then x^a / Gamma(1 + a) times 1 - j.
    do {
        an += 1;
        c = -c * (x / an);
        t = c / (a + an);
        sum += t;
    } while (std::fabs(t) > tol);
    const double j = a * x * ((sum / 6 - 0.5 / (a + 2)) * x + 1 / (a + 1));
    const double z = a * std::log(x), h = gamma1_minus_one(&a), g = h + 1;
    // Chooses which tail to compute directly. When x^a is close to 1, P may be close to 1 too, and
    // Q is built from x^a - 1 and 1/Gamma(1 + a) - 1 rather than by subtracting P from 1.
    const bool via_expm1 = x >= 0.25 ? a < x / 2.59 : z > -.13394;
    if (via_expm1) {
        const double l = expm1_rational(&z), w = 0.5 + (0.5 + l);
        *q = (w * j - l) * g - h;
        // Rounding can push a vanishing Q slightly below zero; the pair is then set to exactly 1
        // and 0.
        if (*q < 0) {
            *p = 1;
            *q = 0;
        } else {
            *p = 0.5 - *q + 0.5;
        }
    } else {
        *p = std::exp(z) * g * (0.5 - j + 0.5);
        *q = 0.5 - *p + 0.5;
    }
}

void incomplete_gamma_small_a(const double* ap, const double* xp, const double* rp, double* p,
                              double* q, const double* epsp) {
    // Gives P and Q for a at most 1. r must be e^-x x^a / Gamma(a) from the caller; the continued
    // fraction alone uses it.
    const double a = *ap, x = *xp, eps = *epsp;
    if (a * x == 0) {
        // With a zero x there is no mass below x, so P is 0; with a zero a and positive x it is 1.
        if (x <= a) {
            *p = 0;
            *q = 1;
        } else {
            *p = 1;
            *q = 0;
        }
        return;
    }
    // For a = 1/2, P is erf(sqrt(x)). Below x = 0.25 erf is computed directly and above it erfc,
    // so that the subtraction from 1 is made on the less delicate side.
    if (a == 0.5) {
        const double rx = std::sqrt(x);
        if (x < 0.25) {
            *p = erf_rational(&rx);
            *q = 0.5 - *p + 0.5;
        } else {
            const int32_t zero = 0;
            *q = erfc_rational(&zero, &rx);
            *p = 0.5 - *q + 0.5;
        }
        return;
    }
    if (x < 1.1) return gamma_ratio_series(a, x, 0.1 * eps / (a + 1), p, q);
    // The continued fraction for Q.
    double a2nm1 = 1, a2n = 1, b2nm1 = x, b2n = x + (1 - a), c = 1, am0, an0;
    // Each pass makes two successive convergents and compares them. A NaN makes the test false, so
    // the loop ends on it too.
    do {
        a2nm1 = x * a2n + c * a2nm1;
        b2nm1 = x * b2n + c * b2nm1;
        am0 = a2nm1 / b2nm1;
        c += 1;
        const double cma = c - a;
        a2n = a2nm1 + cma * a2n;
        b2n = b2nm1 + cma * b2n;
        an0 = a2n / b2n;
    } while (std::fabs(an0 - am0) >= eps * an0);
    *q = *rp * an0;
    *p = 0.5 - *q + 0.5;
}

void incomplete_beta_ratio(const double* ap, const double* bp, const double* xp, const double* yp,
                           double* w, double* w1, int32_t* ierr) {
    const double a = *ap, b = *bp, x = *xp, y = *yp;
    *w = 0;
    *w1 = 0;
    // The negated test also catches a NaN x. Error 3 is for x, 1 for a negative or NaN parameter
    // and 2 for both parameters zero; both tails are 0 in those cases. y is not checked and must
    // be 1 - x.
    if (!(x >= 0 && x <= 1)) {
        *ierr = 3;
        return;
    }
    if (std::isnan(a) || std::isnan(b)) {
        *ierr = 1;
        return;
    }
    if (fmin2(a, b) <= 0) {
        if (a == 0 && b == 0) {
            *ierr = 2;
        } else if (a < 0 || b < 0) {
            *ierr = 1;
        } else {
            *ierr = 0;
            // A zero a puts the whole mass at 0, so the lower tail is 1 even for x = 0; a zero b
            // puts it at 1. This is why the case comes before the tests on x and y.
            if (a == 0) {
                *w = 1;
            } else {
                *w1 = 1;
            }
        }
        return;
    }
    *ierr = 0;
    if (x == 0) {
        *w1 = 1;
        return;
    }
    if (y == 0) {
        *w = 1;
        return;
    }
    // For two tiny parameters the mass sits at the two ends in the ratio b to a, whatever x is: a
    // = 1e-20 and b = 3e-20 give w = 0.75.
    if (fmax2(a, b) < 1e-3 * EPS) {
        *w = b / (a + b);
        *w1 = a / (a + b);
        return;
    }

    bool swapped = false;
    double a0 = a, b0 = b, x0 = x, y0 = y, lambda = 0;
    // The prefix names the tail that the method yields: w, or its complement w1. DONE marks the
    // tiny-parameter series, which have already filled in both.
    enum { W_POWER, W1_POWER, W_FRACTION, W_ASYMPTOTIC, W_RECURRENCE, W1_EXPANSION, DONE } method;
    int n = 0;
    bool w1_from_up = false;
    if (fmin2(a, b) <= 1) {
        // With a parameter at or below 1, the exchange brings x0 to 0.5 or less, as the two
        // tiny-parameter series require.
        if (x > 0.5) {
            swapped = true;
            a0 = b;
            b0 = a;
            x0 = y;
            y0 = x;
        }
        if (b0 < fmin2(EPS, EPS * a0)) {
            *w = beta_small_b_series(a0, b0, x0, EPS);
            *w1 = 0.5 - *w + 0.5;
            method = DONE;
        } else if (a0 < fmin2(EPS, EPS * b0) && b0 * x0 <= 1) {
            *w1 = beta_small_a_series(a0, b0, x0, EPS);
            *w = 0.5 - *w1 + 0.5;
            method = DONE;
        } else if (fmax2(a0, b0) > 1) {
            // One parameter is above 1 here, so a b0 at or below 1 means that a0 is the large one;
            // past this test b0 is the large one, as the expansion for w1 needs.
            if (b0 <= 1)
                method = W_POWER;
            else if (x0 >= 0.3)
                method = W1_POWER;
            else if (x0 < 0.1 && std::pow(x0 * b0, a0) <= 0.7)
                method = W_POWER;
            else if (b0 > 15)
                method = W1_EXPANSION;
            else
                method = W1_EXPANSION, w1_from_up = true;
        } else {
            if (a0 >= fmin2(0.2, b0))
                method = W_POWER;
            else if (std::pow(x0, a0) <= 0.9)
                method = W_POWER;
            else if (x0 >= 0.3)
                method = W1_POWER;
            else
                method = W1_EXPANSION, w1_from_up = true;
        }
    } else {
        lambda = a > b ? (a + b) * y - b : a - (a + b) * x;
        // A negative lambda means x lies above the mean. For a = 3, b = 5 and x = 0.7 it is 3 -
        // 5.6 = -2.6, so the pair becomes a0 = 5, b0 = 3, x0 = 0.3 with lambda = 2.6. The methods
        // below thus work with lambda at or above 0.
        if (lambda < 0) {
            swapped = true;
            a0 = b;
            b0 = a;
            x0 = y;
            y0 = x;
            lambda = -lambda;
        }
        // The asymptotic expansion is reached when both parameters exceed 100 and lambda is at
        // most 3 percent of the smaller one, that is near the mean; farther out the continued
        // fraction is used.
        if (b0 < 40)
            method = b0 * x0 <= 0.7 ? W_POWER : W_RECURRENCE;
        else if (a0 > b0)
            method = b0 <= 100 || lambda > 0.03 * b0 ? W_FRACTION : W_ASYMPTOTIC;
        else if (a0 <= 100 || lambda > 0.03 * a0)
            method = W_FRACTION;
        else
            method = W_ASYMPTOTIC;
    }

    switch (method) {
    case W_POWER:
        *w = beta_power_series(a0, b0, x0, EPS);
        *w1 = 0.5 - *w + 0.5;
        break;
    // The power series is applied to the exchanged arguments, since 1 - I_x(a, b) = I_y(b, a).
    case W1_POWER:
        *w1 = beta_power_series(b0, a0, y0, EPS);
        *w = 0.5 - *w1 + 0.5;
        break;
    case W_FRACTION:
        *w = beta_continued_fraction(a0, b0, x0, y0, lambda, 15 * EPS);
        *w1 = 0.5 - *w + 0.5;
        break;
    case W_ASYMPTOTIC:
        *w = beta_asymptotic_expansion(a0, b0, lambda, 100 * EPS);
        *w1 = 0.5 - *w + 0.5;
        break;
    case W_RECURRENCE: {
        // b0 reduced to its fractional part in (0, 1] by the recurrence.
        n = static_cast<int>(b0);
        b0 -= n;
        // An integer b0 would leave a zero parameter, so one step is given back: 12 becomes n = 11
        // and b0 = 1, while 7.25 becomes n = 7 and b0 = 0.25.
        if (b0 == 0) {
            --n;
            b0 = 1;
        }
        *w = beta_up_sum(b0, a0, y0, x0, n, EPS);
        // w now holds I_x(a0, b) less I_x(a0, b0) for the reduced b0; the remaining I_x(a0, b0) is
        // added by the power series or, for x0 near 1, by the expansion.
        if (x0 <= 0.7) {
            *w += beta_power_series(a0, b0, x0, EPS);
        } else {
            // The expansion needs a large first parameter, so a small a0 is raised by 20 and the
            // difference between the two values is added to w first. It must be there before the
            // call, which adds to w and judges its accuracy by the total.
            if (a0 <= 15) {
                n = 20;
                *w += beta_up_sum(a0, b0, x0, y0, n, EPS);
                a0 += n;
            }
            beta_gamma_expansion(a0, b0, x0, y0, w, 15 * EPS);
        }
        *w1 = 0.5 - *w + 0.5;
        break;
    }
    case W1_EXPANSION:
        // When b0 is already above 15 this is skipped, and the expansion adds to the 0 stored in
        // w1 at the start.
        if (w1_from_up) {
            n = 20;
            *w1 = beta_up_sum(b0, a0, y0, x0, n, EPS);
            b0 += n;
        }
        beta_gamma_expansion(b0, a0, y0, x0, w1, 15 * EPS);
        *w = 0.5 - *w1 + 0.5;
        break;
    case DONE:
        break;
    }
    // The methods worked on the exchanged problem, whose lower tail is the caller's upper tail.
    // The early returns above come before the exchange and need no such step.
    if (swapped) std::swap(*w, *w1);
}

// By-value entry for the lower tail alone. The first NaN among x, a and b is returned unchanged,
// and an argument error becomes -1, a value no probability can take.
double beta_ratio_value(double x, double a, double b) {
    if (std::isnan(x)) return x;
    if (std::isnan(a)) return a;
    if (std::isnan(b)) return b;
    const double y = 1 - x;
    double w, w1;
    int32_t ierr;
    incomplete_beta_ratio(&a, &b, &x, &y, &w, &w1, &ierr);
    return ierr ? -1 : w;
}
