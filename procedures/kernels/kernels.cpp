// Building blocks that Orvik code wraps: the epsilon-algorithm extrapolation
// step of adaptive quadrature (__dqelg), the Householder QR decomposition
// with optional column pivoting (qrdc) and the routine that applies it
// (qrsl), and a byte writer (putf). Scalars, counts, flags and integer
// arrays arrive as doubles; matrices are column-major with a leading
// dimension.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/norm2.h"
#include "common/procedures.h"

namespace {

// The norm's range limits of the QR routines.
constexpr double QR_CUTLO = 8.232e-11, QR_CUTHI = 1.304e19;

int64_t count_of(const void* p) {
    return procs::to_count(*static_cast<const double*>(p));
}

double dot(int64_t n, const double* x, const double* y) {
    double s = 0;
    for (int64_t i = 0; i < n; ++i) s = s + x[i] * y[i];
    return s;
}
// Returns before touching y when a is zero, so an infinity or NaN in x cannot spread into y in
// that case.
void axpy(int64_t n, double a, const double* x, double* y) {
    if (n <= 0 || a == 0) return;
    for (int64_t i = 0; i < n; ++i) y[i] = y[i] + a * x[i];
}
void scale(int64_t n, double a, double* x) {
    for (int64_t i = 0; i < n; ++i) x[i] = a * x[i];
}
void copy(int64_t n, const double* x, double* y) {
    for (int64_t i = 0; i < n; ++i) y[i] = x[i];
}
void swap(int64_t n, double* x, double* y) {
    for (int64_t i = 0; i < n; ++i) {
        const double t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
}

} // namespace

// Adds one diagonal to the epsilon table in place. The caller puts the newest sequence value at
// position n and passes the same table, pn, pnres and res3la each time, since all of them carry
// state between calls.
ORVIK_PROCEDURE int32_t __dqelg(void* pn, void* epstab_, void* presult, void* pabserr,
                                void* res3la_, void* pnres) {
    constexpr double EPMACH = 2.220446049250313e-16;
    constexpr double OFLOW = 1.7976931348623157e308;
    constexpr int64_t LIMEXP = 50;
    int64_t n = count_of(pn);
    int64_t nres = count_of(pnres);
    // The table holds 52 elements and the last results 3: a count outside
    // them would index past the caller's arrays.
    if (n < 1 || n > LIMEXP || nres < 0) return 1;
    double* e = static_cast<double*>(epstab_) - 1; // 1-based, as the algorithm counts
    double* res3la = static_cast<double*>(res3la_) - 1;
    double& result = *static_cast<double*>(presult);
    double& abserr = *static_cast<double*>(pabserr);
    nres += 1;
    abserr = OFLOW;
    result = e[n];
    if (n >= 3) {
        // The newest value moves two places up, at most to position 52, and OFLOW takes its old
        // place. In the first pass e3 is then OFLOW, so 1 / delta1 practically vanishes from ss.
        e[n + 2] = e[n];
        const int64_t newelm = (n - 1) / 2;
        e[n] = OFLOW;
        const int64_t num = n;
        int64_t k1 = n;
        bool converged = false;
        for (int64_t i = 1; i <= newelm; ++i) {
            // After the first pass this is the r just stored, because k1 has dropped by two.
            const double res = e[k1 + 2];
            const double e0 = e[k1 - 2], e1 = e[k1 - 1], e2 = res;
            const double e1abs = std::fabs(e1);
            const double delta2 = e2 - e1, err2 = std::fabs(delta2);
            const double tol2 = std::fmax(std::fabs(e2), e1abs) * EPMACH;
            const double delta3 = e1 - e0, err3 = std::fabs(delta3);
            const double tol3 = std::fmax(e1abs, std::fabs(e0)) * EPMACH;
            // Three neighbours equal to within rounding count as the limit; the table shift and
            // the res3la update are then skipped.
            if (err2 <= tol2 && err3 <= tol3) {
                result = res;
                abserr = err2 + err3;
                converged = true;
                break;
            }
            const double e3 = e[k1];
            e[k1] = e1;
            const double delta1 = e1 - e3, err1 = std::fabs(delta1);
            const double tol1 = std::fmax(e1abs, std::fabs(e3)) * EPMACH;
            double ss = 0;
            // A difference near zero would blow up in the reciprocals below, so ss is formed only
            // when all three are clear of their tolerances.
            bool irregular = err1 <= tol1 || err2 <= tol2 || err3 <= tol3;
            if (!irregular) {
                ss = 1 / delta1 + 1 / delta2 - 1 / delta3;
                irregular = std::fabs(ss * e1) <= 1e-4;
            }
            if (irregular) {
                // Cuts the table to the part before the trouble: stopping at i = 2 keeps 3
                // elements.
                n = i + i - 1;
                break;
            }
            const double r = e1 + 1 / ss;
            e[k1] = r;
            k1 -= 2;
            const double error = err2 + std::fabs(r - e2) + err3;
            if (error <= abserr) {
                abserr = error;
                result = r;
            }
        }
        if (!converged) {
            // A full table drops its oldest element, 50 becoming 49, which leaves room for the
            // next value.
            if (n == LIMEXP) n = 2 * (LIMEXP / 2) - 1;
            int64_t ib = num % 2 == 0 ? 2 : 1;
            // Moves every second element down by two, the last one taking the value saved at num +
            // 2. With num = 5, positions 1, 3 and 5 receive 3, 5 and 7.
            for (int64_t i = 1; i <= newelm + 1; ++i) {
                e[ib] = e[ib + 2];
                ib += 2;
            }
            // Keeps the last n elements after a cut: with num = 7 and n = 3, positions 5 to 7 move
            // to 1 to 3.
            if (num != n)
                for (int64_t i = 1, from = num - n + 1; i <= n; ++i, ++from) e[i] = e[from];
            // With fewer than three earlier results there is nothing to compare against, so the
            // error stays at OFLOW while res3la fills.
            if (nres < 4) {
                res3la[nres] = result;
                abserr = OFLOW;
            } else {
                abserr = std::fabs(result - res3la[3]) + std::fabs(result - res3la[2]) +
                         std::fabs(result - res3la[1]);
                res3la[1] = res3la[2];
                res3la[2] = res3la[3];
                res3la[3] = result;
            }
        }
    }
    abserr = std::fmax(abserr, 5 * EPMACH * std::fabs(result));
    procs::set_double(pn, double(n));
    procs::set_double(pnres, double(nres));
    return 0;
}

// Overwrites x with R in the upper triangle and the Householder vectors below it. Each vector's
// first element goes to qraux, as its place on the diagonal belongs to R; qrsl needs both arrays
// unchanged.
ORVIK_PROCEDURE int32_t qrdc(void* x_, void* pldx, void* pn, void* pp, void* qraux_, void* jpvt_,
                             void* work_, void* pjob) {
    const int64_t ldx = count_of(pldx), n = count_of(pn), p = count_of(pp);
    const int64_t job = count_of(pjob);
    if (n < 1 || p < 1) return 0;
    auto* xs = static_cast<double*>(x_);
    auto col = [&](int64_t j) { return xs + (j - 1) * ldx; }; // 1-based column
    auto x = [&](int64_t i, int64_t j) -> double& { return xs[(i - 1) + (j - 1) * ldx]; };
    double* qraux = static_cast<double*>(qraux_) - 1;
    double* work = static_cast<double*>(work_) - 1;
    auto* jd = static_cast<double*>(jpvt_);
    // jpvt is read and written back even when job is 0, so it must hold p elements in either case.
    std::vector<int64_t> jv(size_t(p) + 1);
    for (int64_t j = 1; j <= p; ++j) jv[j] = procs::to_count(jd[j - 1]);

    // An empty free range, which switches off both the norm bookkeeping and the pivoting when job
    // is 0.
    int64_t pl = 1, pu = 0;
    if (job != 0) {
        // Initial columns to the front, final ones to the back.
        for (int64_t j = 1; j <= p; ++j) {
            const bool initial = jv[j] > 0, final = jv[j] < 0;
            // The minus sign marks a final column until the backward pass below. For jpvt = (0, 1,
            // -1) the order becomes 2, 1, 3 and only position 2 stays free.
            jv[j] = final ? -j : j;
            if (initial) {
                if (j != pl) swap(n, col(pl), col(j));
                jv[j] = jv[pl];
                jv[pl] = j;
                ++pl;
            }
        }
        pu = p;
        for (int64_t j = p; j >= 1; --j) {
            if (jv[j] >= 0) continue;
            jv[j] = -jv[j];
            if (j != pu) {
                swap(n, col(pu), col(j));
                std::swap(jv[pu], jv[j]);
            }
            --pu;
        }
    }
    // Until step j finishes, qraux[j] holds the norm of what remains of column j, and work[j] the
    // norm when last computed in full.
    for (int64_t j = pl; j <= pu; ++j) {
        qraux[j] = procs::norm2(n, col(j), QR_CUTLO, QR_CUTHI);
        work[j] = qraux[j];
    }
    const int64_t lup = n < p ? n : p;
    for (int64_t l = 1; l <= lup; ++l) {
        if (l >= pl && l < pu) {
            // The free column of largest remaining norm into the pivot place.
            double maxnrm = 0;
            int64_t maxj = l;
            for (int64_t j = l; j <= pu; ++j)
                if (qraux[j] > maxnrm) {
                    maxnrm = qraux[j];
                    maxj = j;
                }
            if (maxj != l) {
                swap(n, col(l), col(maxj));
                // Only the displaced column's norms need to move, since qraux[l] is reset just
                // below.
                qraux[maxj] = qraux[l];
                work[maxj] = work[l];
                std::swap(jv[maxj], jv[l]);
            }
        }
        // A zero left here, for the last row or a zero column, tells qrsl that step l has no
        // reflection.
        qraux[l] = 0;
        if (l == n) continue;
        double nrmxl = procs::norm2(n - l + 1, &x(l, l), QR_CUTLO, QR_CUTHI);
        if (nrmxl == 0) continue;
        // Taking the pivot's sign makes the scaled pivot nonnegative, so adding 1 cannot cancel.
        // Column (3, 4) gives norm 5, vector (1.6, 0.8) and diagonal -5.
        if (x(l, l) != 0) nrmxl = std::copysign(std::fabs(nrmxl), x(l, l));
        scale(n - l + 1, 1 / nrmxl, &x(l, l));
        x(l, l) = 1 + x(l, l);
        for (int64_t j = l + 1; j <= p; ++j) {
            // Dividing by the first element suffices because the vector's squared length is twice
            // that element.
            const double t = -dot(n - l + 1, &x(l, l), &x(l, j)) / x(l, l);
            axpy(n - l + 1, t, &x(l, l), &x(l, j));
            if (j < pl || j > pu || qraux[j] == 0) continue;
            // Downdates the norm without a pass over the column: norm 5 and new R entry 3 give tt
            // = 0.64, hence norm 4. The clamp to zero keeps rounding from handing sqrt a negative
            // number.
            double tt = 1 - (std::fabs(x(l, j)) / qraux[j]) * (std::fabs(x(l, j)) / qraux[j]);
            tt = std::fmax(tt, 0.0);
            const double kept = tt;
            // The sum equals 1 exactly when the remaining share is lost in rounding next to the
            // last full norm; the downdated value is then too inaccurate to keep.
            tt = 1 + 0.05 * tt * (qraux[j] / work[j]) * (qraux[j] / work[j]);
            if (tt != 1) {
                qraux[j] = qraux[j] * std::sqrt(kept);
            } else {
                // Too much cancellation: the norm afresh.
                qraux[j] = procs::norm2(n - l, &x(l + 1, j), QR_CUTLO, QR_CUTHI);
                work[j] = qraux[j];
            }
        }
        qraux[l] = x(l, l);
        x(l, l) = -nrmxl;
    }
    for (int64_t j = 1; j <= p; ++j) jd[j - 1] = double(jv[j]);
    return 0;
}

// Applies the decomposition from qrdc to y. The decimal digits of job select the outputs, and a
// nonzero value in the lower four also computes qty, from which b, rsd and xb are built. Job 110
// yields qty, b and rsd.
ORVIK_PROCEDURE int32_t qrsl(void* x_, void* pldx, void* pn, void* pk, void* qraux_, void* y_,
                             void* qy_, void* qty_, void* b_, void* rsd_, void* xb_, void* pjob,
                             void* pinfo) {
    const int64_t ldx = count_of(pldx), n = count_of(pn), k = count_of(pk);
    const int64_t job = count_of(pjob);
    if (n < 1 || k < 1) return 0;
    auto* xs = static_cast<double*>(x_);
    auto x = [&](int64_t i, int64_t j) -> double& { return xs[(i - 1) + (j - 1) * ldx]; };
    const double* qraux = static_cast<const double*>(qraux_) - 1;
    const double* y = static_cast<const double*>(y_) - 1;
    double* qy = static_cast<double*>(qy_) - 1;
    double* qty = static_cast<double*>(qty_) - 1;
    double* b = static_cast<double*>(b_) - 1;
    double* rsd = static_cast<double*>(rsd_) - 1;
    double* xb = static_cast<double*>(xb_) - 1;
    int64_t info = 0;
    const bool cqy = job / 10000 != 0, cqty = job % 10000 != 0, cb = (job % 1000) / 100 != 0,
               cr = (job % 100) / 10 != 0, cxb = job % 10 != 0;
    const int64_t ju = k < n - 1 ? k : n - 1;
    // Applies Householder transformation j to v (rows j..n).
    auto reflect = [&](int64_t j, double* v) {
        // The diagonal holds R, so the vector's first element is swapped in from qraux for the
        // product and R restored afterwards. The matrix is therefore written to during the call,
        // though it ends unchanged.
        const double temp = x(j, j);
        x(j, j) = qraux[j];
        const double t = -dot(n - j + 1, &x(j, j), &v[j]) / x(j, j);
        axpy(n - j + 1, t, &x(j, j), &v[j]);
        x(j, j) = temp;
    };
    if (ju == 0) {
        if (cqy) qy[1] = y[1];
        if (cqty) qty[1] = y[1];
        if (cxb) xb[1] = y[1];
        if (cb) {
            if (x(1, 1) == 0)
                info = 1;
            else
                b[1] = y[1] / x(1, 1);
        }
        if (cr) rsd[1] = 0;
    } else {
        if (cqy) copy(n, y + 1, qy + 1);
        if (cqty) copy(n, y + 1, qty + 1);
        // Q is the product of the reflections in ascending order, so Q times y applies the last
        // one first, and the transpose below runs forward.
        if (cqy)
            for (int64_t j = ju; j >= 1; --j)
                if (qraux[j] != 0) reflect(j, qy);
        if (cqty)
            for (int64_t j = 1; j <= ju; ++j)
                if (qraux[j] != 0) reflect(j, qty);
        // The first k elements of qty feed the solution and the fit, the rest the residual. Each
        // part is padded with zeros and multiplied by Q further down.
        if (cb) copy(k, qty + 1, b + 1);
        if (cxb) copy(k, qty + 1, xb + 1);
        if (cr && k < n) copy(n - k, qty + k + 1, rsd + k + 1);
        if (cxb)
            for (int64_t i = k + 1; i <= n; ++i) xb[i] = 0;
        if (cr)
            for (int64_t i = 1; i <= k; ++i) rsd[i] = 0;
        if (cb)
            for (int64_t j = k; j >= 1; --j) {
                // A zero diagonal stops the back substitution; info names the column, and b[1] to
                // b[j] remain unsolved.
                if (x(j, j) == 0) {
                    info = j;
                    break;
                }
                b[j] = b[j] / x(j, j);
                if (j != 1) axpy(j - 1, -b[j], &x(1, j), b + 1);
            }
        if (cr || cxb)
            for (int64_t j = ju; j >= 1; --j) {
                if (qraux[j] == 0) continue;
                if (cr) reflect(j, rsd);
                if (cxb) reflect(j, xb);
            }
    }
    procs::set_double(pinfo, double(info));
    return 0;
}

ORVIK_PROCEDURE int32_t putf(void* path, void* buffer, void* psize, void* praw, void* pappend,
                             void* pstatus) {
    auto finish = [pstatus](int32_t code) {
        procs::set_double(pstatus, double(code));
        return code;
    };
    procs::set_double(pstatus, 0);
    // A negative count wraps to a huge unsigned one: -1 becomes 4294967295 and is refused with
    // status 4 before the file is opened, so an existing file keeps its contents.
    const auto size = uint32_t(uint64_t(count_of(psize)));
    if (size > 0xFFFFFFEFu) return finish(4);
    const bool append = *static_cast<const double*>(pappend) != 0;
    const bool raw = *static_cast<const double*>(praw) != 0;
    const auto* bytes = static_cast<const char*>(buffer);
    size_t count = size;
    if (!raw) {
        // Unless raw is set, the output ends before the first byte 26.
        if (const void* stop = std::memchr(bytes, 26, count))
            count = size_t(static_cast<const char*>(stop) - bytes);
    }
    FILE* f = std::fopen(static_cast<const char*>(path), append ? "ab" : "wb");
    if (!f) return finish(2);
    // Zero bytes to write also ends in status 3, after fopen has already created or truncated the
    // file.
    const bool written = count > 0 && std::fwrite(bytes, 1, count, f) == count;
    // A failure that only shows when the buffered bytes reach the file is a
    // short write too.
    const bool closed = std::fclose(f) == 0;
    return finish(written && closed ? 0 : 3);
}
