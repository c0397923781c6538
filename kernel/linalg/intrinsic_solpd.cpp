// solpd(b, A): the solution x of A x = b for a symmetric positive definite A
// (its upper triangle read) and one or more right-hand sides, for matrices
// and for arrays of them slice by slice, on the engine's own Cholesky
// kernels. det A is left for detl; an A that is not positive definite is
// error 121, or with trapping on the missing value 30 in the result (a
// slice: its first element).

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "la_frame.h"
#include "linalg.h"
#include "linalg_handlers.h"
#include "moment_routines.h"
#include "ndarray.h"
#include "negligible_imag.h"

namespace {

constexpr uint32_t TRAP_SOLPD = 30;

using Call = la::PairFrame;

int to_matrix(ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return la::promote_operand(v);
    if (type_code(v) == STRING) return value_string_to_char_matrix(v) ? ERR_NO_MEMORY : 0;
    return 0;
}

// A's slices get their lower triangles from their upper ones: in place when
// A owns its data, else in an owned copy of transposed slices. header words
// (an array's orders) are copied as they are.
int symmetric_from_upper(ValueDescriptor* a, uint64_t header, int64_t n, int64_t slices) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    auto* data = static_cast<double*>(a->data);
    if (value_owns_data(a)) {
        for (int64_t s = 0; s < slices; ++s) symmetrize_from_upper(data + header + s * nn, n);
        return 0;
    }
    auto* copy =
        static_cast<double*>(std::malloc(size_t(a->count ? a->count : 1) * sizeof(double)));
    if (!copy) return ERR_NO_MEMORY;
    std::memcpy(copy, data, header * sizeof(double));
    for (int64_t s = 0; s < slices; ++s)
        transpose_real(data + header + s * nn, n, n, copy + header + s * nn);
    a->data = copy;
    a->type &= ~tw::NOT_OWNED;
    return 0;
}

// Factors and solves slice by slice: A's slices of n x n at af, b's of n x k
// at bf. A failed factorisation ends the loop with 121 unless mark_failed
// (an array with trapping on), which marks that slice of b and goes on.
int solve_slices(const Call& c, double* af, double* bf, int64_t n, int64_t k, int64_t slices,
                 bool mark_failed) {
    double* work = nullptr;
    if (n >= 2 && k >= 2) {
        work = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
        if (!work) return ERR_NO_MEMORY;
    }
    const uint64_t nn = uint64_t(n) * uint64_t(n), nk = uint64_t(n) * uint64_t(k);
    for (int64_t s = 0; s < slices; ++s) {
        double* a = af + s * nn;
        double* b = bf + s * nk;
        if (chol_factor_own(c.ctx, a, n)) {
            if (!mark_failed) {
                std::free(work);
                return ERR_NOT_POSITIVE_DEFINITE;
            }
            if (nk) {
                const uint64_t bits = missing_with_code(TRAP_SOLPD);
                std::memcpy(b, &bits, 8);
            }
            continue;
        }
        chol_solve_own(a, n, b, k, work);
    }
    std::free(work);
    return 0;
}

int solpd_matrix(const Call& c) {
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    if (type_code(a) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    if (value_is_complex(b) && !drop_negligible_imag(c.ctx, b)) return c.fail(ERR_COMPLEX);
    if (value_is_complex(a) && !drop_negligible_imag(c.ctx, a)) return c.fail(ERR_COMPLEX);
    value_drop_metadata(c.ws, b);
    if (a->rows != a->cols || a->rows != b->rows) return c.fail(ERR_INCOMPATIBLE);
    value_drop_metadata(c.ws, a);
    const int64_t n = a->rows, k = b->cols;
    if (symmetric_from_upper(a, 0, n, 1) || la::make_operand_owned(b)) return c.fail(ERR_NO_MEMORY);
    const int st = solve_slices(c, static_cast<double*>(a->data), static_cast<double*>(b->data), n,
                                k, 1, false);
    if (st == ERR_NOT_POSITIVE_DEFINITE) {
        value_release(c.ws, a);
        return raise_or_trap_error(c.ctx, c.stack, c.holder, c.top - 1, b, TRAP_SOLPD, st);
    }
    if (st) return c.fail(st);
    return c.done();
}

bool same(double x, double y) {
    return x == y;
}

int solpd_array(const Call& c) {
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    if (type_code(a) != ARRAY || type_code(b) != ARRAY) return c.fail(ERR_TYPE_OR_ARGS);
    if (value_is_complex(b) && !drop_negligible_imag_array(c.ctx, b)) return c.fail(ERR_COMPLEX);
    if (value_is_complex(a) && !drop_negligible_imag_array(c.ctx, a)) return c.fail(ERR_COMPLEX);
    const int64_t da = a->rows, db = b->rows;
    const auto* ao = static_cast<const double*>(a->data);
    const auto* bo = static_cast<const double*>(b->data);
    int64_t n = 0, k = 0, slices = 1;
    if (da == 1) {
        if (!same(ao[0], 1.0)) return c.fail(ERR_BOTH_DIMS_SAME);
        n = 1;
        if (db == 1)
            k = truncate_to_int64(bo[0]);
        else if (db == 2 && same(bo[0], 1.0))
            k = truncate_to_int64(bo[1]);
        else
            return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
    } else if (da == 2) {
        if (!same(ao[0], ao[1])) return c.fail(ERR_TRAILING_DIMS_SAME);
        n = truncate_to_int64(ao[0]);
        if (db == 1 && n == 1)
            k = truncate_to_int64(bo[0]);
        else if (db == 2 && same(bo[0], ao[0]))
            k = truncate_to_int64(bo[1]);
        else
            return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
    } else {
        if (db != da) return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        for (int64_t i = 0; i < da - 2; ++i)
            if (!same(ao[i], bo[i])) return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        if (!same(ao[da - 2], ao[da - 1]) || !same(bo[da - 2], ao[da - 2]))
            return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        n = truncate_to_int64(ao[da - 2]);
        k = truncate_to_int64(bo[da - 1]);
        for (int64_t i = 0; i < da - 2; ++i) slices *= truncate_to_int64(ao[i]);
    }
    if (n < 0 || k < 0 || slices < 0) return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
    if (symmetric_from_upper(a, uint64_t(da), n, slices) || la::make_operand_owned(b))
        return c.fail(ERR_NO_MEMORY);
    const int st =
        solve_slices(c, array_elements(a), array_elements(b), n, k, slices, trap_enabled(c.ctx));
    if (st == ERR_NOT_POSITIVE_DEFINITE) {
        value_release(c.ws, a);
        return raise_error(c.ws, c.stack, c.holder, c.top - 1, st);
    }
    if (st) return c.fail(st);
    return c.done();
}

} // namespace

int intrinsic_solpd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 2)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* b = c.b();
    if (type_code(b) != SCALAR && (b->type & tw::TARGET)) return c.fail(ERR_BAD_EXPRESSION);
    if (to_matrix(b) || to_matrix(c.a())) return c.fail(ERR_NO_MEMORY);
    if (type_code(b) == MAT) return solpd_matrix(c);
    return solpd_array(c);
}
