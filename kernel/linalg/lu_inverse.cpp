// The engine's own blocked inverse of a real square matrix: the factors of
// lu_factor_blocked, U inverted by column blocks, X L = U^-1 solved from the
// right, then the interchanges undone. It works on the column-major view
// W = A' of the row-major matrix, so the array read in row order ends up
// holding A^-1. Every product is stored before it is added and every sum
// runs in a fixed order (no fused multiply-add), for the same bits everywhere.

#include <cstdlib>
#include <cstring>

#include "linalg.h"
#include "inverse_kernels.h"

namespace {

struct View {
    double* a;
    int64_t n;
    double& operator()(int64_t i, int64_t j) const { return a[j * n + i]; }
    double* col(int64_t j) const { return a + j * n; }
};

// U^-1 in place by column blocks; the multipliers below the diagonal stay.
void invert_upper(const View& W, int64_t n, int64_t nb) {
    for (int64_t J = 0; J < n; J += nb) {
        const int64_t E = J + nb < n ? J + nb : n;
        for (int64_t j = E - 1; j >= J; --j) {
            const double dj = 1.0 / W(j, j);
            W(j, j) = dj;
            for (int64_t i = J; i < j; ++i) W(i, j) = W(i, j) * dj;
            for (int64_t k = j + 1; k < E; ++k) {
                const double t = W(j, k);
                for (int64_t i = J; i < j; ++i) {
                    const double p = W(i, j) * t;
                    W(i, k) = W(i, k) - p;
                }
                W(j, k) = -(t * dj);
            }
        }
        if (J == 0) continue;
        // Rows 0 .. J-1 of the block columns := -V times them.
        for (int64_t c = J; c < E; ++c)
            for (int64_t k = 0; k < J; ++k) {
                const double b = W(k, c);
                for (int64_t i = 0; i < k; ++i) {
                    const double p = W(i, k) * b;
                    W(i, c) = W(i, c) - p;
                }
                W(k, c) = -(W(k, k) * b);
            }
        // ... times the inverted diagonal block Z from the right.
        for (int64_t j = E - 1; j >= J; --j)
            for (int64_t i = 0; i < J; ++i) {
                double s = W(j, j) * W(i, j);
                for (int64_t k = j - 1; k >= J; --k) {
                    const double p = W(k, j) * W(i, k);
                    s = s + p;
                }
                W(i, j) = s;
            }
    }
}

// X L = U^-1 from the right, L the unit lower factor; work holds nb n doubles.
void solve_unit_lower_right(const View& W, int64_t n, int64_t nb, double* work) {
    const int64_t r = n % nb;
    const int64_t single_from = n < nb ? 0 : n - r;
    for (int64_t j = n - 1; j >= single_from; --j) {
        for (int64_t i = j + 1; i < n; ++i) {
            work[i] = W(i, j);
            W(i, j) = 0.0;
        }
        for (int64_t k = j + 1; k < n; ++k) {
            const double l = work[k];
            for (int64_t i = 0; i < n; ++i) {
                const double p = l * W(i, k);
                W(i, j) = W(i, j) - p;
            }
        }
    }
    if (n < nb) return;
    for (int64_t J = n - r - nb; J >= 0; J -= nb) {
        const int64_t E = J + nb;
        auto M = [&](int64_t i, int64_t c) -> double& { return work[(c - J) * n + i]; };
        for (int64_t c = J; c < E; ++c)
            for (int64_t i = c + 1; i < n; ++i) {
                M(i, c) = W(i, c);
                W(i, c) = 0.0;
            }
        if (E < n)
            for (int64_t c = J; c < E; ++c)
                for (int64_t k = E; k < n; ++k) {
                    const double m = M(k, c);
                    for (int64_t i = 0; i < n; ++i) {
                        const double p = W(i, k) * m;
                        W(i, c) = W(i, c) - p;
                    }
                }
        for (int64_t k = J + 1; k < E; ++k)
            for (int64_t j = J; j < k; ++j) {
                const double t = M(k, j);
                for (int64_t i = 0; i < n; ++i) {
                    const double p = W(i, k) * t;
                    W(i, j) = W(i, j) - p;
                }
                for (int64_t m = k + 1; m < E; ++m) {
                    const double p = M(m, k) * t;
                    M(m, j) = M(m, j) - p;
                }
            }
    }
}

} // namespace

int lu_inverse_blocked(double* a, int64_t n, int64_t* pivots, int64_t nb, double* det) {
    if (nb < 1) nb = 1;
    const int64_t words = nb * (n > 0 ? n : 1);
    auto* work = static_cast<double*>(std::malloc(size_t(words) * sizeof(double)));
    if (!work) return -30;
    if (n < 1) {
        if (det) *det = 1.0;
        std::free(work);
        return 0;
    }
    if (lu_factor_blocked(a, n, pivots, nb) >= 0) {
        if (det) *det = 0.0;
        std::free(work);
        return 1;
    }
    const View W{a, n};
    double d = 1.0;
    if (det)
        for (int64_t j = 0; j < n; ++j) d = d * W(j, j);
    invert_upper(W, n, nb);
    solve_unit_lower_right(W, n, nb, work);
    for (int64_t j = n - 1; j >= 0; --j) {
        const int64_t p = pivots[j];
        if (p == j) continue;
        double* cj = W.col(j);
        double* cp = W.col(p);
        for (int64_t i = 0; i < n; ++i) {
            const double t = cj[i];
            cj[i] = cp[i];
            cp[i] = t;
        }
        d = -d;
    }
    if (det) *det = d;
    std::free(work);
    return 0;
}
