// Reduction of a complex matrix to upper Hessenberg form by unitary
// (Householder) similarity transformations (the EISPACK algorithm corth), on
// split row-major storage. The reflection data stay below the subdiagonal and
// in ortr, orti, from which the complex QR kernel with vectors rebuilds the
// accumulated transformation.
#include <algorithm>
#include <cmath>

#include "eigen/eigen_kernels.h"

namespace {

// Columns per block of the left transformation: its partial sums live on the
// stack, as the kernel allocates nothing.
constexpr int64_t column_block = 64;

} // namespace

void complex_hessenberg_unitary(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ar,
                                double* ai, double* ortr, double* orti) {
    if (n < 1 || igh - 1 < low + 1) return;
    auto AR = [ar, nm](int64_t i, int64_t j) -> double& { return ar[(i - 1) * nm + (j - 1)]; };
    auto AI = [ai, nm](int64_t i, int64_t j) -> double& { return ai[(i - 1) * nm + (j - 1)]; };
    auto UR = [ortr](int64_t i) -> double& { return ortr[i - 1]; };
    auto UI = [orti](int64_t i) -> double& { return orti[i - 1]; };

    for (int64_t m = low + 1; m <= igh - 1; ++m) {
        double h = 0.0;
        UR(m) = 0.0;
        UI(m) = 0.0;
        double scale = 0.0;
        for (int64_t i = m; i <= igh; ++i)
            scale += std::fabs(AR(i, m - 1)) + std::fabs(AI(i, m - 1));
        if (scale == 0.0) continue;
        for (int64_t i = igh; i >= m; --i) {
            UR(i) = AR(i, m - 1) / scale;
            UI(i) = AI(i, m - 1) / scale;
            h = h + UR(i) * UR(i) + UI(i) * UI(i);
        }
        // The components are divided by scale, so the squares cannot overflow.
        double g = std::sqrt(h);
        const double f = std::sqrt(UR(m) * UR(m) + UI(m) * UI(m));
        if (f == 0.0) {
            UR(m) = g;
            AR(m, m - 1) = scale;
        } else {
            h += f * g;
            g /= f;
            UR(m) *= 1.0 + g;
            UI(m) *= 1.0 + g;
        }
        // (I - u u^H / h) A, over columns m..n, in blocks of columns whose
        // sums run along the rows (contiguous memory); each column's sum still
        // runs over i = igh down to m.
        for (int64_t j0 = m; j0 <= n; j0 += column_block) {
            const int64_t width = std::min<int64_t>(column_block, n - j0 + 1);
            double fr[column_block], fi[column_block];
            for (int64_t k = 0; k < width; ++k) fr[k] = fi[k] = 0.0;
            for (int64_t i = igh; i >= m; --i) {
                const double ur = UR(i), ui = UI(i);
                const double* r = &AR(i, j0);
                const double* q = &AI(i, j0);
                for (int64_t k = 0; k < width; ++k) {
                    fr[k] = fr[k] + ur * r[k] + ui * q[k];
                    fi[k] = fi[k] + ur * q[k] - ui * r[k];
                }
            }
            for (int64_t k = 0; k < width; ++k) {
                fr[k] /= h;
                fi[k] /= h;
            }
            for (int64_t i = m; i <= igh; ++i) {
                const double ur = UR(i), ui = UI(i);
                double* r = &AR(i, j0);
                double* q = &AI(i, j0);
                for (int64_t k = 0; k < width; ++k) {
                    r[k] = r[k] - fr[k] * ur + fi[k] * ui;
                    q[k] = q[k] - fr[k] * ui - fi[k] * ur;
                }
            }
        }
        // ... (I - u u^H / h), over rows 1..igh.
        for (int64_t i = 1; i <= igh; ++i) {
            double fr = 0.0, fi = 0.0;
            for (int64_t j = igh; j >= m; --j) {
                fr = fr + UR(j) * AR(i, j) - UI(j) * AI(i, j);
                fi = fi + UR(j) * AI(i, j) + UI(j) * AR(i, j);
            }
            fr /= h;
            fi /= h;
            for (int64_t j = m; j <= igh; ++j) {
                AR(i, j) = AR(i, j) - fr * UR(j) - fi * UI(j);
                AI(i, j) = AI(i, j) + fr * UI(j) - fi * UR(j);
            }
        }
        UR(m) *= scale;
        UI(m) *= scale;
        AR(m, m - 1) *= -g;
        AI(m, m - 1) *= -g;
    }
}
