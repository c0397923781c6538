// Moving array data between the engine's layouts and those of numerical
// code: padding an N-dimensional array for a Fourier transform (fftpaddll),
// a radix-2 N-dimensional transform on split complex storage (fftmdll),
// split to interleaved complex storage and back (otof, ftoo), and in-place
// transposition of a real or complex matrix (trans, ctrans). The last four
// take 64-bit integer counts, as the LAPACK drivers call them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/procedures.h"

namespace {

int64_t count_of(const void* p) {
    return procs::to_count(*static_cast<const double*>(p));
}
int64_t integer_of(const void* p) {
    int64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The transform of Danielson and Lanczos on a 1-based interleaved array
// reached through at(i): dimensions from the last to the first, each by
// bit reversal and butterflies with the trigonometric recurrence.
template <class At>
void transform(At&& at, const int64_t* sizes, int64_t dims, int64_t total, double sign) {
    int64_t nprev = 1;
    for (int64_t dim = dims - 1; dim >= 0; --dim) {
        const int64_t n = sizes[dim];
        const int64_t nrem = total / (n * nprev);
        const int64_t ip1 = nprev << 1;
        const int64_t ip2 = ip1 * n;
        const int64_t ip3 = ip2 * nrem;
        int64_t i2rev = 1;
        for (int64_t i2 = 1; i2 <= ip2; i2 += ip1) {
            if (i2 < i2rev)
                for (int64_t i1 = i2; i1 <= i2 + ip1 - 2; i1 += 2)
                    for (int64_t i3 = i1; i3 <= ip3; i3 += ip2) {
                        const int64_t i3rev = i2rev + i3 - i2;
                        std::swap(at(i3), at(i3rev));
                        std::swap(at(i3 + 1), at(i3rev + 1));
                    }
            int64_t ibit = ip2 >> 1;
            while (ibit >= ip1 && i2rev > ibit) {
                i2rev -= ibit;
                ibit >>= 1;
            }
            i2rev += ibit;
        }
        for (int64_t ifp1 = ip1; ifp1 < ip2;) {
            const int64_t ifp2 = ifp1 << 1;
            const double theta = sign * 6.28318530717959 / double(ifp2 / ip1);
            const double half = std::sin(0.5 * theta);
            const double wpr = -2.0 * half * half;
            const double wpi = std::sin(theta);
            double wr = 1.0, wi = 0.0;
            for (int64_t i3 = 1; i3 <= ifp1; i3 += ip1) {
                for (int64_t i1 = i3; i1 <= i3 + ip1 - 2; i1 += 2)
                    for (int64_t i2 = i1; i2 <= ip3; i2 += ifp2) {
                        const int64_t k1 = i2, k2 = k1 + ifp1;
                        const double tr = wr * at(k2) - wi * at(k2 + 1);
                        const double ti = wr * at(k2 + 1) + wi * at(k2);
                        at(k2) = at(k1) - tr;
                        at(k2 + 1) = at(k1 + 1) - ti;
                        at(k1) += tr;
                        at(k1 + 1) += ti;
                    }
                const double w = wr;
                wr = wr * wpr - wi * wpi + wr;
                wi = wi * wpr + w * wpi + wi;
            }
            ifp1 = ifp2;
        }
        nprev *= n;
    }
}

// In-place transposition of a column-major m x n matrix into row-major
// order by following the cycles of the permutation x -> m x mod (mn - 1),
// marking visited positions in the caller's move array.
template <class T>
void transpose(T* a, int64_t m, int64_t n, int64_t mn, double* move, int64_t iwrk,
               int64_t* status) {
    if (m <= 1 || n <= 1) {
        *status = 0;
        return;
    }
    if (mn != m * n) {
        *status = -1;
        return;
    }
    if (iwrk < 1) {
        *status = -2;
        return;
    }
    if (m == n) {
        for (int64_t r = 0; r < n; ++r)
            for (int64_t c = r + 1; c < n; ++c) std::swap(a[r + c * n], a[c + r * n]);
        *status = 0;
        return;
    }
    const int64_t k = mn - 1;
    auto source = [&](int64_t x) { return m * x - k * (x / n); };
    for (int64_t i = 0; i < iwrk; ++i) move[i] = 0.0;
    for (int64_t i = 1; i < iwrk && i < k; ++i)
        if (source(i) == i) move[i] = 1.0;
    // Positions 0 and mn - 1 and the other fixed points: gcd(m - 1, n - 1) + 1.
    int64_t r2 = m - 1, r1 = n - 1;
    while (r1 != 0) {
        const int64_t r0 = r2 % r1;
        r2 = r1;
        r1 = r0;
    }
    int64_t placed = 1 + r2;
    int64_t i = 1;
    int64_t im = m;
    for (;;) {
        // Rearrange the cycle through i and its companion through k - i.
        int64_t i1 = i;
        const int64_t kmi = k - i;
        T b = a[i1];
        int64_t i1c = kmi;
        T c = a[i1c];
        for (;;) {
            const int64_t i2 = source(i1);
            const int64_t i2c = k - i2;
            if (i1 < iwrk) move[i1] = 2.0;
            if (i1c < iwrk) move[i1c] = 2.0;
            placed += 2;
            if (i2 == i) break;
            if (i2 == kmi) {
                std::swap(b, c);
                break;
            }
            a[i1] = a[i2];
            a[i1c] = a[i2c];
            i1 = i2;
            i1c = i2c;
        }
        a[i1] = b;
        a[i1c] = c;
        if (placed >= mn) {
            *status = 0;
            return;
        }
        // The next cycle start: unmarked within the move array, or beyond
        // it one whose cycle meets no smaller position.
        for (;;) {
            const int64_t max = k - i;
            ++i;
            if (i > max) {
                *status = i;
                return;
            }
            im += m;
            if (im > k) im -= k;
            int64_t i2 = im;
            if (i == i2) continue;
            if (i < iwrk) {
                if (move[i] == 0.0) break;
                continue;
            }
            while (i2 > i && i2 < max) i2 = source(i2);
            if (i2 == i) break;
        }
    }
}

struct Complex16 {
    double re, im;
};

} // namespace

ORVIK_PROCEDURE int32_t fftpaddll(void* out, void* padded, void* in, void* sizes, void* counter,
                                  void* pd) {
    const int64_t d = count_of(pd);
    auto* o = static_cast<double*>(out);
    const auto* x = static_cast<const double*>(in);
    if (d < 1) {
        o[0] = x[0];
        return 0;
    }
    auto* p = static_cast<double*>(padded);
    const auto* s = static_cast<const double*>(sizes);
    auto* c = static_cast<double*>(counter);
    int64_t total = 1;
    for (int64_t i = 0; i < d; ++i) total *= procs::to_count(s[i]);
    double old = p[d - 1];
    p[d - 1] = 1;
    for (int64_t j = d - 2; j >= 0; --j) {
        const double here = p[j];
        p[j] = p[j + 1] * old;
        old = here;
    }
    c[0] = -1;
    for (int64_t k = 0; k < total; ++k) {
        c[0] += 1;
        for (int64_t i = 0; i + 1 < d && c[i] >= double(procs::to_count(s[i])); ++i) {
            c[i] = 0;
            c[i + 1] += 1;
        }
        double at = 0;
        for (int64_t i = 0; i < d; ++i) at += c[i] * p[d - 1 - i];
        o[procs::to_count(at)] = x[k];
    }
    return 0;
}

ORVIK_PROCEDURE int32_t fftmdll(void* data, void* sizes, void* pd, void* psign) {
    const int64_t d = count_of(pd);
    if (d < 1) return 0;
    auto* s = static_cast<double*>(sizes);
    // The bit reversal assumes powers of two: any other size would move
    // elements outside the data, so such a call changes nothing.
    int64_t total = 1;
    for (int64_t i = 0; i < d; ++i) {
        const int64_t n = procs::to_count(s[i]);
        if (n < 1 || (n & (n - 1)) != 0 || __builtin_mul_overflow(total, n, &total) ||
            total > (INT64_MAX >> 2))
            return 1;
    }
    auto* as_integers = static_cast<int64_t*>(sizes);
    for (int64_t i = 0; i < d; ++i) {
        const int64_t n = procs::to_count(s[i]);
        std::memcpy(&as_integers[i], &n, sizeof n);
    }
    auto* re = static_cast<double*>(data);
    double* im = re + total;
    auto at = [re, im](int64_t i) -> double& {
        return (i & 1) ? re[(i + 1) / 2 - 1] : im[i / 2 - 1];
    };
    transform(at, as_integers, d, total, *static_cast<const double*>(psign));
    return 0;
}

ORVIK_PROCEDURE int32_t otof(void* data, void* work, void* pn) {
    const int64_t n = integer_of(pn);
    auto* a = static_cast<double*>(data);
    auto* w = static_cast<double*>(work);
    if (n < 1) return 0;
    std::memcpy(w, a + n, size_t(n) * sizeof(double));
    for (int64_t j = n - 1; j >= 1; --j) a[2 * j] = a[j];
    for (int64_t j = 0; j < n; ++j) a[2 * j + 1] = w[j];
    return 0;
}

ORVIK_PROCEDURE int32_t ftoo(void* data, void* work, void* pn) {
    const int64_t n = integer_of(pn);
    auto* a = static_cast<double*>(data);
    auto* w = static_cast<double*>(work);
    if (n < 1) return 0;
    for (int64_t j = 0; j < n; ++j) w[j] = a[2 * j + 1];
    for (int64_t j = 1; j < n; ++j) a[j] = a[2 * j];
    std::memcpy(a + n, w, size_t(n) * sizeof(double));
    return 0;
}

ORVIK_PROCEDURE int32_t trans(void* a, void* m, void* n, void* mn, void* move, void* iwrk,
                              void* status) {
    int64_t st = 0;
    transpose(static_cast<double*>(a), integer_of(m), integer_of(n), integer_of(mn),
              static_cast<double*>(move), integer_of(iwrk), &st);
    std::memcpy(status, &st, sizeof st);
    return 0;
}

ORVIK_PROCEDURE int32_t ctrans(void* a, void* m, void* n, void* mn, void* move, void* iwrk,
                               void* status) {
    int64_t st = 0;
    transpose(static_cast<Complex16*>(a), integer_of(m), integer_of(n), integer_of(mn),
              static_cast<double*>(move), integer_of(iwrk), &st);
    std::memcpy(status, &st, sizeof st);
    return 0;
}
