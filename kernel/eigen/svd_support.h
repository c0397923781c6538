// What the two singular value kernels share: the scaled Euclidean norm, the
// dot product, the overflow-safe modulus, the classification of the
// bidiagonal matrix that picks the next step of the QR iteration, and the
// start of a Golub-Kahan sweep.
#pragma once

#include <cmath>
#include <cstdint>

namespace svd_support {

// The Euclidean norm of values fed one by one, scaled by the largest
// magnitude so far so that no square overflows or underflows.
class ScaledNorm {
  public:
    void add(double x) {
        if (x == 0.0) return;
        const double ax = std::fabs(x);
        if (scale_ < ax) {
            const double r = scale_ / ax;
            ssq_ = 1.0 + ssq_ * r * r;
            scale_ = ax;
        } else {
            const double r = ax / scale_;
            ssq_ += r * r;
        }
    }
    double value() const { return scale_ * std::sqrt(ssq_); }

  private:
    double scale_ = 0.0;
    double ssq_ = 1.0;
};

// The norm of n consecutive doubles.
inline double euclid_norm(int64_t n, const double* x) {
    ScaledNorm norm;
    for (int64_t i = 0; i < n; ++i) norm.add(x[i]);
    return norm.value();
}

// The dot product of n consecutive doubles, summed in index order.
inline double vector_dot(int64_t n, const double* x, const double* y) {
    double sum = 0.0;
    for (int64_t i = 0; i < n; ++i) sum += x[i] * y[i];
    return sum;
}

// The modulus of a + bi without overflow in the squares; NaN when either part
// is NaN or both are infinite.
inline double safe_hypot(double a, double b) {
    const double x = std::fabs(a), y = std::fabs(b);
    const double large = x < y ? y : x;
    const double small = x < y ? x : y;
    if (small == 0.0) return large;
    const double r = small / large;
    return large * std::sqrt(1.0 + r * r);
}

enum class BidiagonalCase { NegligibleLast, Split, Sweep, Converged };

// Looks at the unreduced part of order m of the bidiagonal matrix (abs_s(i),
// abs_e(i) the magnitudes of its diagonal and superdiagonal): a negligible
// e(l) is zeroed and splits the matrix; inside the block above it, a
// negligible s(ls) is zeroed and chooses deflation (ls = m) or a split
// (ls < m); otherwise a QR sweep. *l receives the first index of the block
// the chosen step works on. Every test compares a sum with one of its terms.
template <class AbsS, class AbsE, class ZeroS, class ZeroE>
BidiagonalCase classify_bidiagonal(int64_t m, int64_t* l_out, AbsS abs_s, AbsE abs_e, ZeroS zero_s,
                                   ZeroE zero_e) {
    int64_t l = m - 1;
    for (; l >= 1; --l) {
        const double test = abs_s(l) + abs_s(l + 1);
        if (test + abs_e(l) == test) {
            zero_e(l);
            break;
        }
    }
    if (l == m - 1) {
        *l_out = l + 1;
        return BidiagonalCase::Converged;
    }
    int64_t ls = m;
    for (; ls >= l + 1; --ls) {
        double test = 0.0;
        if (ls != m) test += abs_e(ls);
        if (ls != l + 1) test += abs_e(ls - 1);
        if (test + abs_s(ls) == test) {
            zero_s(ls);
            break;
        }
    }
    BidiagonalCase kind;
    if (ls == l) {
        kind = BidiagonalCase::Sweep;
    } else if (ls == m) {
        kind = BidiagonalCase::NegligibleLast;
    } else {
        kind = BidiagonalCase::Split;
        l = ls;
    }
    *l_out = l + 1;
    return kind;
}

// The first rotation's operands f and g of a sweep on the block l..m, with
// the shift from the trailing 2 x 2 block subtracted; every value is divided
// by scale first.
inline void golub_kahan_start(double scale, double s_m, double s_m1, double e_m1, double s_l,
                              double e_l, double* f, double* g) {
    const double sm = s_m / scale, smm1 = s_m1 / scale, emm1 = e_m1 / scale;
    const double sl = s_l / scale, el = e_l / scale;
    const double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
    const double c = (sm * emm1) * (sm * emm1);
    double shift = 0.0;
    if (b != 0.0 || c != 0.0) {
        shift = std::sqrt(b * b + c);
        if (b < 0.0) shift = -shift;
        shift = c / (b + shift);
    }
    *f = (sl + sm) * (sl - sm) - shift;
    *g = sl * el;
}

} // namespace svd_support
