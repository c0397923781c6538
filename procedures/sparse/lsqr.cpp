// sparseSolvedll: A x = b, min |A x - b| or its damped form for a matrix held
// as a packed sparse record, by LSQR (Golub-Kahan bidiagonalisation with
// plane rotations), with the products A v and A'u taken from the record and
// standard-error estimates of x. All vectors are the caller's.
#include <cmath>
#include <cstdint>

#include "common/norm2.h"
#include "common/procedures.h"

namespace {

// The single-precision values of 4.441e-16 and 1.304e19.
constexpr double CUTLO = 4.441000095201401e-16;
constexpr double CUTHI = 1.304000009772571e19;

// |y|, and y scaled to unit length when the norm is positive.
double normalise(int64_t k, double* y) {
    // An empty vector has norm 0, so a matrix without rows or columns makes arnorm 0 and ends
    // before the iteration starts.
    if (k < 1) return 0;
    const double norm = procs::norm2(k, y, CUTLO, CUTHI);
    if (norm > 0) {
        const double inv = 1 / norm;
        for (int64_t i = 0; i < k; ++i) y[i] = inv * y[i];
    }
    return norm;
}

// Used before each product: times and transposed_times add to their target, so the old vector is
// scaled first and the product lands on top of it.
void scale(int64_t k, double a, double* y) {
    for (int64_t i = 0; i < k; ++i) y[i] = a * y[i];
}

// A read-only view that owns nothing. The 32-bit words are a marker, rows, columns and stored
// count, then a count per row and a 0-based column per element; the values follow as doubles, row
// after row.
struct Matrix {
    const int32_t* w;
    int64_t rows() const { return w[1]; }
    int64_t cols() const { return w[2]; }
    int64_t nnz() const { return w[3]; }
    const int32_t* counts() const { return w + 4; }
    const int32_t* columns() const { return w + 4 + rows(); }
    const double* values() const {
        // Rounds the 4 + rows + nnz words up to whole doubles. With 2 rows and 3 elements, 9 words
        // take 36 bytes and the values start at double 5, byte 40.
        return reinterpret_cast<const double*>(w) + (rows() + nnz() + 5) / 2;
    }
    // u := u + A v
    void times(const double* v, double* u) const {
        // e runs on across the rows and is not reset, since a row's elements start where the
        // previous row's end.
        int64_t e = 0;
        for (int64_t i = 0; i < rows(); ++i)
            for (int32_t n = 0; n < counts()[i]; ++n, ++e) u[i] += values()[e] * v[columns()[e]];
    }
    // v := v + A'u
    void transposed_times(const double* u, double* v) const {
        int64_t e = 0;
        for (int64_t i = 0; i < rows(); ++i)
            for (int32_t n = 0; n < counts()[i]; ++n, ++e) v[columns()[e]] += values()[e] * u[i];
    }
};

} // namespace

// On entry u holds b, and it is overwritten. x is an output, not a starting guess; v and w are
// work space of n doubles. The return value is 0 on both paths, and the outcome goes to pistop.
ORVIK_PROCEDURE int32_t sparseSolvedll(void* record, void* pu, void* px, void* pdamp, void* pv,
                                       void* pw, void* pse, void* patol, void* pbtol, void* pconlim,
                                       void* pitnlim, void* pistop, void* panorm, void* pacond,
                                       void* prnorm, void* parnorm, void* pxnorm) {
    const Matrix a{static_cast<const int32_t*>(record)};
    const int64_t m = a.rows(), n = a.cols();
    auto* u = static_cast<double*>(pu);
    auto* x = static_cast<double*>(px);
    auto* v = static_cast<double*>(pv);
    auto* w = static_cast<double*>(pw);
    auto* se = static_cast<double*>(pse);
    const double damp = *static_cast<const double*>(pdamp);
    const double atol = *static_cast<const double*>(patol);
    const double btol = *static_cast<const double*>(pbtol);
    const double conlim = *static_cast<const double*>(pconlim);
    const int64_t itnlim = procs::to_count(*static_cast<const double*>(pitnlim));
    int64_t itn = 0;
    // A conlim of 1e8 gives ctol 1e-8, so the test below stops once acond reaches 1e8. Zero or
    // less gives 0, which a positive test3 cannot meet.
    const double ctol = conlim > 0 ? 1 / conlim : 0;
    double anorm = 0, acond = 0, xnorm = 0;
    procs::set_double(panorm, 0);
    procs::set_double(pacond, 0);
    procs::set_double(pxnorm, 0);
    // v must be zero because the first transposed product adds to it; x and se are running sums.
    for (int64_t i = 0; i < n; ++i) x[i] = v[i] = se[i] = 0;

    double beta = normalise(m, u);
    a.transposed_times(u, v);
    double alpha = normalise(n, v);
    for (int64_t i = 0; i < n; ++i) w[i] = v[i];
    double rnorm = beta, arnorm = alpha * beta;
    procs::set_double(prnorm, rnorm);
    procs::set_double(parnorm, arnorm);
    int istop = 0;
    // Here b is zero or orthogonal to the columns of A, so x = 0 already solves the problem. The
    // negated test also catches a NaN.
    if (!(arnorm > 0)) {
        procs::set_double(pistop, 0);
        return 0;
    }
    double rhobar = alpha, phibar = beta;
    const double bnorm = beta, dampsq = damp * damp;
    // These starting values make the first pass give delta = 0 and gambar = rho, so xnorm begins
    // as |phi / rho|.
    double ddnorm = 0, res2 = 0, bbnorm = 0, xxnorm = 0, z = 0, cs2 = -1, sn2 = 0;
    for (;;) {
        ++itn;
        scale(m, -alpha, u);
        a.times(v, u);
        beta = normalise(m, u);
        // Needs the alpha of the previous pass with the new beta, so it must stay ahead of the
        // update of alpha.
        bbnorm = bbnorm + alpha * alpha + beta * beta + dampsq;
        scale(n, -beta, v);
        a.transposed_times(u, v);
        alpha = normalise(n, v);

        // The first rotation removes damp. With damp = 0, sn1 and psi are 0 and phibar changes at
        // most its sign.
        const double rhobar1 = std::sqrt(rhobar * rhobar + dampsq);
        const double cs1 = rhobar / rhobar1, sn1 = damp / rhobar1;
        const double psi = sn1 * phibar;
        phibar = cs1 * phibar;

        // The second rotation removes beta. With rhobar1 = 3, beta = 4, alpha = 10 and phibar =
        // 10: rho = 5, cs = 0.6, sn = 0.8, theta = 8, rhobar = -6, phi = 6, and phibar becomes 8.
        const double rho = std::sqrt(rhobar1 * rhobar1 + beta * beta);
        const double cs = rhobar1 / rho, sn = beta / rho;
        const double theta = sn * alpha;
        rhobar = -cs * alpha;
        const double phi = cs * phibar;
        phibar = sn * phibar;
        const double tau = sn * phi;

        const double t1 = phi / rho, t2 = -theta / rho, t3 = 1 / rho;
        for (int64_t i = 0; i < n; ++i) {
            // dk and x need the old direction w[i], so both are taken before w[i] is replaced.
            const double dk = t3 * w[i];
            x[i] += t1 * w[i];
            w[i] = v[i] + t2 * w[i];
            ddnorm += dk * dk;
            se[i] += dk * dk;
        }

        const double delta = sn2 * rho;
        const double gambar = -cs2 * rho;
        const double rhs = phi - delta * z;
        const double zbar = rhs / gambar;
        // zbar counts for this pass alone, while z joins xxnorm for good; |x| is thus estimated
        // without a pass over x.
        xnorm = std::sqrt(xxnorm + zbar * zbar);
        const double gamma = std::sqrt(gambar * gambar + theta * theta);
        cs2 = gambar / gamma;
        sn2 = theta / gamma;
        z = rhs / gamma;
        xxnorm += z * z;

        anorm = std::sqrt(bbnorm);
        acond = anorm * std::sqrt(ddnorm);
        res2 += psi * psi;
        rnorm = std::sqrt(phibar * phibar + res2);
        arnorm = alpha * std::fabs(tau);
        procs::set_double(panorm, anorm);
        procs::set_double(pacond, acond);
        procs::set_double(prnorm, rnorm);
        procs::set_double(parnorm, arnorm);
        procs::set_double(pxnorm, xnorm);

        const double test1 = rnorm / bnorm;
        const double test2 = arnorm / (anorm * rnorm);
        const double test3 = 1 / acond;
        const double r1 = test1 / (1 + anorm * xnorm / bnorm);
        const double rtol = btol + atol * anorm * xnorm / bnorm;
        // Later tests overwrite earlier ones, so the lowest code that applies is reported: at the
        // iteration limit with test2 within atol, istop is 2, not 7.
        istop = 0;
        if (itn >= itnlim) istop = 7;
        // True when test3 is lost in rounding against 1, so the loop can stop even with zero
        // tolerances.
        if (1 + test3 <= 1) istop = 6;
        if (1 + test2 <= 1) istop = 5;
        if (1 + r1 <= 1) istop = 4;
        if (test3 <= ctol) istop = 3;
        if (test2 <= atol) istop = 2;
        if (test1 <= rtol) istop = 1;
        if (istop != 0) break;
    }
    double t = 1;
    if (dampsq > 0)
        t = std::sqrt(double(m));
    else if (m > n)
        t = std::sqrt(double(m - n));
    // Until here se holds sums of squares. For m = 100 and n = 36 the divisor t is 8, or 10 when
    // damped.
    for (int64_t i = 0; i < n; ++i) se[i] = (rnorm / t) * std::sqrt(se[i]);
    procs::set_double(pistop, istop);
    return 0;
}
