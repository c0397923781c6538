// The ARPACK driver: reverse communication with dnaupd, the Ritz values and
// vectors from dneupd, and the spreading of complex Ritz vector pairs into
// conjugate columns.
#include "sparse_eigs.h"

#include <arpack/arpack.h>

#include <cstring>
#include <new>
#include <vector>

#include "sparse_products.h"

namespace {

// 2^31 is the first count that no longer fits ARPACK's 32-bit int, so the size tests use >=
// against it.
constexpr int64_t INT_LIMIT = int64_t(1) << 31;

// y points into ARPACK's work array and still holds old numbers, so it is cleared before the
// product is formed there.
void operator_apply(sparseMatrix* A, int64_t n, const double* x, double* y) {
    std::memset(y, 0, size_t(n) * sizeof(double));
    sparse_times_vector_alpha_real(SPARSE_NO_TRANSPOSE, A, x, 1, y, 1, 1.0);
}

} // namespace

int sp_eigs_arpack(int64_t n, int64_t nev, int64_t ncv, int64_t maxit, const char which[2],
                   sparseMatrix* A, double* values, double* vectors, double tol) {
    // This is the workspace length dnaupd asks for: ncv = 20 gives 3 * 400 + 120 = 1320. Because
    // it grows with the square, it caps ncv at 26753, far below INT_LIMIT.
    const int64_t lworkl = 3 * ncv * ncv + 6 * ncv;
    if (n >= INT_LIMIT || ncv >= INT_LIMIT || lworkl >= INT_LIMIT || nev >= INT_LIMIT ||
        maxit >= INT_LIMIT || n < 0)
        return SPARSE_ERR_DIMENSIONS;
    // Sizes below 1 reach ARPACK, which rejects them before touching an array.
    auto at_least_one = [](int64_t k) { return size_t(k > 0 ? k : 1); };
    std::vector<int> select;
    std::vector<double> resid, workd, workl, workev, d, V;
    try {
        select.assign(at_least_one(ncv), 0);
        resid.assign(at_least_one(n), 0.0);
        workd.assign(at_least_one(3 * n), 0.0);
        workl.assign(at_least_one(lworkl), 0.0);
        workev.assign(at_least_one(3 * ncv), 0.0);
        // Real parts start at 0 and imaginary parts at ncv. dneupd may write nev + 1 of each,
        // which stays apart because ARPACK insists on ncv >= nev + 2.
        d.assign(at_least_one(6 * (ncv + 1)), 0.0);
        V.assign(at_least_one(2 * n * (ncv + 1)), 0.0);
    } catch (const std::bad_alloc&) {
        return 30;
    }
    const char w[3] = {which[0], which[1], 0};
    int iparam[11] = {};
    int ipntr[14] = {};
    iparam[0] = 1;
    iparam[2] = int(maxit);
    iparam[6] = 1;
    // ido = 0 marks the first call, and info = 0 lets ARPACK generate its own start vector, so the
    // zeros in resid are not used as one.
    int ido = 0, info = 0;
    const int in = int(n), inev = int(nev), incv = int(ncv), ilworkl = int(lworkl);
    const int ldv = in > 0 ? in : 1;
    for (;;) {
        dnaupd_c(&ido, "I", in, w, inev, tol, resid.data(), incv, V.data(), ldv, iparam, ipntr,
                 workd.data(), workl.data(), ilworkl, &info);
        if (ido != -1 && ido != 1) break;
        // ipntr holds Fortran positions counted from 1, so a value of 1 means workd[0].
        operator_apply(A, n, &workd[size_t(ipntr[0] - 1)], &workd[size_t(ipntr[1] - 1)]);
    }
    switch (info) {
    case 0:
    // Reaching the iteration limit is not yet an error: the converged count is tested after
    // dneupd.
    case 1:
        break;
    case 3:
        return SPARSE_ERR_EIG_SHIFT;
    case -2:
        return SPARSE_ERR_EIG_COUNT;
    case -3:
        return SPARSE_ERR_EIG_VECTORS;
    case -5:
        return SPARSE_ERR_EIG_WHICH;
    case -8:
        return SPARSE_ERR_EIG_LAPACK;
    default:
        return SPARSE_EIGS_UNREPORTED;
    }
    double* dr = d.data();
    double* di = d.data() + ncv;
    // V is passed both as the basis and as the output, so the Ritz vectors overwrite the basis.
    // The other arguments must come unchanged from the last dnaupd call.
    dneupd_c(1, "A", select.data(), dr, di, V.data(), ldv, 0.0, 0.0, workev.data(), "I", in, w,
             inev, tol, resid.data(), incv, V.data(), ldv, iparam, ipntr, workd.data(),
             workl.data(), ilworkl, &info);
    switch (info) {
    case 0:
        break;
    case 1:
        return SPARSE_ERR_EIG_POST;
    case -8:
        return SPARSE_ERR_EIG_LAPACK;
    case -14:
        return SPARSE_ERR_EIG_NONE;
    default:
        return SPARSE_EIGS_UNREPORTED;
    }
    // The count can be nev + 1, since ARPACK keeps a conjugate pair together.
    const int64_t nconv = iparam[4];
    if (nconv < nev) return SPARSE_ERR_EIG_NONE;
    const size_t nn = size_t(n) * size_t(nev);
    // Writes result column c from column k of V, with kim as the imaginary source or negative for
    // a real vector. V is column-major and the result row-major: for n = 3, nev = 2, c = 1, i = 2
    // the real part goes to 5 and the imaginary part to 6 + 5 = 11.
    auto column = [&](int64_t c, int64_t k, double sign_im, int64_t kim) {
        for (int64_t i = 0; i < n; ++i) {
            const size_t pos = size_t(i) * size_t(nev) + size_t(c);
            vectors[pos] = V[size_t(k) * size_t(n) + size_t(i)];
            vectors[nn + pos] = kim < 0 ? 0.0 : sign_im * V[size_t(kim) * size_t(n) + size_t(i)];
        }
    };
    // True while the next complex value would be the first of a pair. A pair fills two
    // neighbouring columns of V, real part then imaginary part, so nothing is written until its
    // second member is reached.
    bool opens = true;
    for (int64_t j = 1; j <= nconv; ++j) {
        if (di[j - 1] == 0) {
            if (j <= nev) column(j - 1, j - 1, 0.0, -1);
        } else if (opens) {
            opens = false;
        } else {
            if (j <= nev) {
                column(j - 2, j - 2, 1.0, j - 1);
                column(j - 1, j - 2, -1.0, j - 1);
            } else if (j == nev + 1) {
                // The pair straddles the limit and only its first member fits. With nev = 2 and a
                // pair at j = 2 and 3, column 1 takes V columns 1 and 2 as v + iw.
                column(nev - 1, nev - 1, 1.0, nev);
            }
            opens = true;
        }
    }
    for (int64_t k = 0; k < nev; ++k) {
        values[k] = dr[k];
        values[nev + k] = di[k];
    }
    return SPARSE_OK;
}
