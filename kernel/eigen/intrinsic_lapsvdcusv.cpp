// lapsvdcusv(x): the compact singular value decomposition x = u s v' straight
// through LAPACK's dgesvd (real) or zgesvd (complex): u m x k, s k x n with
// the k = min(m, n) values on its diagonal, v n x n with the right singular
// vectors as columns.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "df_metadata.h"
#include "eigen_frame.h"
#include "eigen_handlers.h"
#include "error_numbers.h"
#include "linalg.h"
#include "linalg/la_frame.h"
#include "mkl_lapack_eigen.h"

namespace {

using eigen::Call;

using la::alloc_doubles;

// The three results, owned until they are placed in their slots.
struct Triple {
    double* u = nullptr;
    double* s = nullptr;
    double* v = nullptr;
    ~Triple() {
        std::free(u);
        std::free(s);
        std::free(v);
    }
};

// Places the results in the operand's slot and the two above it.
void deliver(const Call& c, Triple& r, int64_t m, int64_t k, int64_t n, bool complex) {
    value_release(c.ws, c.x());
    eigen::place_matrix(c.x(), r.u, m, k, complex);
    eigen::place_matrix(c.above(1), r.s, k, n, false);
    eigen::place_matrix(c.above(2), r.v, n, n, complex);
    r.u = r.s = r.v = nullptr;
}

// The diagonal k x n matrix of the k values.
double* diagonal(const double* values, int64_t k, int64_t n) {
    auto* s = static_cast<double*>(std::calloc(size_t(k * n), sizeof(double)));
    if (s)
        for (int64_t i = 0; i < k; ++i) s[i * n + i] = values[i];
    return s;
}

int lapsvdcusv_real(const Call& c) {
    ValueDescriptor* x = c.x();
    const int64_t m = x->rows, n = x->cols, k = m < n ? m : n;
    double* a = alloc_doubles(uint64_t(m) * uint64_t(n));
    double* u = alloc_doubles(uint64_t(m) * uint64_t(k));
    double* values = alloc_doubles(uint64_t(k));
    Triple r;
    r.v = alloc_doubles(uint64_t(n) * uint64_t(n));
    auto release = [&] {
        std::free(a);
        std::free(u);
        std::free(values);
    };
    if (!a || !u || !values || !r.v) {
        release();
        return ERR_NO_MEMORY;
    }
    transpose_real(static_cast<const double*>(x->data), m, n, a);
    const mkl::MKL_INT mm = m, nn = n, lda = m, ldu = m, ldvt = n;
    mkl::MKL_INT lwork = -1, info = 0;
    double query = 0.0;
    int st = mkl::dgesvd("S", "A", &mm, &nn, a, &lda, values, u, &ldu, r.v, &ldvt, &query, &lwork,
                         &info);
    if (st == mkl::BLAS_OK && info == 0) {
        lwork = mkl::MKL_INT(query);
        double* work = alloc_doubles(uint64_t(lwork > 0 ? lwork : 1));
        if (!work) {
            release();
            return ERR_NO_MEMORY;
        }
        st = mkl::dgesvd("S", "A", &mm, &nn, a, &lda, values, u, &ldu, r.v, &ldvt, work, &lwork,
                         &info);
        std::free(work);
    }
    if (st != mkl::BLAS_OK || info < 0) {
        release();
        return ERR_INTERNAL_SUPPORT;
    }
    if (info > 0) {
        release();
        return ERR_FAILURE_TO_CONVERGE;
    }
    r.s = diagonal(values, k, n);
    r.u = alloc_doubles(uint64_t(m) * uint64_t(k));
    if (!r.s || !r.u) {
        release();
        return ERR_NO_MEMORY;
    }
    transpose_real(u, k, m, r.u);
    release();
    deliver(c, r, m, k, n, false);
    return 0;
}

int lapsvdcusv_complex(const Call& c) {
    ValueDescriptor* x = c.x();
    const int64_t m = x->rows, n = x->cols, k = m < n ? m : n;
    const uint64_t mn = uint64_t(m) * uint64_t(n);
    auto* values = static_cast<double*>(std::calloc(size_t(k), sizeof(double)));
    double* u = alloc_doubles(2 * uint64_t(m) * uint64_t(k));
    double* vt = alloc_doubles(2 * uint64_t(n) * uint64_t(n));
    double* rwork = alloc_doubles(5 * uint64_t(k));
    double* a = alloc_doubles(2 * mn);
    auto release = [&] {
        for (double* p : {values, u, vt, rwork, a}) std::free(p);
    };
    if (!values || !u || !vt || !rwork || !a) {
        release();
        return ERR_NO_MEMORY;
    }
    const auto* xd = static_cast<const double*>(x->data);
    complex_split_to_interleaved('T', xd, xd + mn, a, m, n);
    auto* za = reinterpret_cast<mkl::MKL_Complex16*>(a);
    auto* zu = reinterpret_cast<mkl::MKL_Complex16*>(u);
    auto* zvt = reinterpret_cast<mkl::MKL_Complex16*>(vt);
    const mkl::MKL_INT mm = m, nn = n, lda = m, ldu = m, ldvt = n;
    mkl::MKL_INT lwork = -1, info = 0;
    mkl::MKL_Complex16 query{0.0, 0.0};
    int st = mkl::zgesvd("S", "A", &mm, &nn, za, &lda, values, zu, &ldu, zvt, &ldvt, &query, &lwork,
                         rwork, &info);
    if (st == mkl::BLAS_OK && info == 0) {
        lwork = mkl::MKL_INT(query.real);
        auto* work = static_cast<mkl::MKL_Complex16*>(
            std::malloc(size_t(lwork > 0 ? lwork : 1) * sizeof(mkl::MKL_Complex16)));
        if (!work) {
            release();
            return ERR_NO_MEMORY;
        }
        st = mkl::zgesvd("S", "A", &mm, &nn, za, &lda, values, zu, &ldu, zvt, &ldvt, work, &lwork,
                         rwork, &info);
        std::free(work);
    }
    if (st != mkl::BLAS_OK) {
        release();
        return ERR_INTERNAL_SUPPORT;
    }
    if (info > 0) {
        release();
        return ERR_FAILURE_TO_CONVERGE;
    }
    Triple r;
    r.s = diagonal(values, k, n);
    r.u = alloc_doubles(2 * uint64_t(m) * uint64_t(k));
    r.v = alloc_doubles(2 * uint64_t(n) * uint64_t(n));
    if (!r.s || !r.u || !r.v) {
        release();
        return ERR_NO_MEMORY;
    }
    complex_interleaved_to_split('T', r.u, u, k, m);
    // vt holds V' in column order: read in row order it is the conjugate
    // of V, so the imaginary block is negated to give v with x = u s v'.
    complex_interleaved_to_split('N', r.v, vt, n, n);
    const uint64_t vcount = uint64_t(n) * uint64_t(n);
    for (uint64_t i = vcount; i < 2 * vcount; ++i) r.v[i] = -r.v[i];
    release();
    deliver(c, r, m, k, n, true);
    return 0;
}

// A scalar x gives u = 1, s = x (with its sign), v = 1.
int lapsvdcusv_scalar(const Call& c, double x) {
    Triple r;
    r.u = alloc_doubles(1);
    r.s = alloc_doubles(1);
    r.v = alloc_doubles(1);
    if (!r.u || !r.s || !r.v) return ERR_NO_MEMORY;
    r.u[0] = r.v[0] = 1.0;
    r.s[0] = x;
    deliver(c, r, 1, 1, 1, false);
    return 0;
}

} // namespace

int intrinsic_lapsvdcusv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    if (!c.room(2)) return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    c.above(1)->type = 0;
    c.above(2)->type = 0;
    ValueDescriptor* x = c.x();
    int st;
    switch (type_code(x)) {
    case MAT:
        // The empty matrix's placeholder element is no matrix to decompose.
        if (x->type & tw::EMPTY) {
            st = ERR_EMPTY_MATRIX;
            break;
        }
        value_drop_metadata(ws, x);
        st = value_is_complex(x) ? lapsvdcusv_complex(c) : lapsvdcusv_real(c);
        break;
    case SCALAR:
        st = lapsvdcusv_scalar(c, x->inl.d);
        break;
    case SPARSEMAT:
        st = ERR_SPARSE_NOT_IMPLEMENTED;
        break;
    case ARRAY:
        st = ERR_ARRAY_NOT_IMPLEMENTED;
        break;
    default:
        st = ERR_INPUT_DENSE;
        break;
    }
    return st ? c.fail(st) : top + 2;
}
