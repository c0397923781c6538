// Reduction of a real matrix to upper Hessenberg form by Householder
// reflections and the accumulation of its orthogonal matrix (the EISPACK
// algorithms orthes and ortran), on row-major storage with row stride n.
#include <cmath>

#include "eigen_kernels.h"

namespace {

struct Rows {
    double* p;
    int64_t n;
    double& operator()(int64_t i, int64_t j) const { return p[(i - 1) * n + (j - 1)]; }
};

} // namespace

void hessenberg_reduce_real(int64_t n, int64_t low, int64_t igh, double* a, double* ort) {
    const Rows A{a, n};
    auto ORT = [ort](int64_t i) -> double& { return ort[i - 1]; };
    for (int64_t m = low + 1; m <= igh - 1; ++m) {
        double h = 0.0;
        ORT(m) = 0.0;
        double scale = 0.0;
        for (int64_t i = m; i <= igh; ++i) scale += std::fabs(A(i, m - 1));
        if (scale == 0.0) continue;
        for (int64_t i = igh; i >= m; --i) {
            ORT(i) = A(i, m - 1) / scale;
            h += ORT(i) * ORT(i);
        }
        const double g = ORT(m) >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
        h -= ORT(m) * g;
        ORT(m) -= g;
        // (I - u u' / h) A on columns m..n, then A (I - u u' / h) on rows
        // 1..igh, the sums taken from the far end as the reflection was.
        for (int64_t j = m; j <= n; ++j) {
            double f = 0.0;
            for (int64_t i = igh; i >= m; --i) f += ORT(i) * A(i, j);
            f /= h;
            for (int64_t i = m; i <= igh; ++i) A(i, j) -= f * ORT(i);
        }
        for (int64_t i = 1; i <= igh; ++i) {
            double f = 0.0;
            for (int64_t j = igh; j >= m; --j) f += ORT(j) * A(i, j);
            f /= h;
            for (int64_t j = m; j <= igh; ++j) A(i, j) -= f * ORT(j);
        }
        ORT(m) *= scale;
        A(m, m - 1) = scale * g;
    }
}

void hessenberg_accumulate_real(int64_t n, int64_t low, int64_t igh, const double* a, double* ort,
                                double* z) {
    const Rows A{const_cast<double*>(a), n};
    const Rows Z{z, n};
    auto ORT = [ort](int64_t i) -> double& { return ort[i - 1]; };
    for (int64_t i = 1; i <= n; ++i)
        for (int64_t j = 1; j <= n; ++j) Z(i, j) = i == j ? 1.0 : 0.0;
    for (int64_t mp = igh - 1; mp >= low + 1; --mp) {
        if (A(mp, mp - 1) == 0.0) continue;
        for (int64_t i = mp + 1; i <= igh; ++i) ORT(i) = A(i, mp - 1);
        for (int64_t j = mp; j <= igh; ++j) {
            double g = 0.0;
            for (int64_t i = mp; i <= igh; ++i) g += ORT(i) * Z(i, j);
            g = (g / ORT(mp)) / A(mp, mp - 1);
            for (int64_t i = mp; i <= igh; ++i) Z(i, j) += g * ORT(i);
        }
    }
}
