// The balancing kernels (balance_kernels.h): the real and the complex matrix
// share one walk over a block list, so that every exchange and scaling falls
// on the real block and, for a complex matrix, on the imaginary block alike.
#include "balance_kernels.h"

#include <cmath>
#include <utility>

namespace {

struct Blocks {
    double* re;
    double* im; // null for a real matrix
    int64_t nm;
    double& at(double* b, int64_t i, int64_t j) const { return b[(i - 1) * nm + (j - 1)]; }
    // An entry counts as zero when its parts compare equal to zero; a NaN
    // counts as non-zero.
    bool zero(int64_t i, int64_t j) const {
        if (!(at(re, i, j) == 0.0)) return false;
        return !im || at(im, i, j) == 0.0;
    }
    double magnitude_add(double sum, int64_t i, int64_t j) const {
        sum += std::fabs(at(re, i, j));
        if (im) sum += std::fabs(at(im, i, j));
        return sum;
    }
    // Exchange of j with m: columns in rows 1..l, then rows in columns k..n.
    void exchange(int64_t j, int64_t m, int64_t k, int64_t l, int64_t n) const {
        for (double* b : {re, im}) {
            if (!b) continue;
            for (int64_t i = 1; i <= l; ++i) std::swap(at(b, i, j), at(b, i, m));
            for (int64_t i = k; i <= n; ++i) std::swap(at(b, j, i), at(b, m, i));
        }
    }
    void scale(int64_t i, double f, int64_t k, int64_t l, int64_t n) const {
        const double g = 1.0 / f;
        for (double* b : {re, im}) {
            if (!b) continue;
            for (int64_t j = k; j <= n; ++j) at(b, i, j) *= g;
            for (int64_t j = 1; j <= l; ++j) at(b, j, i) *= f;
        }
    }
};

// With report_reached, a NaN stop still stores the low and igh reached, so
// that the caller knows which exchanges and scalings were applied.
int balance(const Blocks& a, int64_t n, int64_t* low, int64_t* igh, double* scale,
            bool report_reached) {
    int64_t k = 1, l = n;
    auto nan_met = [&] {
        if (report_reached) {
            *low = k;
            *igh = l;
        }
        return 1;
    };
    // Rows isolating an eigenvalue go to the bottom.
    bool more = l >= 1;
    while (more) {
        int64_t found = 0;
        for (int64_t j = l; j >= 1 && !found; --j) {
            bool isolated = true;
            for (int64_t i = 1; i <= l && isolated; ++i)
                if (i != j && !a.zero(j, i)) isolated = false;
            if (isolated) found = j;
        }
        if (!found) break;
        scale[l - 1] = double(found);
        if (found != l) a.exchange(found, l, k, l, n);
        if (l == 1) {
            *low = k;
            *igh = l;
            return 0;
        }
        --l;
    }
    if (l < 1) {
        *low = k;
        *igh = l;
        return 0;
    }
    // Columns isolating an eigenvalue go to the left.
    for (;;) {
        int64_t found = 0;
        for (int64_t j = k; j <= l && !found; ++j) {
            bool isolated = true;
            for (int64_t i = k; i <= l && isolated; ++i)
                if (i != j && !a.zero(i, j)) isolated = false;
            if (isolated) found = j;
        }
        if (!found) break;
        scale[k - 1] = double(found);
        if (found != k) a.exchange(found, k, k, l, n);
        ++k;
    }
    for (int64_t i = k; i <= l; ++i) scale[i - 1] = 1.0;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int64_t i = k; i <= l; ++i) {
            double c = 0.0, r = 0.0;
            for (int64_t j = k; j <= l; ++j) {
                if (j == i) continue;
                c = a.magnitude_add(c, j, i);
                r = a.magnitude_add(r, i, j);
            }
            if (c == 0.0 || r == 0.0) continue;
            const double s = c + r;
            double f = 1.0;
            const double g = r * 0.5;
            if (std::isnan(g) || std::isnan(c)) return nan_met();
            // An infinite sum has no power of 2 that balances it: the index
            // stays unscaled, and so does one whose sum overflows on the way.
            if (std::isinf(c) || std::isinf(r)) continue;
            while (!(c >= g)) {
                c *= 4.0;
                f += f;
                if (std::isnan(c)) return nan_met();
            }
            if (std::isinf(c)) continue;
            while (!(r + r > c)) {
                c *= 0.25;
                f *= 0.5;
            }
            if ((c + r) / f >= 0.95 * s) continue;
            scale[i - 1] *= f;
            a.scale(i, f, k, l, n);
            changed = true;
        }
    }
    *low = k;
    *igh = l;
    return 0;
}

void balance_back(double* zr, double* zi, int64_t nm, int64_t n, int64_t low, int64_t igh,
                  const double* scale, int64_t m) {
    if (m == 0) return;
    auto row = [&](double* b, int64_t i) { return b + (i - 1) * nm; };
    if (igh > low && m >= 1)
        for (int64_t i = low; i <= igh; ++i) {
            const double s = scale[i - 1];
            for (double* b : {zr, zi}) {
                if (!b) continue;
                double* p = row(b, i);
                for (int64_t j = 0; j < m; ++j) p[j] *= s;
            }
        }
    if (n < 1) return;
    for (int64_t ii = 1; ii <= n; ++ii) {
        if (ii >= low && ii <= igh) continue;
        const int64_t i = ii < low ? low - ii : ii;
        const auto k = int64_t(scale[i - 1]);
        if (k == i || m < 1) continue;
        for (double* b : {zr, zi}) {
            if (!b) continue;
            double* p = row(b, i);
            double* q = row(b, k);
            for (int64_t j = 0; j < m; ++j) std::swap(p[j], q[j]);
        }
    }
}

} // namespace

int balance_real(int64_t nm, int64_t n, double* a, int64_t* low, int64_t* igh, double* scale) {
    return balance(Blocks{a, nullptr, nm}, n, low, igh, scale, false);
}

void balance_back_real(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* scale,
                       int64_t m, double* z) {
    balance_back(z, nullptr, nm, n, low, igh, scale, m);
}

int balance_complex(int64_t nm, int64_t n, double* ar, double* ai, int64_t* low, int64_t* igh,
                    double* scale) {
    return balance(Blocks{ar, ai, nm}, n, low, igh, scale, false);
}

void balance_back_complex(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* scale,
                          int64_t m, double* zr, double* zi) {
    balance_back(zr, zi, nm, n, low, igh, scale, m);
}

int balance_real_reached(int64_t nm, int64_t n, double* a, int64_t* low, int64_t* igh,
                         double* scale) {
    return balance(Blocks{a, nullptr, nm}, n, low, igh, scale, true);
}

int balance_complex_reached(int64_t nm, int64_t n, double* ar, double* ai, int64_t* low,
                            int64_t* igh, double* scale) {
    return balance(Blocks{ar, ai, nm}, n, low, igh, scale, true);
}
