// Reduction of a real general matrix to upper Hessenberg form by stabilised
// elementary similarity transformations, and the accumulation of those
// transformations (the EISPACK algorithms elmhes and eltran), on row-major
// storage with 1-based indices inside.
#include <cmath>
#include <utility>

#include "eigen/eigen_kernels.h"

// Gauss elimination turns each column into Hessenberg form, and every row operation is paired with
// its inverse on the columns so that the eigenvalues stay the same. The multipliers stay in a
// below the subdiagonal and the row exchanges go to pivot_rows. hessenberg_accumulate needs both
// unchanged, with the same low and igh, to build the transformation in z.
void hessenberg_eliminate(int64_t nm, int64_t n, int64_t low, int64_t igh, double* a,
                          int64_t* pivot_rows) {
    if (n < 1) return;
    auto A = [a, nm](int64_t i, int64_t j) -> double& { return a[(i - 1) * nm + (j - 1)]; };
    for (int64_t m = low + 1; m <= igh - 1; ++m) {
        const int64_t c = m - 1;
        double x = 0.0;
        int64_t i = m;
        for (int64_t j = m; j <= igh; ++j) {
            if (std::fabs(A(j, c)) > std::fabs(x)) {
                x = A(j, c);
                i = j;
            }
        }
        pivot_rows[m - 1] = i;
        if (i != m) {
            for (int64_t j = c; j <= n; ++j) std::swap(A(i, j), A(m, j));
            for (int64_t j = 1; j <= igh; ++j) std::swap(A(j, i), A(j, m));
        }
        if (x == 0.0) continue;
        for (int64_t r = m + 1; r <= igh; ++r) {
            double y = A(r, c);
            if (y == 0.0) continue;
            y /= x;
            A(r, c) = y;
            for (int64_t j = m; j <= n; ++j) A(r, j) -= y * A(m, j);
            // Subtracting y times row m from row r is matched by adding y times column r to column
            // m; without it this would not be a similarity.
            for (int64_t j = 1; j <= igh; ++j) A(j, m) += y * A(j, r);
        }
    }
}

void hessenberg_accumulate(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* a,
                           const int64_t* pivot_rows, double* z) {
    if (n < 1) return;
    auto A = [a, nm](int64_t i, int64_t j) { return a[(i - 1) * nm + (j - 1)]; };
    auto Z = [z, nm](int64_t i, int64_t j) -> double& { return z[(i - 1) * nm + (j - 1)]; };
    for (int64_t i = 1; i <= n; ++i) {
        for (int64_t j = 1; j <= n; ++j) Z(i, j) = 0.0;
        Z(i, i) = 1.0;
    }
    if (igh - low < 2) return;
    // The steps are undone from last to first, so row mp is still a unit row here. The exchange
    // can therefore copy row i up and leave a unit row behind.
    for (int64_t mp = igh - 1; mp >= low + 1; --mp) {
        for (int64_t i = mp + 1; i <= igh; ++i) Z(i, mp) = A(i, mp - 1);
        const int64_t i = pivot_rows[mp - 1];
        if (i == mp) continue;
        for (int64_t j = mp; j <= igh; ++j) {
            Z(mp, j) = Z(i, j);
            Z(i, j) = 0.0;
        }
        Z(i, mp) = 1.0;
    }
}
