// The "/" operator: b / A is the solution x of A x = b, b holding one
// right-hand side per column. A scalar (or a 1x1 matrix where the shapes say
// so) on either side makes it the element-wise division of "./". Square
// systems are solved by the own Crout kernels while small and by LAPACK
// beyond; other conforming shapes are least-squares problems, solved through
// the normal equations A'A x = A'b. N-dimensional and sparse operands have
// forms of their own.

#include <cstdlib>
#include <cstring>
#include <new>

#include "errors.h"
#include "la_frame.h"
#include "linalg.h"
#include "mkl_lapack.h"
#include "elementwise.h"
#include "ops/ops_common.h"
#include "moment_routines.h"

namespace {

constexpr uint32_t MISSING_SINGULAR = 41;
constexpr uint32_t MISSING_SPARSE_SINGULAR = 50;
constexpr uint32_t MISSING_NOT_POSITIVE_DEFINITE = 40;

// Square single-right-hand-side systems up to this order use the Crout kernels.
constexpr int64_t CROUT_MAX_ORDER = 25;
// Normal equations up to this order use the own Cholesky kernels.
constexpr int64_t CHOL_MAX_ORDER = 34;
// Block width of the own LU kernel for the real embedding of complex systems.
constexpr int64_t LU_BLOCK = 16;
// Bit of the trap word that makes missing values count as zero in the real
// least-squares path.
constexpr uint32_t TRAP_MISSING_AS_ZERO = 2;

struct Call : la::PairFrame {
    // A trappable failure: with trapping on, b's slot becomes the missing
    // value with code and the expression goes on.
    int fail_or_trap(uint32_t code, int number) const {
        const int r = raise_or_trap_error(ctx, stack, holder, top, b(), code, number);
        if (r < 0) return r;
        return done();
    }
};

using la::alloc_doubles;

bool is_1x1(const ValueDescriptor* v) {
    return v->rows == 1 && v->cols == 1;
}

bool mul_fits(uint64_t a, uint64_t b, uint64_t* out) {
    return !__builtin_mul_overflow(a, b, out) && *out <= (uint64_t{1} << 53);
}

int elementwise_result(const Call& c, int st) {
    if (st) return c.fail(st);
    return c.top - 1;
}
int elementwise(const Call& c) {
    return elementwise_result(c, op_dotdiv(c.ws, c.b(), c.a()));
}

// The slot takes data (owned) of the given shape; its old owned data are
// freed, its column metadata stay.
void install(WorkspaceInfo* ws, ValueDescriptor* v, double* data, int64_t rows, int64_t cols,
             bool complex) {
    value_free_data(ws, v, 0);
    v->data = data;
    v->rows = rows;
    v->cols = cols;
    v->count = static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) * (complex ? 2 : 1);
    v->type = (v->type & ~(tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED)) | MAT |
              (complex ? tw::COMPLEX : 0);
}

// Makes a real matrix complex in place, with a zero imaginary block.
bool make_complex(ValueDescriptor* v) {
    if (value_is_complex(v)) return true;
    const uint64_t n = static_cast<uint64_t>(v->rows) * static_cast<uint64_t>(v->cols);
    double* d = alloc_doubles(2 * n);
    if (!d) return false;
    copy_doubles(d, v->data, n);
    std::memset(d + n, 0, n * sizeof(double));
    if (value_owns_data(v)) free(v->data);
    v->data = d;
    v->count = 2 * n;
    v->type = (v->type & ~tw::NOT_OWNED) | tw::COMPLEX;
    return true;
}

// The own copy of a least-squares operand, with every missing element (and
// quiet NaN) read as 0 (both parts of a complex element).
bool zero_missing(ValueDescriptor* v) {
    return owned_copy_missing_zero(v) == 0;
}

bool has_zero_diagonal(const double* a, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (a[i * n + i] == 0.0) return true;
    return false;
}

// ---- Square systems ----

int square_multi(const Call& c) {
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    const int64_t n = a->rows, q = b->cols;
    if (!value_is_complex(a) && !value_is_complex(b)) {
        ValueDescriptor scratch{};
        const int r = div_alloc_result(c.ws, c.stack, c.holder, b, a, &scratch, c.top - 1);
        if (r < 0) return r;
        const int st = div_solve_multi_real(c.ctx, b, a, &scratch);
        free(scratch.data);
        if (st == ERR_SINGULAR) return c.fail_or_trap(MISSING_SINGULAR, ERR_SINGULAR);
        if (st) return c.fail(st);
        return c.done();
    }
    const uint64_t nn = static_cast<uint64_t>(n) * n, nq = static_cast<uint64_t>(n) * q;
    const auto* ar = static_cast<const double*>(a->data);
    const auto* br = static_cast<const double*>(b->data);
    double* x = nullptr;
    const int st = div_zgesv(ar, br, value_is_complex(a) ? ar + nn : nullptr,
                             value_is_complex(b) ? br + nq : nullptr, n, q, &x);
    if (st < 0) return c.fail(ERR_NO_MEMORY);
    if (st > 0) return c.fail_or_trap(MISSING_SINGULAR, ERR_SINGULAR);
    install(c.ws, b, x, n, q, true);
    return c.done();
}

int square_one_complex(const Call& c) {
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    const int64_t n = a->rows;
    uint64_t n2 = 2 * static_cast<uint64_t>(n), mm;
    if (!mul_fits(n2, n2, &mm)) return c.fail(ERR_NO_MEMORY);
    if (!make_complex(a) || !make_complex(b) || la::make_operand_owned(b))
        return c.fail(ERR_NO_MEMORY);
    double* m = alloc_doubles(mm);
    auto* piv = static_cast<int64_t*>(malloc(n2 * sizeof(int64_t)));
    if (!m || !piv) {
        free(m);
        free(piv);
        return c.fail(ERR_NO_MEMORY);
    }
    // The real system of order 2n: [Ar, -Ai; Ai, Ar] [xr; xi] = [br; bi].
    const auto* ar = static_cast<const double*>(a->data);
    const double* ai = ar + static_cast<uint64_t>(n) * n;
    for (int64_t i = 0; i < n; ++i) {
        double* top_row = m + i * n2;
        double* low_row = m + (i + n) * n2;
        copy_doubles(top_row, ar + i * n, n);
        copy_doubles(top_row + n, ai + i * n, n);
        negate_nonzero(top_row + n, n);
        copy_doubles(low_row, ai + i * n, n);
        copy_doubles(low_row + n, ar + i * n, n);
    }
    value_release(c.ws, a);
    const int64_t st =
        lu_solve_blocked(m, static_cast<double*>(b->data), static_cast<int64_t>(n2), piv, LU_BLOCK);
    free(m);
    free(piv);
    if (st != 0) return c.fail_or_trap(MISSING_SINGULAR, ERR_SINGULAR);
    return c.done();
}

int square_one_crout(const Call& c) {
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    const int64_t n = a->rows;
    ValueDescriptor scratch{};
    const int r = div_alloc_result(c.ws, c.stack, c.holder, b, a, &scratch, c.top - 1);
    if (r < 0) return r;
    if (!value_owns_data(a)) {
        double* t = alloc_doubles(static_cast<uint64_t>(n) * n);
        if (!t) {
            free(scratch.data);
            return c.fail(ERR_NO_MEMORY);
        }
        transpose_real(static_cast<const double*>(a->data), n, n, t);
        a->data = t;
        a->type &= ~tw::NOT_OWNED;
    } else {
        transpose_square_inplace(static_cast<double*>(a->data), n);
    }
    auto* sc = static_cast<double*>(scratch.data);
    copy_doubles(sc, b->data, n);
    double* sol = alloc_doubles(n);
    auto* perm = static_cast<uint64_t*>(malloc(n * sizeof(uint64_t)));
    if (!sol || !perm) {
        free(sol);
        free(perm);
        free(sc);
        return c.fail(ERR_NO_MEMORY);
    }
    auto* ad = static_cast<double*>(a->data);
    const int st = crout_lu(ad, perm, n, 1, &c.ctx->last_determinant.real,
                            &c.ctx->last_determinant.is_complex, c.ctx->crout_tol);
    // An exactly zero pivot is singular whatever the tolerance: the
    // substitution would divide by it.
    if (st != 0 || crout_has_zero_pivot(ad, perm, n)) {
        free(sol);
        free(perm);
        free(sc);
        value_free_data(c.ws, a, 0);
        return c.fail_or_trap(MISSING_SINGULAR, ERR_SINGULAR);
    }
    crout_solve_one(ad, sc, sol, perm, n);
    copy_doubles(sc, sol, n);
    free(sol);
    free(perm);
    install(c.ws, b, sc, n, 1, false);
    return c.done();
}

int square_one_lapack(const Call& c) {
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    const int64_t n = a->rows;
    double* t = alloc_doubles(static_cast<uint64_t>(n) * n);
    if (!t) return c.fail(ERR_NO_MEMORY);
    transpose_real(static_cast<const double*>(a->data), n, n, t);
    value_free_data(c.ws, a, 0);
    a->data = t;
    a->type &= ~tw::NOT_OWNED;
    if (la::make_operand_owned(b)) return c.fail(ERR_NO_MEMORY);
    auto* piv = static_cast<int64_t*>(malloc(n * sizeof(int64_t)));
    if (!piv) return c.fail(ERR_NO_MEMORY);
    const int64_t info = dgesv_one_rhs(t, static_cast<double*>(b->data), n, piv);
    free(piv);
    if (info != 0) return c.fail_or_trap(MISSING_SINGULAR, ERR_SINGULAR);
    return c.done();
}

// ---- Least squares: A (n x k), b (n x m) ----

int least_squares_real(const Call& c) {
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    const int64_t k = a->cols, m = b->cols;
    uint64_t km, kk;
    if (!mul_fits(k, m, &km) || !mul_fits(k, k, &kk)) return c.fail(ERR_NO_MEMORY);
    double* sc = alloc_doubles(km);
    if (!sc) return c.fail(ERR_NO_MEMORY);
    if ((c.ctx->trap & TRAP_MISSING_AS_ZERO) && (!zero_missing(a) || !zero_missing(b))) {
        free(sc);
        return c.fail(ERR_NO_MEMORY);
    }
    crossprod_real(a, b, sc);
    // A'A goes into b's storage when b owns enough of it.
    double* ata;
    if (value_owns_data(b) && b->count >= kk) {
        ata = static_cast<double*>(b->data);
    } else {
        ata = alloc_doubles(kk);
        if (!ata) {
            free(sc);
            return c.fail(ERR_NO_MEMORY);
        }
        value_free_data(c.ws, b, 0);
        b->data = ata;
        b->type &= ~tw::NOT_OWNED;
    }
    moment_real(a, ata);
    b->rows = k;
    b->cols = k;
    b->count = kk;
    b->type &= ~tw::COMPLEX;

    double* result = sc;
    if (k <= CHOL_MAX_ORDER) {
        // A zero pivot (A of lower rank than k) is what dposv refuses for
        // larger k: the substitution would divide by it.
        if (chol_factor_own(c.ctx, ata, k) != 0 || has_zero_diagonal(ata, k)) {
            free(sc);
            return c.fail_or_trap(MISSING_NOT_POSITIVE_DEFINITE, ERR_NOT_POSITIVE_DEFINITE);
        }
        double* work = nullptr;
        if (k > 1 && m > 1 && !(work = alloc_doubles(k))) {
            free(sc);
            return c.fail(ERR_NO_MEMORY);
        }
        chol_solve_own(ata, k, sc, m, work);
        free(work);
    } else {
        double* bc = alloc_doubles(km);
        if (!bc) {
            free(sc);
            return c.fail(ERR_NO_MEMORY);
        }
        if (m == 1)
            copy_doubles(bc, sc, km);
        else
            transpose_real(sc, k, m, bc);
        const mkl::MKL_INT kn = k, mn = m;
        mkl::MKL_INT info = 0;
        const int st = mkl::dposv("U", &kn, &mn, ata, &kn, bc, &kn, &info);
        if (st == mkl::BLAS_OK) {
            double p = 1.0;
            for (int64_t i = 0; i < k; ++i) p = p * ata[i * k + i];
            c.ctx->last_determinant.is_complex = 0;
            c.ctx->last_determinant.real = p * p;
        }
        if (st != mkl::BLAS_OK || info != 0) {
            free(bc);
            free(sc);
            if (st == mkl::BLAS_COUNT_TOO_LARGE) return c.fail(ERR_NO_MEMORY);
            return c.fail_or_trap(MISSING_NOT_POSITIVE_DEFINITE, ERR_NOT_POSITIVE_DEFINITE);
        }
        if (m == 1 || k == 1) {
            free(sc);
            result = bc;
        } else {
            transpose_real(bc, m, k, sc);
            free(bc);
        }
    }
    install(c.ws, b, result, k, m, false);
    return c.done();
}

int least_squares_complex(const Call& c) {
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    const int64_t n = a->rows, k = a->cols, m = b->cols;
    uint64_t nm, nk, kk, km;
    if (!mul_fits(n, m, &nm) || !mul_fits(n, k, &nk) || !mul_fits(k, k, &kk) ||
        !mul_fits(k, m, &km) || nm > (uint64_t{1} << 52) || nk > (uint64_t{1} << 52) ||
        kk > (uint64_t{1} << 52) || km > (uint64_t{1} << 52))
        return c.fail(ERR_NO_MEMORY);
    double* bi = alloc_doubles(2 * nm);
    double* ai = alloc_doubles(2 * nk);
    double* aha = alloc_doubles(2 * kk);
    double* ahb = alloc_doubles(2 * km);
    double* out = alloc_doubles(2 * km);
    if (!bi || !ai || !aha || !ahb || !out) {
        free(bi);
        free(ai);
        free(aha);
        free(ahb);
        free(out);
        return c.fail(ERR_NO_MEMORY);
    }
    const auto* ar = static_cast<const double*>(a->data);
    const auto* br = static_cast<const double*>(b->data);
    complex_split_to_interleaved('T', br, value_is_complex(b) ? br + nm : nullptr, bi, n, m);
    complex_split_to_interleaved('T', ar, value_is_complex(a) ? ar + nk : nullptr, ai, n, k);
    crossprod_complex_conj(ai, k, n, ai, k, aha);
    crossprod_complex_conj(ai, k, n, bi, m, ahb);
    free(bi);
    free(ai);
    const int st = div_zposv(aha, k, ahb, m);
    free(aha);
    if (st != 0) {
        free(ahb);
        free(out);
        return c.fail(ERR_NOT_POSITIVE_DEFINITE);
    }
    complex_interleaved_to_split('T', out, ahb, m, k);
    free(ahb);
    install(c.ws, b, out, k, m, true);
    return c.done();
}

int dense_by_dense(const Call& c) {
    const ValueDescriptor* b = c.b();
    const ValueDescriptor* a = c.a();
    const int64_t r = a->rows, cc = a->cols, p = b->rows, q = b->cols;
    bool least_squares = false;
    if (r == 1 || p == 1) {
        if (r == 1 && cc == 1) return elementwise(c);
        if (p != 1) return c.fail(ERR_INCOMPATIBLE);
        if (q == 1) return elementwise(c);
        if (r != 1) return c.fail(ERR_INCOMPATIBLE);
        least_squares = true;
    } else if (r != p) {
        return c.fail(ERR_INCOMPATIBLE);
    } else {
        least_squares = r != cc;
    }
    const bool complex = value_is_complex(a) || value_is_complex(b);
    if (least_squares) {
        // With fewer equations than unknowns A'A is singular; rounding may
        // hide that from the factorisation, so it is refused here.
        if (r < cc)
            return complex
                       ? c.fail(ERR_NOT_POSITIVE_DEFINITE)
                       : c.fail_or_trap(MISSING_NOT_POSITIVE_DEFINITE, ERR_NOT_POSITIVE_DEFINITE);
        return complex ? least_squares_complex(c) : least_squares_real(c);
    }
    if (q > 1) return square_multi(c);
    if (complex) return square_one_complex(c);
    return r <= CROUT_MAX_ORDER ? square_one_crout(c) : square_one_lapack(c);
}

int dispatch(const Call& c) {
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    const uint32_t tb = type_code(b), ta = type_code(a);
    if (tb == SCALAR) {
        if (ta == SCALAR) {
            b->inl.d = b->inl.d / a->inl.d;
            return c.top - 1;
        }
        return elementwise(c);
    }
    if (b->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    if (tb == SPARSEMAT && ((b->type & tw::EMPTY) || (ta == SPARSEMAT && (a->type & tw::EMPTY))))
        return c.fail(ERR_NOT_INITIALIZED);

    switch (tb) {
    case MAT:
        switch (ta) {
        case SCALAR:
            return elementwise(c);
        case MAT:
            return dense_by_dense(c);
        case ARRAY: {
            const int st = arraydivide(c.ctx, b, a);
            if (st == ERR_SINGULAR) return c.fail_or_trap(MISSING_SINGULAR, ERR_SINGULAR);
            return elementwise_result(c, st);
        }
        case SPARSEMAT: {
            const int st = div_dense_sparse(c.ctx, b, a);
            if (st == ERR_SINGULAR) return c.fail_or_trap(MISSING_SPARSE_SINGULAR, ERR_SINGULAR);
            return elementwise_result(c, st);
        }
        default:
            return c.fail(ERR_TYPE_OR_ARGS);
        }
    case ARRAY:
        switch (ta) {
        case SCALAR:
            return elementwise_result(c, dotdiv_array(c.ws, b, a));
        case MAT:
            // A one-dimensional array by a one-row matrix is element-wise.
            if (a->rows * b->rows == 1) return elementwise_result(c, dotdiv_array(c.ws, b, a));
            [[fallthrough]];
        case ARRAY: {
            const int st = arraydivide(c.ctx, b, a);
            if (st == ERR_SINGULAR) return c.fail_or_trap(MISSING_SINGULAR, ERR_SINGULAR);
            return elementwise_result(c, st);
        }
        default:
            return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        }
    case SPARSEMAT:
        switch (ta) {
        case SCALAR:
            return elementwise_result(c, dotdiv_sparse_scalar(b, a));
        case MAT:
            if (is_1x1(b) || is_1x1(a))
                return elementwise_result(c, dotdiv_sparse_dense(c.ws, b, a));
            return c.fail(ERR_NOT_IMPLEMENTED);
        case SPARSEMAT:
            if (is_1x1(b) || is_1x1(a)) return elementwise_result(c, dotdiv_sparse_sparse(b, a));
            return c.fail(ERR_NOT_IMPLEMENTED);
        default:
            return c.fail(ERR_TYPE_MISMATCH);
        }
    default:
        return c.fail(ERR_TYPE_OR_ARGS);
    }
}

} // namespace

int op_div(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const Call c{ws, ctx, stack, holder, top};
    try {
        return dispatch(c);
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}
