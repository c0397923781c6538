// lapgeig and lapgeigv: the generalised eigenproblem A x = lambda B x of two
// square matrices through dggev (both real) or zggev, delivered as the pairs
// (alpha, beta) with lambda = alpha / beta (never divided: an infinite
// eigenvalue shows as beta 0), and with the left and right eigenvectors as
// complex columns.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "eigen_drivers.h"
#include "error_numbers.h"
#include "linalg.h"
#include "linalg/la_frame.h"
#include "mkl_lapack_geneig.h"

namespace {

using mkl::MKL_Complex16;
using mkl::MKL_INT;

using la::alloc_zeroed;

// The real packed vectors v (column order) into split complex row order:
// a pair (alphai(j) > 0) has v(j) + i v(j + 1) and its conjugate.
void unpack_pair_vectors(const double* v, const double* alphai, int64_t n, double* out) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* im = out + nn;
    // Column j of the packed input becomes column j of the result, written at row stride n. With n
    // = 2, alphai = {3, -3} and v = {1, 0, 0, 1}, the two result columns are (1, i) and (1, -i).
    for (int64_t j = 0; j < n; ++j) {
        const double* c = v + j * n;
        // The bound on j + 1 keeps the partner column inside v; a positive imaginary part in the
        // last column falls through to the real branch.
        if (alphai[j] > 0.0 && j + 1 < n) {
            const double* d = c + n;
            for (int64_t i = 0; i < n; ++i) {
                out[i * n + j] = c[i];
                im[i * n + j] = d[i];
                out[i * n + j + 1] = c[i];
                im[i * n + j + 1] = -d[i];
            }
            // Together with the loop's own increment this steps over the conjugate column, which
            // has just been written and must not be read as a real vector.
            ++j;
            continue;
        }
        for (int64_t i = 0; i < n; ++i) {
            out[i * n + j] = c[i];
            im[i * n + j] = 0.0;
        }
    }
}

// Owns the malloc'd result arrays until the driver hands them to the stack. The driver nulls each
// pointer it hands over, so the destructor frees only what was left behind by an early return.
struct Results {
    double* alpha = nullptr;
    double* beta = nullptr;
    double* vl = nullptr;
    double* vr = nullptr;
    ~Results() {
        for (double* p : {alpha, beta, vl, vr}) std::free(p);
    }
};

// A negative info means a rejected argument, or the -1 that the callers set when the call layer
// itself fails; a positive one means the iteration did not deliver all the eigenvalues.
int info_error(MKL_INT info) {
    return info < 0 ? ERR_INTERNAL_SUPPORT : ERR_FAILURE_TO_CONVERGE;
}

// Solves the real pair on private column-order copies, since dggev overwrites both matrices. The
// values go straight into r; the packed vectors stay in scratch until they are unpacked.
int pair_real(const double* ad, const double* bd, int64_t n, bool want_vectors, Results& r) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* a = alloc_zeroed(nn);
    double* b = alloc_zeroed(nn);
    double* vl = want_vectors ? alloc_zeroed(nn) : nullptr;
    double* vr = want_vectors ? alloc_zeroed(nn) : nullptr;
    // The first n entries receive the real parts and the next n the imaginary parts, which is
    // already the split complex layout, so alpha needs no conversion afterwards.
    r.alpha = alloc_zeroed(2 * uint64_t(n));
    r.beta = alloc_zeroed(uint64_t(n));
    auto release = [&] {
        for (double* p : {a, b, vl, vr}) std::free(p);
    };
    if (!a || !b || (want_vectors && (!vl || !vr)) || !r.alpha || !r.beta) {
        release();
        return ERR_NO_MEMORY;
    }
    transpose_real(bd, n, n, b);
    transpose_real(ad, n, n, a);
    const char* job = want_vectors ? "V" : "N";
    const MKL_INT order = n;
    MKL_INT lwork = -1, info = 0;
    double query = 0.0, none = 0.0;
    // With job "N" LAPACK does not reference the vector arrays, so one dummy element is enough to
    // give the call a valid address.
    double* pl = vl ? vl : &none;
    double* pr = vr ? vr : &none;
    // An lwork of -1 makes this a workspace query: only the wanted size comes back in query, and a
    // and b are still intact for the real call.
    int st = mkl::dggev(job, job, &order, a, &order, b, &order, r.alpha, r.alpha + n, r.beta, pl,
                        &order, pr, &order, &query, &lwork, &info);
    if (st == mkl::BLAS_OK && info == 0) {
        auto* work = eigen::query_work<double>(query, 8 * (n + 2), &lwork);
        if (!work) {
            release();
            return ERR_NO_MEMORY;
        }
        st = mkl::dggev(job, job, &order, a, &order, b, &order, r.alpha, r.alpha + n, r.beta, pl,
                        &order, pr, &order, work, &lwork, &info);
        std::free(work);
    }
    // A failure of the layer may leave info at 0, so it is turned into an error here before info
    // is tested.
    if (st != mkl::BLAS_OK) info = -1;
    if (!info && want_vectors) {
        r.vl = alloc_zeroed(2 * nn);
        r.vr = alloc_zeroed(2 * nn);
        if (r.vl && r.vr) {
            unpack_pair_vectors(vl, r.alpha + n, n, r.vl);
            unpack_pair_vectors(vr, r.alpha + n, n, r.vr);
        }
    }
    release();
    if (info) return info_error(info);
    // This test waits until the scratch is released. If just one of the two arrays was allocated,
    // the destructor of Results frees it.
    if (want_vectors && (!r.vl || !r.vr)) return ERR_NO_MEMORY;
    return 0;
}

// The complex counterpart of pair_real, used as soon as one operand is complex. Here beta is
// complex too, so it takes 2n doubles, and the values need scratch arrays because zggev
// interleaves real and imaginary parts.
int pair_complex(const ValueDescriptor* A, const ValueDescriptor* B, int64_t n, bool want_vectors,
                 Results& r) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* a = alloc_zeroed(2 * nn);
    double* b = alloc_zeroed(2 * nn);
    double* alpha = alloc_zeroed(2 * uint64_t(n));
    double* beta = alloc_zeroed(2 * uint64_t(n));
    double* vl = want_vectors ? alloc_zeroed(2 * nn) : nullptr;
    double* vr = want_vectors ? alloc_zeroed(2 * nn) : nullptr;
    double* rwork = alloc_zeroed(8 * uint64_t(n));
    auto release = [&] {
        for (double* p : {a, b, alpha, beta, vl, vr, rwork}) std::free(p);
    };
    if (!a || !b || !alpha || !beta || (want_vectors && (!vl || !vr)) || !rwork) {
        release();
        return ERR_NO_MEMORY;
    }
    const auto* ad = static_cast<const double*>(A->data);
    const auto* bd = static_cast<const double*>(B->data);
    // The imaginary half of an operand lies nn doubles after its real half. A real operand has no
    // such half, so null is passed instead of an address past its data.
    complex_split_to_interleaved('T', ad, value_is_complex(A) ? ad + nn : nullptr, a, n, n);
    complex_split_to_interleaved('T', bd, value_is_complex(B) ? bd + nn : nullptr, b, n, n);
    auto z = [](double* p) { return reinterpret_cast<MKL_Complex16*>(p); };
    const char* job = want_vectors ? "V" : "N";
    const MKL_INT order = n;
    MKL_INT lwork = -1, info = 0;
    MKL_Complex16 query{0.0, 0.0}, none{0.0, 0.0};
    MKL_Complex16* pl = vl ? z(vl) : &none;
    MKL_Complex16* pr = vr ? z(vr) : &none;
    int st = mkl::zggev(job, job, &order, z(a), &order, z(b), &order, z(alpha), z(beta), pl, &order,
                        pr, &order, &query, &lwork, rwork, &info);
    if (st == mkl::BLAS_OK && info == 0) {
        auto* work = eigen::query_work<MKL_Complex16>(query.real, 2 * n, &lwork);
        if (!work) {
            release();
            return ERR_NO_MEMORY;
        }
        st = mkl::zggev(job, job, &order, z(a), &order, z(b), &order, z(alpha), z(beta), pl, &order,
                        pr, &order, work, &lwork, rwork, &info);
        std::free(work);
    }
    if (st != mkl::BLAS_OK) info = -1;
    if (info) {
        release();
        return info_error(info);
    }
    r.alpha = alloc_zeroed(2 * uint64_t(n));
    r.beta = alloc_zeroed(2 * uint64_t(n));
    if (want_vectors) {
        r.vl = alloc_zeroed(2 * nn);
        r.vr = alloc_zeroed(2 * nn);
    }
    if (!r.alpha || !r.beta || (want_vectors && (!r.vl || !r.vr))) {
        release();
        return ERR_NO_MEMORY;
    }
    // Alpha and beta are single columns, so only the interleaving is undone; the vector matrices
    // below must also be turned from column to row order.
    complex_interleaved_to_split('N', r.alpha, alpha, n, 1);
    complex_interleaved_to_split('N', r.beta, beta, n, 1);
    if (want_vectors) {
        complex_interleaved_to_split('T', r.vl, vl, n, n);
        complex_interleaved_to_split('T', r.vr, vr, n, n);
    }
    release();
    return 0;
}

} // namespace

// Checks the two operands, solves, and replaces A by alpha and B by beta; the left and right
// vectors go into the two slots above. The result is the new stack top, or what c.fail gives.
int lapack_pair_driver(const eigen::Call& c, bool want_vectors) {
    if (la::operands_missing(c.ctx, c.top, 2) || target_among_arguments(c.stack, c.top, 2))
        return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* A = &c.stack[c.top - 1];
    ValueDescriptor* B = c.x();
    if (type_code(A) != MAT || type_code(B) != MAT) return c.fail(ERR_DENSE_EQUAL_DIMS);
    if ((A->type | B->type) & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
    // These tests precede the general one so that the vector form names the operand at fault: a 3
    // x 2 A gives ERR_INPUT1_SQUARE here, but ERR_DENSE_EQUAL_DIMS when only values are wanted.
    if (want_vectors && A->rows != A->cols) return c.fail(ERR_INPUT1_SQUARE);
    if (want_vectors && B->rows != B->cols) return c.fail(ERR_INPUT2_SQUARE);
    if (A->rows != A->cols || B->rows != B->cols || A->rows != B->rows)
        return c.fail(ERR_DENSE_EQUAL_DIMS);
    // The vector form leaves two more values than it takes, so room is checked before the costly
    // solve and before an operand is replaced.
    if (want_vectors && !c.room(2)) return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    const int64_t n = A->rows;
    const bool complex = value_is_complex(A) || value_is_complex(B);
    Results r;
    const int st = complex ? pair_complex(A, B, n, want_vectors, r)
                           : pair_real(static_cast<const double*>(A->data),
                                       static_cast<const double*>(B->data), n, want_vectors, r);
    if (st) return c.fail(st);
    // Alpha is installed as complex even if its imaginary parts are all zero, whereas beta is
    // complex only when an operand was. That flag was computed earlier because A and B are
    // overwritten here.
    eigen::install_matrix(c.ws, A, r.alpha, n, 1, true);
    eigen::install_matrix(c.ws, B, r.beta, n, 1, complex);
    r.alpha = r.beta = nullptr;
    if (!want_vectors) return c.top;
    eigen::place_matrix(c.above(1), r.vl, n, n, true);
    eigen::place_matrix(c.above(2), r.vr, n, n, true);
    r.vl = r.vr = nullptr;
    return c.top + 2;
}
