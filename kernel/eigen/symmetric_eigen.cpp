// eigh and eighv: eigenvalues (ascending, real) and orthonormal eigenvectors
// of a real symmetric or complex Hermitian matrix and of every trailing
// square slice of an array. The own kernels (Householder tridiagonalisation
// and the QL iteration) read the lower triangle; real matrices beyond
// 430 x 430 (values) or 210 x 210 (vectors) go to LAPACK's dsyevr, which
// reads the same triangle seen in column order as the upper one.
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "eigen_drivers.h"
#include "eigen_kernels.h"
#include "error_numbers.h"
#include "linalg.h"
#include "linalg/la_frame.h"
#include "mkl_lapack_eigen.h"
#include "ndarray.h"
#include "small_kernels.h"

namespace {

using eigen::Call;

// Matrices with fewer elements than these stay on the own kernels.
constexpr uint64_t OWN_VALUES_LIMIT = 184901; // n <= 430
constexpr uint64_t OWN_VECTORS_LIMIT = 44101; // n <= 210
constexpr double DSYEVR_ABSTOL = 1e-15;

using la::alloc_doubles;

// The error and marker code of a QL status: negative for a NaN met, else
// the index of the eigenvalue that needed more than 30 iterations.
int status_error(int64_t code) {
    return code < 0 ? ERR_CONTAINS_NANS : ERR_EIGENVALUES_FAILED;
}

// Eigenvalues d (n) and with zr the eigenvectors of the slice; work holds
// 2 n doubles (real) or 4 n (complex). a is destroyed; the status is the QL
// iteration's.
int64_t real_slice(int64_t n, double* a, double* d, double* z, double* work) {
    int64_t code = 0;
    if (!z) {
        tridiag_tred1(n, n, a, d, work, work + n);
        tridiag_tqlrat(n, d, work + n, &code);
    } else {
        tridiag_tred2(n, n, a, d, work, z);
        tridiag_tql2(n, n, d, work, z, &code);
    }
    return code;
}

int64_t complex_slice(int64_t n, double* ar, double* ai, double* d, double* zr, double* zi,
                      double* work) {
    int64_t code = 0;
    double* e = work;
    double* e2 = work + n;
    double* tau = work + 2 * n;
    hermitian_htridi(n, n, ar, ai, d, e, e2, tau);
    if (!zr) {
        tridiag_tqlrat(n, d, e2, &code);
        return code;
    }
    set_identity(zr, n);
    tridiag_tql2(n, n, d, e, zr, &code);
    if (!code) hermitian_htribk(n, n, ar, ai, tau, n, zr, zi);
    return code;
}

// The values (real n x 1) into the operand's slot and the vectors (n x n)
// above it, or the failure of code reported at the first value.
int deliver(const Call& c, int64_t n, double* vals, double* vecs, bool complex, int64_t code) {
    if (code && !trap_or_post_error(c.ws, c.ctx, status_error(code), uint32_t(code), &vals[0])) {
        std::free(vals);
        std::free(vecs);
        return c.posted();
    }
    if (vecs && !c.room(1)) {
        std::free(vals);
        std::free(vecs);
        return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    }
    if (vecs) {
        *c.above() = *c.x();
        eigen::place_matrix(c.above(), vecs, n, n, complex);
    }
    eigen::install_matrix(c.ws, c.x(), vals, n, 1, false);
    return vecs ? c.top + 1 : c.top;
}

int eigh_matrix(const Call& c, bool want_vectors) {
    ValueDescriptor* x = c.x();
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const bool complex = value_is_complex(x);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    auto* a = static_cast<double*>(x->data);
    double* vals = alloc_doubles(uint64_t(n));
    double* work = alloc_doubles((complex ? 4 : 2) * uint64_t(n));
    double* vecs = want_vectors ? alloc_doubles((complex ? 2 : 1) * nn) : nullptr;
    if (!vals || !work || (want_vectors && !vecs)) {
        std::free(vals);
        std::free(work);
        std::free(vecs);
        return c.fail(ERR_NO_MEMORY);
    }
    const int64_t code =
        complex ? complex_slice(n, a, a + nn, vals, vecs, vecs ? vecs + nn : nullptr, work)
                : real_slice(n, a, vals, vecs, work);
    std::free(work);
    return deliver(c, n, vals, vecs, complex, code);
}

// dsyevr's buffers after the workspace query, with the fallback sizes when
// the optimum cannot be had.
struct DsyevrWork {
    double* work = nullptr;
    mkl::MKL_INT* iwork = nullptr;
    mkl::MKL_INT lwork = 0, liwork = 0;
    bool alloc(double query, mkl::MKL_INT iquery, int64_t n) {
        work = eigen::query_work<double>(query, 26 * n, &lwork);
        iwork = eigen::query_work<mkl::MKL_INT>(double(iquery), 10 * n, &liwork);
        return work && iwork;
    }
    ~DsyevrWork() {
        std::free(work);
        std::free(iwork);
    }
};

// dsyevr over the column-order view of the row-order a (its upper triangle
// as uplo L); z (n x n) and isuppz only with jobz V. st is the layer's
// refusal, info LAPACK's; false when the work could not be allocated.
bool run_dsyevr(const char* jobz, int64_t n, double* a, double* w, double* z, mkl::MKL_INT* isuppz,
                int* st, mkl::MKL_INT* info, mkl::MKL_INT* lwork_used) {
    const mkl::MKL_INT order = n, lda = n, ldz = n, il = 0, iu = 0;
    const double vl = 0.0, vu = 0.0, abstol = DSYEVR_ABSTOL;
    mkl::MKL_INT m = 0, lwork = -1, liwork = -1, iquery = 0, isuppz_none[2] = {0, 0};
    double query = 0.0, z_none = 0.0;
    double* zz = z ? z : &z_none;
    mkl::MKL_INT* sup = isuppz ? isuppz : isuppz_none;
    *info = 0;
    *st = mkl::dsyevr(jobz, "A", "L", &order, a, &lda, &vl, &vu, &il, &iu, &abstol, &m, w, zz, &ldz,
                      sup, &query, &lwork, &iquery, &liwork, info);
    *lwork_used = lwork;
    if (*st != mkl::BLAS_OK || *info != 0) return true;
    DsyevrWork wk;
    if (!wk.alloc(query, iquery, n)) return false;
    *lwork_used = wk.lwork;
    *st = mkl::dsyevr(jobz, "A", "L", &order, a, &lda, &vl, &vu, &il, &iu, &abstol, &m, w, zz, &ldz,
                      sup, wk.work, &wk.lwork, wk.iwork, &wk.liwork, info);
    return true;
}

int eigh_dsyevr(const Call& c) {
    ValueDescriptor* x = c.x();
    const int64_t n = x->rows;
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    auto* w = static_cast<double*>(std::calloc(size_t(n), sizeof(double)));
    if (!w) return c.fail(ERR_NO_MEMORY);
    int st = 0;
    mkl::MKL_INT info = 0, lwork = 0;
    if (!run_dsyevr("N", n, static_cast<double*>(x->data), w, nullptr, nullptr, &st, &info,
                    &lwork)) {
        std::free(w);
        return c.fail(ERR_NO_MEMORY);
    }
    if (st != mkl::BLAS_OK || info != 0) {
        std::free(w);
        intrinsic_errorf(c.ws,
                         "Send to %s (dsyevr: jobz N, range A, uplo L, n %" PRId64 ", lda %" PRId64
                         ", abstol %g, ldz %" PRId64 ", lwork %" PRId64 ", info %" PRId64 ")\n",
                         eigen::SUPPORT_ADDRESS, n, n, DSYEVR_ABSTOL, n, int64_t(lwork),
                         st != mkl::BLAS_OK ? int64_t(-1) : int64_t(info));
        return c.fail(ERR_INTERNAL_SUPPORT);
    }
    eigen::install_matrix(c.ws, x, w, n, 1, false);
    return c.top;
}

int eighv_dsyevr(const Call& c) {
    ValueDescriptor* x = c.x();
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    auto* a = static_cast<double*>(x->data);
    auto* isuppz = static_cast<mkl::MKL_INT*>(std::malloc(size_t(2 * n) * 8));
    auto* w = static_cast<double*>(std::calloc(size_t(n), sizeof(double)));
    auto* z = static_cast<double*>(std::calloc(size_t(nn), sizeof(double)));
    if (!isuppz || !w || !z) {
        std::free(isuppz);
        std::free(w);
        std::free(z);
        return c.fail(ERR_NO_MEMORY);
    }
    int st = 0;
    mkl::MKL_INT info = 0, lwork = 0;
    const bool allocated = run_dsyevr("V", n, a, w, z, isuppz, &st, &info, &lwork);
    std::free(isuppz);
    if (!allocated) {
        std::free(w);
        std::free(z);
        return c.fail(ERR_NO_MEMORY);
    }
    transpose_real(z, n, n, a);
    std::free(z);
    if (st != mkl::BLAS_OK || info < 0) {
        std::free(w);
        return c.fail(ERR_INTERNAL_SUPPORT);
    }
    if (info > 0) {
        std::free(w);
        return c.fail(ERR_FAILURE_TO_CONVERGE);
    }
    if (!c.room(1)) {
        std::free(w);
        return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    }
    // The operand's buffer, now the vectors, moves to the slot above.
    *c.above() = *x;
    eigen::place_matrix(c.above(), a, n, n, false);
    x->type |= tw::NOT_OWNED;
    eigen::install_matrix(c.ws, x, w, n, 1, false);
    return c.top + 1;
}

int eigh_array(const Call& c, bool want_vectors) {
    ValueDescriptor* x = c.x();
    eigen::ArraySlices shape{};
    if (const int err = eigen::array_slices(c, want_vectors, &shape)) return c.fail(err);
    const auto [d, n, nn, slices, total, complex, e] = shape;
    double* orders = alloc_doubles(uint64_t(d));
    if (!orders) return c.fail(ERR_NO_MEMORY);
    std::memcpy(orders, x->data, size_t(d) * sizeof(double));
    orders[d - 1] = 1.0;
    ValueDescriptor values{}, vectors{};
    int st = array_value_alloc(&values, d, orders, 0);
    std::free(orders);
    if (st) return c.fail(st);
    if (want_vectors &&
        (st = array_value_alloc(&vectors, d, static_cast<double*>(x->data), complex))) {
        std::free(values.data);
        return c.fail(st);
    }
    double* work = alloc_doubles((complex ? 4 : 2) * uint64_t(n));
    if (!work) {
        std::free(values.data);
        std::free(vectors.data);
        return c.fail(ERR_NO_MEMORY);
    }
    double* vals = array_elements(&values);
    double* vr = want_vectors ? array_elements(&vectors) : nullptr;
    for (uint64_t p = 0; p < slices; ++p) {
        double* dp = vals + p * uint64_t(n);
        double* zr = vr ? vr + p * nn : nullptr;
        const int64_t code = complex ? complex_slice(n, e + p * nn, e + total + p * nn, dp, zr,
                                                     vr ? vr + slices * nn + p * nn : nullptr, work)
                                     : real_slice(n, e + p * nn, dp, zr, work);
        if (code && !trap_or_post_error(c.ws, c.ctx, status_error(code), uint32_t(code), dp)) {
            std::free(work);
            std::free(values.data);
            std::free(vectors.data);
            return c.posted();
        }
    }
    std::free(work);
    return eigen::deliver_arrays(c, values, vectors, want_vectors);
}

} // namespace

int symmetric_eigen_driver(const Call& c, bool want_vectors) {
    int ret = 0;
    switch (eigen::square_operand(c, want_vectors, &ret)) {
    case eigen::Operand::DONE:
        return ret;
    case eigen::Operand::ARRAY:
        return eigh_array(c, want_vectors);
    case eigen::Operand::SQUARE_MATRIX:
        break;
    }
    const ValueDescriptor* x = c.x();
    const uint64_t nn = uint64_t(x->rows) * uint64_t(x->rows);
    if (!value_is_complex(x) && nn >= (want_vectors ? OWN_VECTORS_LIMIT : OWN_VALUES_LIMIT))
        return want_vectors ? eighv_dsyevr(c) : eigh_dsyevr(c);
    return eigh_matrix(c, want_vectors);
}
