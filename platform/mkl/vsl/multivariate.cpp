// Multivariate normal vectors: mean + L z for z of independent standard
// normal numbers by inversion, with L the lower triangle of a row-major
// d x d factor in full storage (the upper triangle is never read).
#include "draw_one.h"
#include "mkl_vsl_variates.h"

namespace mkl {

int vdRngGaussianMV(int method, VslStream* stream, int n, double* r, int dimen, int mstorage,
                    const double* a, const double* t) {
    if (!stream || (n > 0 && (!r || !a || !t))) return VSL_ERROR_NULL_PTR;
    if (n < 0) return VSL_RNG_ERROR_BAD_N;
    if (method != VSL_RNG_METHOD_GAUSSIANMV_ICDF || mstorage != VSL_MATRIX_STORAGE_FULL ||
        dimen < 1)
        return VSL_ERROR_BADARGS;
    const int64_t d = dimen;
    for (int64_t k = 0; k < n; ++k) {
        double* x = r + k * d;
        // The d normal numbers of the vector, then x := mean + L z from the
        // last row up, so each z_j is read before its slot is overwritten.
        if (int st = vdRngGaussian(VSL_RNG_METHOD_GAUSSIAN_ICDF, stream, dimen, x, 0.0, 1.0))
            return st;
        for (int64_t i = d - 1; i >= 0; --i) {
            double s = a[i];
            for (int64_t j = 0; j <= i; ++j) s += t[i * d + j] * x[j];
            x[i] = s;
        }
    }
    return VSL_STATUS_OK;
}

} // namespace mkl
