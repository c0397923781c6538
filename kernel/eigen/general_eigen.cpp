// eig and eigv: eigenvalues, and eigenvalues with right eigenvectors, of a
// general real or complex square matrix and of every trailing square slice
// of an array. eig of a real matrix goes to LAPACK's dgeev; everything else
// runs on the engine's own kernels (balancing, reduction to Hessenberg form,
// the shifted QR iteration, back-transformation), with a closed form for
// 2 x 2 matrices whose eigenvalues lie well apart. Values are always a
// complex column in the order the kernel leaves them.
#include <cinttypes>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>

#include "balance_kernels.h"
#include "eigen_drivers.h"
#include "eigen_kernels.h"
#include "error_numbers.h"
#include "linalg.h"
#include "linalg/la_frame.h"
#include "mkl_lapack_eigen.h"
#include "ndarray.h"

namespace {

using eigen::Call;
using cd = std::complex<double>;

using la::alloc_doubles;
using la::alloc_zeroed;

// The vector that the closed form picks for eigenvalue l: the longer of
// (b, l - a) and (l - d, c), the first when they are equally long; found is
// false when even that one is shorter than 1e-300.
void pick_vector(cd a, cd b, cd c, cd d, cd l, cd* v, bool* found) {
    const cd a1 = b, a2 = l - a, b1 = l - d, b2 = c;
    const double la = std::norm(a1) + std::norm(a2);
    const double lb = std::norm(b1) + std::norm(b2);
    const bool first = la >= lb;
    v[0] = first ? a1 : b1;
    v[1] = first ? a2 : b2;
    *found = (first ? la : lb) >= 1e-300;
}

// The closed form of a 2 x 2 matrix [a b; c d]: false when its eigenvalues
// lie too close together for it (the general kernels run then). The values
// go to l; with vectors, the unit vector of l[j] to (vec[j], vec[2 + j]).
bool closed_form_2x2(cd a, cd b, cd c, cd d, bool complex_input, cd* l, cd* vec) {
    const cd t = a + d;
    cd disc = t * t - 4.0 * (a * d - b * c);
    if (complex_input) {
        const double t2 = std::norm(t);
        if (std::norm(disc) / (t2 * t2 + 1e-300) < 0.01) return false;
    } else if (std::fabs(disc.real()) / (t.real() * t.real() + 1e-300) < 0.1) {
        return false;
    }
    // Rows of very different size: the vectors are computed on
    // diag(1, s)^-1 x diag(1, s) and mapped back.
    double s = 1.0;
    const double r1 = std::norm(a) + std::norm(b), r2 = std::norm(c) + std::norm(d);
    if (r1 > 0.0 && r2 > 0.0 && (r2 / r1 > 16.0 || r2 / r1 < 0.0625)) {
        s = std::sqrt(std::sqrt(r2 / r1));
        b *= s;
        c /= s;
        disc = t * t - 4.0 * (a * d - b * c);
    }
    // The principal square root of disc.
    cd root = 0.0;
    const double m = std::abs(disc);
    if (m != 0.0) {
        if (disc.real() >= 0.0) {
            const double re = std::sqrt((m + disc.real()) / 2.0);
            root = cd(re, disc.imag() / (2.0 * re));
        } else {
            double im = std::sqrt((m - disc.real()) / 2.0);
            if (disc.imag() < 0.0) im = -im;
            root = cd(disc.imag() / (2.0 * im), im);
        }
    }
    l[0] = (t + root) / 2.0;
    l[1] = (t - root) / 2.0;
    if (!vec) return true;
    cd v1[2], v2[2];
    bool found;
    pick_vector(a, b, c, d, l[0], v1, &found);
    if (!found) {
        v1[0] = 1.0;
        v1[1] = 0.0;
    }
    pick_vector(a, b, c, d, l[1], v2, &found);
    if (!found) {
        v2[0] = -v1[1];
        v2[1] = v1[0];
    }
    for (cd* v : {v1, v2}) {
        if (s != 1.0) v[0] /= s;
        const double len = std::sqrt(std::norm(v[0]) + std::norm(v[1]));
        if (len > 0.0) {
            v[0] /= len;
            v[1] /= len;
        }
    }
    vec[0] = v1[0];
    vec[1] = v2[0];
    vec[2] = v1[1];
    vec[3] = v2[1];
    return true;
}

// The values (and the vectors, split, row-major) of the 2 x 2 closed form
// into the operand's slot (and the one above).
int deliver_2x2(const Call& c, const cd* l, const cd* vec) {
    if (vec && !c.room(1)) return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    double* vals = alloc_doubles(4);
    double* vecs = vec ? alloc_doubles(8) : nullptr;
    if (!vals || (vec && !vecs)) {
        std::free(vals);
        std::free(vecs);
        return c.fail(ERR_NO_MEMORY);
    }
    for (int j = 0; j < 2; ++j) {
        vals[j] = l[j].real();
        vals[2 + j] = l[j].imag();
    }
    eigen::install_matrix(c.ws, c.x(), vals, 2, 1, true);
    if (!vec) return c.top;
    for (int j = 0; j < 4; ++j) {
        vecs[j] = vec[j].real();
        vecs[4 + j] = vec[j].imag();
    }
    *c.above() = *c.x();
    eigen::place_matrix(c.above(), vecs, 2, 2, true);
    return c.top + 1;
}

// The support message of a refused dgeev call, then error 76.
int dgeev_refused(const Call& c, int64_t n, int64_t lwork, int64_t info) {
    intrinsic_errorf(c.ws,
                     "Send to %s (dgeev: jobvl N, jobvr N, n %" PRId64 ", lda %" PRId64
                     ", ldvl 1, ldvr %" PRId64 ", lwork %" PRId64 ", info %" PRId64 ")\n",
                     eigen::SUPPORT_ADDRESS, n, n, n, lwork, info);
    return c.fail(ERR_INTERNAL_SUPPORT);
}

int eig_real_dgeev(const Call& c) {
    ValueDescriptor* x = c.x();
    const int64_t n = x->rows;
    double* vals = alloc_zeroed(2 * uint64_t(n));
    double* a = alloc_doubles(uint64_t(n) * uint64_t(n));
    if (!vals || !a) {
        std::free(vals);
        std::free(a);
        return c.fail(ERR_NO_MEMORY);
    }
    transpose_real(static_cast<const double*>(x->data), n, n, a);
    value_release(c.ws, x);
    mkl::MKL_INT order = n, lda = n, ldvl = 1, ldvr = n, lwork = -1, info = 0;
    double query = 0.0, none = 0.0;
    int st = mkl::dgeev("N", "N", &order, a, &lda, vals, vals + n, &none, &ldvl, &none, &ldvr,
                        &query, &lwork, &info);
    double* work = nullptr;
    if (st == mkl::BLAS_OK && info == 0) {
        work = eigen::query_work<double>(query, 4 * n, &lwork);
        if (!work) {
            std::free(vals);
            std::free(a);
            return c.fail(ERR_NO_MEMORY);
        }
        st = mkl::dgeev("N", "N", &order, a, &lda, vals, vals + n, &none, &ldvl, &none, &ldvr, work,
                        &lwork, &info);
    }
    std::free(work);
    std::free(a);
    if (st != mkl::BLAS_OK || info < 0) {
        std::free(vals);
        return dgeev_refused(c, n, lwork, st != mkl::BLAS_OK ? -1 : info);
    }
    if (info > 0 &&
        !trap_or_post_error(c.ws, c.ctx, ERR_EIGENVALUES_FAILED, uint32_t(info), &vals[0])) {
        std::free(vals);
        return c.posted();
    }
    eigen::install_matrix(c.ws, x, vals, n, 1, true);
    return c.top;
}

// A kernel failure: the error and the marker code it leaves.
struct Failure {
    int number = 0;
    uint32_t code = 0;
};

// The eigenvalues (wr, wi) and with z the packed real eigenvectors of the
// n x n a (destroyed); work holds n doubles and n pivots.
Failure real_slice(int64_t n, double* a, double* wr, double* wi, double* z, double* work) {
    int64_t low = 0, igh = 0, ierr = 0;
    auto* pivots = reinterpret_cast<int64_t*>(work + n);
    if (balance_real(n, n, a, &low, &igh, work)) return {ERR_CONTAINS_NANS, eigen::CODE_NONFINITE};
    hessenberg_elmhes(n, n, low, igh, a, pivots);
    if (!z) {
        hqr_values(n, n, low, igh, a, wr, wi, &ierr);
    } else {
        hessenberg_eltran(n, n, low, igh, a, pivots, z);
        hqr_vectors(n, n, low, igh, a, wr, wi, z, &ierr);
        if (!ierr) balance_back_real(n, n, low, igh, work, n, z);
    }
    if (ierr) return {ERR_EIGENVALUES_FAILED, uint32_t(ierr)};
    return {};
}

// The same for the split (ar, ai); work holds 3 n doubles.
Failure complex_slice(int64_t n, double* ar, double* ai, double* wr, double* wi, double* zr,
                      double* zi, double* work) {
    int64_t low = 0, igh = 0, ierr = 0;
    double* ortr = work + n;
    double* orti = work + 2 * n;
    if (balance_complex(n, n, ar, ai, &low, &igh, work))
        return {ERR_CONTAINS_NANS, eigen::CODE_NONFINITE};
    hessenberg_corth(n, n, low, igh, ar, ai, ortr, orti);
    if (!zr) {
        comqr_values(n, n, low, igh, ar, ai, wr, wi, &ierr);
    } else {
        comqr_vectors(n, n, low, igh, ortr, orti, ar, ai, wr, wi, zr, zi, &ierr);
        if (!ierr) balance_back_complex(n, n, low, igh, work, n, zr, zi);
    }
    if (ierr) return {ERR_EIGENVALUES_FAILED, uint32_t(ierr)};
    return {};
}

// Values (vals, 2 n) in the operand's slot and the vectors (vecs, 2 n n)
// above it, or the failure reported; the buffers are the caller's until
// installed.
int deliver_matrix(const Call& c, int64_t n, double* vals, double* vecs, const Failure& f) {
    if (f.number && !trap_or_post_error(c.ws, c.ctx, f.number, f.code, &vals[0])) {
        std::free(vals);
        std::free(vecs);
        return c.posted();
    }
    if (vecs && !c.room(1)) {
        std::free(vals);
        std::free(vecs);
        return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    }
    eigen::install_matrix(c.ws, c.x(), vals, n, 1, true);
    if (!vecs) return c.top;
    *c.above() = *c.x();
    eigen::place_matrix(c.above(), vecs, n, n, true);
    return c.top + 1;
}

int eigv_real_matrix(const Call& c) {
    ValueDescriptor* x = c.x();
    const int64_t n = x->rows;
    const auto* xd = static_cast<const double*>(x->data);
    if (n == 2) {
        cd l[2], vec[4];
        if (closed_form_2x2(xd[0], xd[1], xd[2], xd[3], false, l, vec))
            return deliver_2x2(c, l, vec);
    }
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* vals = alloc_zeroed(2 * uint64_t(n));
    double* work = alloc_doubles(2 * uint64_t(n));
    double* vecs = alloc_zeroed(2 * nn);
    if (!vals || !work || !vecs) {
        std::free(vals);
        std::free(work);
        std::free(vecs);
        return c.fail(ERR_NO_MEMORY);
    }
    double* a = vecs + nn;
    std::memcpy(a, xd, nn * sizeof(double));
    value_release(c.ws, x);
    const Failure f = real_slice(n, a, vals, vals + n, vecs, work);
    std::free(work);
    if (f.number)
        std::memset(vecs, 0, 2 * nn * sizeof(double));
    else
        complex_eigvec_unpack(vals + n, vecs, a, n);
    return deliver_matrix(c, n, vals, vecs, f);
}

// The eigenvalues (vals: n real parts, then n imaginary parts) and, when
// vecs is given, the vectors (split, row-major) of the complex n x n matrix
// (ar, ai), which the kernels overwrite; work holds 3 n doubles. A 2 x 2
// matrix whose eigenvalues lie well apart takes the closed form.
Failure complex_eigen(int64_t n, double* ar, double* ai, double* vals, double* vecs,
                      double* work) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    if (n == 2) {
        const cd a(ar[0], ai[0]), b(ar[1], ai[1]), cc(ar[2], ai[2]), d(ar[3], ai[3]);
        cd l[2], vec[4];
        if (closed_form_2x2(a, b, cc, d, true, l, vecs ? vec : nullptr)) {
            for (int j = 0; j < 2; ++j) {
                vals[j] = l[j].real();
                vals[2 + j] = l[j].imag();
            }
            for (int j = 0; vecs && j < 4; ++j) {
                vecs[j] = vec[j].real();
                vecs[4 + j] = vec[j].imag();
            }
            return {};
        }
    }
    const Failure f =
        complex_slice(n, ar, ai, vals, vals + n, vecs, vecs ? vecs + nn : nullptr, work);
    if (f.number && vecs) std::memset(vecs, 0, 2 * nn * sizeof(double));
    return f;
}

bool all_finite(const double* p, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}

// The largest magnitude among count doubles (NaN when one is NaN).
double largest_magnitude(const double* p, uint64_t count) {
    double m = 0.0;
    for (uint64_t i = 0; i < count; ++i) {
        const double v = std::fabs(p[i]);
        if (!(v <= m)) m = v;
    }
    return m;
}

int eig_complex_matrix(const Call& c, bool want_vectors) {
    ValueDescriptor* x = c.x();
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    // Entries far from 1 can overflow or underflow the squares and products
    // of the kernels. Such a matrix is kept, so that a run that fails or
    // gives values that are not finite runs again on it scaled by a power of
    // two (exact; eigenvalues scale with it, vectors do not change); every
    // other matrix runs once, as it stands.
    const double m = largest_magnitude(static_cast<const double*>(x->data), 2 * nn);
    const bool far = std::isfinite(m) && m > 0.0 && (m > 0x1p128 || m < 0x1p-128);
    double* kept = far ? alloc_doubles(2 * nn) : nullptr;
    if (far && !kept) return c.fail(ERR_NO_MEMORY);
    if (kept) std::memcpy(kept, x->data, 2 * nn * sizeof(double));
    if (la::make_operand_owned(x)) {
        std::free(kept);
        return c.fail(ERR_NO_MEMORY);
    }
    auto* ar = static_cast<double*>(x->data);
    double* vals = alloc_zeroed(2 * uint64_t(n));
    double* work = alloc_doubles(3 * uint64_t(n));
    double* vecs = want_vectors ? alloc_zeroed(2 * nn) : nullptr;
    if (!vals || !work || (want_vectors && !vecs)) {
        std::free(kept);
        std::free(vals);
        std::free(work);
        std::free(vecs);
        return c.fail(ERR_NO_MEMORY);
    }
    Failure f = complex_eigen(n, ar, ar + nn, vals, vecs, work);
    if (kept && (f.number || !all_finite(vals, 2 * uint64_t(n)))) {
        const int e = std::ilogb(m);
        for (uint64_t i = 0; i < 2 * nn; ++i) kept[i] = std::scalbn(kept[i], -e);
        std::memset(vals, 0, 2 * uint64_t(n) * sizeof(double));
        if (vecs) std::memset(vecs, 0, 2 * nn * sizeof(double));
        f = complex_eigen(n, kept, kept + nn, vals, vecs, work);
        for (uint64_t i = 0; i < 2 * uint64_t(n); ++i) vals[i] = std::scalbn(vals[i], e);
    }
    std::free(kept);
    std::free(work);
    return deliver_matrix(c, n, vals, vecs, f);
}

// The orders of the eigenvalue array: the operand's, the last one 1 ([1]
// for one dimension).
void value_orders(const ValueDescriptor* x, double* orders) {
    const int64_t d = x->rows;
    std::memcpy(orders, x->data, size_t(d) * sizeof(double));
    orders[d - 1] = 1.0;
}

int eig_array(const Call& c, bool want_vectors) {
    ValueDescriptor* x = c.x();
    eigen::ArraySlices shape{};
    if (const int err = eigen::array_slices(c, want_vectors, &shape)) return c.fail(err);
    const auto [d, n, nn, slices, total, complex, e] = shape;

    auto* orders = alloc_doubles(uint64_t(d));
    if (!orders) return c.fail(ERR_NO_MEMORY);
    value_orders(x, orders);
    ValueDescriptor values{}, vectors{};
    int st = array_value_alloc(&values, d, orders, 1);
    std::free(orders);
    if (st) return c.fail(st);
    if (want_vectors && (st = array_value_alloc(&vectors, d, static_cast<double*>(x->data), 1))) {
        std::free(values.data);
        return c.fail(st);
    }
    double* work = alloc_doubles((complex ? 3 : 2) * uint64_t(n));
    auto release = [&] {
        std::free(values.data);
        std::free(vectors.data);
        std::free(work);
    };
    if (!work) {
        release();
        return c.fail(ERR_NO_MEMORY);
    }
    double* wr = array_elements(&values);
    double* wi = wr + slices * uint64_t(n);
    std::memset(wr, 0, 2 * slices * uint64_t(n) * sizeof(double));
    double* vr = want_vectors ? array_elements(&vectors) : nullptr;
    double* vi = want_vectors ? vr + slices * nn : nullptr;
    if (want_vectors) std::memset(vr, 0, 2 * slices * nn * sizeof(double));
    // A real operand's slices are worked on in the vectors' imaginary block,
    // which the unpacking overwrites once the slice is done.
    if (want_vectors && !complex) std::memcpy(vi, e, slices * nn * sizeof(double));
    for (uint64_t p = 0; p < slices; ++p) {
        double* pr = wr + p * uint64_t(n);
        double* pi = wi + p * uint64_t(n);
        Failure f;
        if (complex) {
            f = complex_slice(n, e + p * nn, e + total + p * nn, pr, pi,
                              want_vectors ? vr + p * nn : nullptr,
                              want_vectors ? vi + p * nn : nullptr, work);
        } else if (want_vectors) {
            f = real_slice(n, vi + p * nn, pr, pi, vr + p * nn, work);
            if (!f.number) complex_eigvec_unpack(pi, vr + p * nn, vi + p * nn, n);
        } else {
            f = real_slice(n, e + p * nn, pr, pi, nullptr, work);
        }
        if (!f.number) continue;
        if (!trap_or_post_error(c.ws, c.ctx, f.number, f.code, pr)) {
            release();
            return c.posted();
        }
    }
    std::free(work);
    return eigen::deliver_arrays(c, values, vectors, want_vectors);
}

} // namespace

int general_eigen_driver(const Call& c, bool want_vectors) {
    int ret = 0;
    switch (eigen::square_operand(c, want_vectors, &ret)) {
    case eigen::Operand::DONE:
        return ret;
    case eigen::Operand::ARRAY:
        return eig_array(c, want_vectors);
    case eigen::Operand::SQUARE_MATRIX:
        break;
    }
    if (value_is_complex(c.x())) return eig_complex_matrix(c, want_vectors);
    return want_vectors ? eigv_real_matrix(c) : eig_real_dgeev(c);
}
