// The level-1 kernels of the singular value decompositions: the Givens
// rotation setup, vector scaling and vector exchange, in the form of the
// LINPACK basic linear algebra routines drotg, dscal and dswap.
#include <cmath>
#include <utility>

#include "eigen/eigen_kernels.h"

void plane_rotation_setup(double* a, double* b, double* c, double* s) {
    const double av = *a, bv = *b;
    const double roe = std::fabs(av) > std::fabs(bv) ? av : bv;
    const double scale = std::fabs(av) + std::fabs(bv);
    double r = 0.0;
    if (scale == 0.0) {
        *c = 1.0;
        *s = 0.0;
    } else {
        const double as = av / scale, bs = bv / scale;
        r = scale * std::sqrt(as * as + bs * bs);
        if (roe < 0.0) r = -r;
        *c = av / r;
        *s = bv / r;
    }
    // z encodes the rotation in one number; the zero case gives 1, as the
    // published routine does.
    double z;
    if (std::fabs(av) > std::fabs(bv)) {
        z = *s;
    } else {
        z = *c != 0.0 ? 1.0 / *c : 1.0;
    }
    *a = r;
    *b = z;
}

void scale_vector(int64_t n, double da, double* dx, int64_t incx) {
    if (n <= 0 || incx <= 0) return;
    if (incx != 1) {
        for (int64_t k = 0; k < n; ++k) dx[k * incx] = da * dx[k * incx];
        return;
    }
    const int64_t head = n % 5;
    for (int64_t k = 0; k < head; ++k) dx[k] = da * dx[k];
    for (int64_t k = head; k < n; k += 5) {
        dx[k] = da * dx[k];
        dx[k + 1] = da * dx[k + 1];
        dx[k + 2] = da * dx[k + 2];
        dx[k + 3] = da * dx[k + 3];
        dx[k + 4] = da * dx[k + 4];
    }
}

void swap_vectors(int64_t n, double* dx, int64_t incx, double* dy, int64_t incy) {
    if (n <= 0) return;
    if (incx == 1 && incy == 1) {
        const int64_t head = n % 3;
        for (int64_t k = 0; k < head; ++k) std::swap(dx[k], dy[k]);
        for (int64_t k = head; k < n; k += 3) {
            std::swap(dx[k], dy[k]);
            std::swap(dx[k + 1], dy[k + 1]);
            std::swap(dx[k + 2], dy[k + 2]);
        }
        return;
    }
    int64_t ix = incx < 0 ? (1 - n) * incx : 0;
    int64_t iy = incy < 0 ? (1 - n) * incy : 0;
    for (int64_t k = 0; k < n; ++k, ix += incx, iy += incy) std::swap(dx[ix], dy[iy]);
}
