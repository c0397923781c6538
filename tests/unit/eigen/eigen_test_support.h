// What the eigen kernels' tests share: the splitmix64 stream that builds the
// same matrices as make_spectra.py, the matrix kinds of the reference table,
// norms, and the comparison of a computed spectrum with a reference one as
// sets within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <iterator>
#include <vector>

namespace eigen_test {

using cplx = std::complex<double>;
constexpr double eps = 2.220446049250313e-16;

class Stream {
  public:
    explicit Stream(uint64_t seed) : state_(seed) {}
    uint64_t next_u64() {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // k * 2^-52 - 1, exact, in [-1, 1).
    double next() { return std::ldexp(static_cast<double>(next_u64() >> 11), -52) - 1.0; }

  private:
    uint64_t state_;
};

enum class Kind {
    RealGeneral,
    ComplexGeneral,
    Symmetric,
    Hermitian,
    GradedSymmetric,
    MildGradedSymmetric,
    GradedGeneral,
    RealSingular,
    ComplexSingular
};

struct ReferenceSpectrum {
    Kind kind;
    int64_t n, p;
    uint64_t seed;
    std::vector<double> re, im;
};

// A complex matrix in split row-major storage.
struct SplitMatrix {
    int64_t rows, cols;
    std::vector<double> re, im;
    SplitMatrix(int64_t r, int64_t c) : rows(r), cols(c), re(r * c, 0.0), im(r * c, 0.0) {}
    cplx at(int64_t i, int64_t j) const { return {re[i * cols + j], im[i * cols + j]}; }
    void set(int64_t i, int64_t j, cplx v) {
        re[i * cols + j] = v.real();
        im[i * cols + j] = v.imag();
    }
};

inline std::vector<double> real_general(int64_t n, uint64_t seed) {
    Stream s(seed);
    std::vector<double> a(n * n);
    for (double& x : a) x = s.next();
    return a;
}

inline std::vector<double> real_rect(int64_t n, int64_t p, uint64_t seed) {
    Stream s(seed);
    std::vector<double> a(n * p);
    for (double& x : a) x = s.next();
    return a;
}

inline SplitMatrix complex_rect(int64_t n, int64_t p, uint64_t seed) {
    Stream s(seed);
    SplitMatrix a(n, p);
    for (double& x : a.re) x = s.next();
    for (double& x : a.im) x = s.next();
    return a;
}

inline std::vector<double> symmetric(int64_t n, uint64_t seed) {
    Stream s(seed);
    std::vector<double> a(n * n);
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j <= i; ++j) a[i * n + j] = a[j * n + i] = s.next();
    }
    return a;
}

inline SplitMatrix hermitian(int64_t n, uint64_t seed) {
    Stream s(seed);
    SplitMatrix a(n, n);
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < i; ++j) {
            const double re = s.next(), im = s.next();
            a.set(i, j, {re, im});
            a.set(j, i, {re, -im});
        }
        a.set(i, i, {s.next(), 0.0});
    }
    return a;
}

// Exponents from -span to span: with span 249 the graded matrices' entries lie
// between about 1e-150 and 1e150.
inline std::vector<int> grade_exponents(int64_t n, int span) {
    std::vector<int> k(n, 0);
    for (int64_t i = 0; n > 1 && i < n; ++i) {
        k[i] = static_cast<int>(-span + (2 * span * i) / (n - 1));
    }
    return k;
}

inline std::vector<double> graded_symmetric(int64_t n, uint64_t seed, int span = 249) {
    std::vector<double> a = symmetric(n, seed);
    const std::vector<int> k = grade_exponents(n, span);
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) a[i * n + j] = std::ldexp(a[i * n + j], k[i] + k[j]);
    }
    return a;
}

inline std::vector<double> graded_general(int64_t n, uint64_t seed) {
    std::vector<double> a = real_general(n, seed);
    const std::vector<int> k = grade_exponents(n, 249);
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) a[i * n + j] = std::ldexp(a[i * n + j], k[i] - k[j]);
    }
    return a;
}

inline double frobenius(const std::vector<double>& a) {
    double s = 0.0;
    for (double x : a) s += x * x;
    return std::sqrt(s);
}

inline double frobenius(const SplitMatrix& a) {
    double s = 0.0;
    for (size_t k = 0; k < a.re.size(); ++k) s += a.re[k] * a.re[k] + a.im[k] * a.im[k];
    return std::sqrt(s);
}

// Every reference value has a distinct computed value within tol (a greedy
// nearest match, which suits well-separated spectra and clusters smaller than
// tol alike).
inline void expect_same_spectrum(const std::vector<cplx>& computed,
                                 const std::vector<cplx>& reference, double tol) {
    ASSERT_EQ(computed.size(), reference.size());
    std::vector<bool> used(computed.size(), false);
    for (const cplx& r : reference) {
        double best = HUGE_VAL;
        size_t at = 0;
        for (size_t k = 0; k < computed.size(); ++k) {
            if (used[k]) continue;
            const double d = std::abs(computed[k] - r);
            if (d < best) {
                best = d;
                at = k;
            }
        }
        EXPECT_LE(best, tol) << "reference eigenvalue " << r.real() << " + " << r.imag() << "i";
        used[at] = true;
    }
}

inline std::vector<cplx> reference_values(const ReferenceSpectrum& c) {
    std::vector<cplx> v;
    for (size_t k = 0; k < c.re.size(); ++k) v.emplace_back(c.re[k], c.im[k]);
    return v;
}

// The spectra of make_spectra.py.
inline const std::vector<ReferenceSpectrum>& reference_table() {
    static
#include "reference_spectra.inc"
        static const std::vector<ReferenceSpectrum>
            table(std::begin(reference_spectra), std::end(reference_spectra));
    return table;
}

inline std::vector<const ReferenceSpectrum*> reference_cases(Kind kind) {
    std::vector<const ReferenceSpectrum*> out;
    for (const ReferenceSpectrum& c : reference_table()) {
        if (c.kind == kind) out.push_back(&c);
    }
    return out;
}

// The identity of order n, row-major.
inline std::vector<double> identity(int64_t n) {
    std::vector<double> z(n * n, 0.0);
    for (int64_t i = 0; i < n; ++i) z[i * n + i] = 1.0;
    return z;
}

// max |(Z^T Z - I)(i, j)| over the n columns of the real row-major z.
inline double orthogonality_defect(const std::vector<double>& z, int64_t rows, int64_t cols) {
    double worst = 0.0;
    for (int64_t i = 0; i < cols; ++i) {
        for (int64_t j = 0; j < cols; ++j) {
            double s = 0.0;
            for (int64_t k = 0; k < rows; ++k) s += z[k * cols + i] * z[k * cols + j];
            worst = std::max(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
        }
    }
    return worst;
}

} // namespace eigen_test
