// The symmetric and Hermitian eigenproblems handed straight to LAPACK:
// eigenvalues (and vectors) selected by index (lapeighi, lapeighvi) or by
// the interval (vl, vu] (lapeighb, lapeighvb) through dsyevx or zheevx, and
// the symmetric-definite pair A x = lambda B x (lapgeigh, lapgeighv) through
// dsygv or zhegv. Values are an ascending real column; the bounded vectors
// are orthonormal, the generalised ones satisfy Z' B Z = I.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "df_metadata.h"
#include "eigen_drivers.h"
#include "error_numbers.h"
#include "linalg.h"
#include "linalg/la_frame.h"
#include "mkl_lapack_geneig.h"

namespace {

using mkl::MKL_Complex16;
using mkl::MKL_INT;

using la::alloc_doubles;
using la::alloc_zeroed;

// The value of a scalar or a real 1 x 1 matrix; false for anything else.
bool scalar_of(const ValueDescriptor* v, double* out) {
    // A scalar keeps its number inside the descriptor, while a matrix keeps it behind the data
    // pointer, hence the two ways of reading.
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return true;
    }
    if (type_code(v) == MAT && v->rows == 1 && v->cols == 1 && v->data) {
        *out = *static_cast<const double*>(v->data);
        return true;
    }
    return false;
}

// Only the bounded drivers use this mapping. The definite driver sorts out info itself, because
// there a positive value can also mean that B is unsuitable.
int info_error(MKL_INT info) {
    return info < 0 ? ERR_INTERNAL_SUPPORT : ERR_FAILURE_TO_CONVERGE;
}

// What the bounded drivers' LAPACK call came to: 0 when it found m > 0
// values, else the error number (a failure of the layer counting as info -1).
int bounded_outcome(int st, MKL_INT info, MKL_INT m) {
    // The layer's status is folded in first, so a call that failed while info stayed 0 is not
    // mistaken for one that found no values.
    if (st != mkl::BLAS_OK) info = -1;
    if (info) return info_error(info);
    // An empty result can arise for an interval that holds no eigenvalue; an index range that
    // passed the driver's check selects iu - il + 1 values, at least one.
    return m == 0 ? ERR_NO_VALUES_IN_BOUNDS : 0;
}

// The selection as LAPACK takes it. With range "V" the limits vl and vu count and il and iu are
// ignored; with "I" it is the reverse. The tolerance abstol applies to both.
struct Bounds {
    const char* range;
    double vl, vu, abstol;
    MKL_INT il, iu;
};

// The values (m) and vectors (n x m, row order) of the bounded problem.
int bounded_real(ValueDescriptor* x, const Bounds& b, bool want_vectors, double** vals,
                 double** vecs, MKL_INT* m) {
    // On success *vals, and *vecs if wanted, belong to the caller. On an error return neither is
    // set, and everything allocated here has been freed.
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* a = alloc_doubles(nn);
    double* w = alloc_zeroed(uint64_t(n));
    double* z = want_vectors ? alloc_zeroed(nn) : nullptr;
    // LAPACK asks for 5n integers in iwork and n in ifail. The factor 8 is the byte size of one
    // integer.
    auto* iwork = static_cast<MKL_INT*>(std::malloc(size_t(5 * n) * 8));
    auto* ifail = static_cast<MKL_INT*>(std::malloc(size_t(n) * 8));
    auto release = [&] {
        for (void* p : {static_cast<void*>(a), static_cast<void*>(w), static_cast<void*>(z),
                        static_cast<void*>(iwork), static_cast<void*>(ifail)})
            std::free(p);
    };
    if (!a || !w || (want_vectors && !z) || !iwork || !ifail) {
        release();
        return ERR_NO_MEMORY;
    }
    // The copy is needed because dsyevx destroys its input. No transpose is made since the matrix
    // is taken as symmetric; the "U" triangle in column order is the lower triangle of the
    // row-stored operand, and the other one is not read.
    std::memcpy(a, x->data, nn * sizeof(double));
    const char* jobz = want_vectors ? "V" : "N";
    const MKL_INT order = n;
    MKL_INT lwork = -1, info = 0;
    double query = 0.0, znone = 0.0;
    double* zz = z ? z : &znone;
    // The first call only asks for the workspace size. The second must repeat the same arguments,
    // with work and the lwork set by query_work in place of the query.
    int st = mkl::dsyevx(jobz, b.range, "U", &order, a, &order, &b.vl, &b.vu, &b.il, &b.iu,
                         &b.abstol, m, w, zz, &order, &query, &lwork, iwork, ifail, &info);
    if (st == mkl::BLAS_OK && info == 0) {
        double* work = eigen::query_work<double>(query, 8 * n, &lwork);
        if (!work) {
            release();
            return ERR_NO_MEMORY;
        }
        st = mkl::dsyevx(jobz, b.range, "U", &order, a, &order, &b.vl, &b.vu, &b.il, &b.iu,
                         &b.abstol, m, w, zz, &order, work, &lwork, iwork, ifail, &info);
        std::free(work);
    }
    if (const int err = bounded_outcome(st, info, *m)) {
        release();
        return err;
    }
    // The array is sized by the number of values found, not by n, so it can only be allocated
    // after the solve.
    if (want_vectors) {
        *vecs = alloc_doubles(uint64_t(n) * uint64_t(*m));
        if (!*vecs) {
            release();
            return ERR_NO_MEMORY;
        }
        // LAPACK left m vectors of n entries one after another, which is an m x n matrix in row
        // order; its transpose has the vectors as columns. With n = 3 and m = 2, six numbers in
        // two runs of three become three rows of two.
        transpose_real(z, *m, n, *vecs);
    }
    *vals = w;
    // The values now belong to the caller. Clearing w before release keeps that array from being
    // freed; it has room for n values, of which the first m are valid.
    w = nullptr;
    release();
    return 0;
}

// Follows bounded_real step for step with interleaved copies and the extra real workspace of 7n
// that zheevx needs. The eigenvalues of a Hermitian matrix are real, so w stays a plain array of n
// doubles.
int bounded_complex(ValueDescriptor* x, const Bounds& b, bool want_vectors, double** vals,
                    double** vecs, MKL_INT* m) {
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* a = alloc_doubles(2 * nn);
    double* w = alloc_zeroed(uint64_t(n));
    double* z = want_vectors ? alloc_zeroed(2 * nn) : nullptr;
    double* rwork = alloc_doubles(7 * uint64_t(n));
    auto* iwork = static_cast<MKL_INT*>(std::malloc(size_t(5 * n) * 8));
    auto* ifail = static_cast<MKL_INT*>(std::malloc(size_t(n) * 8));
    auto release = [&] {
        for (void* p :
             {static_cast<void*>(a), static_cast<void*>(w), static_cast<void*>(z),
              static_cast<void*>(rwork), static_cast<void*>(iwork), static_cast<void*>(ifail)})
            std::free(p);
    };
    if (!a || !w || (want_vectors && !z) || !rwork || !iwork || !ifail) {
        release();
        return ERR_NO_MEMORY;
    }
    const auto* xd = static_cast<const double*>(x->data);
    // Values from the row-stored matrix as it lies (LAPACK sees its
    // conjugate, which has the same eigenvalues); vectors from the matrix
    // itself in column order.
    complex_split_to_interleaved(want_vectors ? 'T' : 'N', xd, xd + nn, a, n, n);
    const char* jobz = want_vectors ? "V" : "N";
    const MKL_INT order = n;
    MKL_INT lwork = -1, info = 0;
    MKL_Complex16 query{0.0, 0.0}, znone{0.0, 0.0};
    auto* za = reinterpret_cast<MKL_Complex16*>(a);
    auto* zz = z ? reinterpret_cast<MKL_Complex16*>(z) : &znone;
    int st = mkl::zheevx(jobz, b.range, "U", &order, za, &order, &b.vl, &b.vu, &b.il, &b.iu,
                         &b.abstol, m, w, zz, &order, &query, &lwork, rwork, iwork, ifail, &info);
    if (st == mkl::BLAS_OK && info == 0) {
        auto* work = eigen::query_work<MKL_Complex16>(query.real, 2 * n, &lwork);
        if (!work) {
            release();
            return ERR_NO_MEMORY;
        }
        st = mkl::zheevx(jobz, b.range, "U", &order, za, &order, &b.vl, &b.vu, &b.il, &b.iu,
                         &b.abstol, m, w, zz, &order, work, &lwork, rwork, iwork, ifail, &info);
        std::free(work);
    }
    if (const int err = bounded_outcome(st, info, *m)) {
        release();
        return err;
    }
    if (want_vectors) {
        *vecs = alloc_doubles(2 * uint64_t(n) * uint64_t(*m));
        if (!*vecs) {
            release();
            return ERR_NO_MEMORY;
        }
        // Reads the m interleaved vectors as an m x n matrix and writes its transpose in split
        // form: n * m real parts followed by n * m imaginary parts, which is why 2 * n * m doubles
        // were allocated.
        complex_interleaved_to_split('T', *vecs, z, *m, n);
    }
    *vals = w;
    w = nullptr;
    release();
    return 0;
}

} // namespace

// Takes matrix, lower bound, upper bound and tolerance from the stack, with the tolerance on top.
// The values replace the matrix and the vectors go into the slot after it, so the top drops by
// three or by two.
int lapack_bounded_driver(const eigen::Call& c, bool by_index, bool want_vectors) {
    if (la::operands_missing(c.ctx, c.top, 4) || target_among_arguments(c.stack, c.top, 4))
        return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &c.stack[c.top - 3];
    double lo = 0.0, hi = 0.0, tol = 0.0;
    if (!scalar_of(&c.stack[c.top - 1], &hi)) return c.fail(ERR_THIRD_NOT_SCALAR);
    if (!scalar_of(&c.stack[c.top - 2], &lo)) return c.fail(ERR_SECOND_NOT_SCALAR);
    if (!scalar_of(&c.stack[c.top], &tol)) return c.fail(ERR_FOURTH_NOT_SCALAR);
    // A scalar matrix operand is turned into a matrix first, so the size checks and the solvers
    // below need no scalar case.
    if (type_code(x) == SCALAR && la::promote_operand(x)) return c.fail(ERR_NO_MEMORY);
    if (type_code(x) == MAT && (x->type & tw::EMPTY)) return c.fail(ERR_EMPTY_MATRIX);
    Bounds b{by_index ? "I" : "V", 0.0, 0.0, tol, 0, 0};
    if (by_index) {
        b.il = truncate_to_int64(lo);
        b.iu = truncate_to_int64(hi);
        // Indices count from 1 and both ends are included. For a matrix of 4 rows, 2 and 3 select
        // two values, while 0 and 3, 3 and 2, or 2 and 5 are refused.
        if (!(1 <= b.il && b.il <= b.iu && b.iu <= x->rows)) return c.fail(ERR_IL_IU_RANGE);
    } else {
        b.vl = lo;
        b.vu = hi;
    }
    // Squareness comes before the kind: a string array that is not square
    // is refused as not square.
    if (x->rows != x->cols) return c.fail(ERR_INPUT1_SQUARE);
    if (type_code(x) != MAT) return c.fail(ERR_INPUT1_DENSE);
    value_drop_metadata(c.ws, x);
    const int64_t n = x->rows;
    double* vals = nullptr;
    double* vecs = nullptr;
    MKL_INT m = 0;
    const bool complex = value_is_complex(x);
    const int st = complex ? bounded_complex(x, b, want_vectors, &vals, &vecs, &m)
                           : bounded_real(x, b, want_vectors, &vals, &vecs, &m);
    if (st) return c.fail(st);
    // The three parameters are released before a result is placed, because the vectors reuse the
    // slot of the lower bound. The solvers have already taken lo, hi and tol by value.
    for (int i = c.top - 2; i <= c.top; ++i) value_release(c.ws, &c.stack[i]);
    eigen::install_matrix(c.ws, x, vals, m, 1, false);
    if (!want_vectors) return c.top - 3;
    eigen::place_matrix(&c.stack[c.top - 2], vecs, n, m, complex);
    return c.top - 2;
}

// Solves on copies of both operands, since LAPACK overwrites A with the vectors and B with its
// Cholesky factor. The operands on the stack give way to the results only after the last
// allocation here has succeeded.
int lapack_definite_driver(const eigen::Call& c, bool want_vectors) {
    if (la::operands_missing(c.ctx, c.top, 2) || target_among_arguments(c.stack, c.top, 2))
        return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* A = &c.stack[c.top - 1];
    ValueDescriptor* B = c.x();
    if (type_code(A) != MAT || type_code(B) != MAT || A->rows != A->cols || B->rows != B->cols ||
        A->rows != B->rows)
        return c.fail(ERR_DENSE_EQUAL_DIMS);
    if ((A->type | B->type) & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
    value_drop_metadata(c.ws, A);
    value_drop_metadata(c.ws, B);
    const int64_t n = A->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const bool complex = value_is_complex(A) || value_is_complex(B);
    // A complex number takes two doubles. One complex operand makes the whole problem complex, and
    // the real one is then widened during the copy.
    const int parts = complex ? 2 : 1;
    double* a = alloc_doubles(parts * nn);
    double* bb = alloc_doubles(parts * nn);
    double* w = alloc_zeroed(uint64_t(n));
    double* rwork = complex ? alloc_doubles(3 * uint64_t(n)) : nullptr;
    auto release = [&] {
        for (double* p : {a, bb, w, rwork}) std::free(p);
    };
    if (!a || !bb || !w || (complex && !rwork)) {
        release();
        return c.fail(ERR_NO_MEMORY);
    }
    const auto* ad = static_cast<const double*>(A->data);
    const auto* bd = static_cast<const double*>(B->data);
    if (complex) {
        complex_split_to_interleaved('N', ad, value_is_complex(A) ? ad + nn : nullptr, a, n, n);
        complex_split_to_interleaved('N', bd, value_is_complex(B) ? bd + nn : nullptr, bb, n, n);
    } else {
        std::memcpy(a, ad, nn * sizeof(double));
        std::memcpy(bb, bd, nn * sizeof(double));
    }
    const char* jobz = want_vectors ? "V" : "N";
    // Type 1 selects the form A x = lambda B x among the three that these LAPACK routines solve.
    const MKL_INT itype = 1, order = n;
    MKL_INT lwork = -1, info = 0;
    int st;
    if (complex) {
        auto* za = reinterpret_cast<MKL_Complex16*>(a);
        auto* zb = reinterpret_cast<MKL_Complex16*>(bb);
        MKL_Complex16 query{0.0, 0.0};
        st = mkl::zhegv(&itype, jobz, "U", &order, za, &order, zb, &order, w, &query, &lwork, rwork,
                        &info);
        if (st == mkl::BLAS_OK && info == 0) {
            auto* work = eigen::query_work<MKL_Complex16>(query.real, 2 * n, &lwork);
            if (!work) {
                release();
                return c.fail(ERR_NO_MEMORY);
            }
            st = mkl::zhegv(&itype, jobz, "U", &order, za, &order, zb, &order, w, work, &lwork,
                            rwork, &info);
            std::free(work);
        }
    } else {
        double query = 0.0;
        st = mkl::dsygv(&itype, jobz, "U", &order, a, &order, bb, &order, w, &query, &lwork, &info);
        if (st == mkl::BLAS_OK && info == 0) {
            double* work = eigen::query_work<double>(query, 3 * n, &lwork);
            if (!work) {
                release();
                return c.fail(ERR_NO_MEMORY);
            }
            st = mkl::dsygv(&itype, jobz, "U", &order, a, &order, bb, &order, w, work, &lwork,
                            &info);
            std::free(work);
        }
    }
    if (st != mkl::BLAS_OK) info = -1;
    if (info) {
        release();
        if (info < 0) return c.fail(ERR_INTERNAL_SUPPORT);
        // Up to n, info reports a failed iteration; above n, info - n is the order of the leading
        // minor of B that is not positive definite. With n = 3, 2 is a convergence failure and 5
        // points at the 2 x 2 minor of B.
        return c.fail(info <= n ? ERR_FAILURE_TO_CONVERGE : ERR_NOT_POSITIVE_DEFINITE);
    }
    double* vecs = nullptr;
    if (want_vectors) {
        vecs = alloc_doubles(parts * nn);
        if (!vecs) {
            release();
            return c.fail(ERR_NO_MEMORY);
        }
        // The vectors of the pair LAPACK saw (the transposed, that is the
        // conjugated, view of the row-stored matrices) are the conjugates of
        // the wanted ones.
        if (complex) {
            complex_interleaved_to_split('T', vecs, a, n, n);
            // Only the second half of the split array, the imaginary parts, changes sign: a
            // computed entry 2 + 3i is delivered as 2 - 3i.
            for (uint64_t i = nn; i < 2 * nn; ++i) vecs[i] = -vecs[i];
        } else {
            transpose_real(a, n, n, vecs);
        }
    }
    double* vals = w;
    w = nullptr;
    release();
    // B must be released before its slot can take the vectors. Its data is no longer needed, as
    // the solve ran on the copy bb.
    value_release(c.ws, B);
    eigen::install_matrix(c.ws, A, vals, n, 1, false);
    if (!want_vectors) return c.top - 1;
    eigen::place_matrix(B, vecs, n, n, complex);
    return c.top;
}
