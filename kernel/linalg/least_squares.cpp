// olsqr, olsqr2 and svdsol: least-squares fits of y ~ x b for a real x with
// at least as many rows as columns. olsqr and olsqr2 use LAPACK's QR driver
// dgels, which sees the row-major x as its transpose (trans 'T'); olsqr can
// also return the triangular factor, olsqr2 the residuals and predicted
// values. svdsol uses the SVD driver dgelss on a column-major copy, which
// tolerates rank deficiency.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "la_frame.h"
#include "linalg.h"
#include "linalg_handlers.h"
#include "mkl_lapack_qr.h"
#include "negligible_imag.h"
#include "opcodes.h"

// Each handler checks its operands on the evaluation stack, gives LAPACK buffers it may overwrite,
// and then moves the results into the slots the caller expects, returning the new top. The dgels
// handlers share run_dgels for the workspace query and the solve, and dgels_failure for turning a
// status into an error number. LAPACK leaves the coefficients in the first rows of the right-hand
// side buffer, so that buffer must be owned and column-major before the call and is cut down after
// it. Ownership flags follow each block as it changes slots, so that it is freed once.
int matvec_rowmajor(const double* A, int64_t m, int64_t n, const double* x, double* y);

namespace {

// dgelss treats singular values at or below this fraction of the largest one as zero when it finds
// the rank.
constexpr double kSvdRcond = 2e-16;
// Also stored by svdsol when the SVD does not converge, so the code does not prove a rank
// deficiency there.
constexpr uint32_t kTrapRankDeficient = 10;
constexpr uint32_t kTrapBadX = 0xFFFFFFFE;
constexpr uint32_t kTrapBadY = 0xFFFFFFFF;

// A real dense operand: a scalar promoted, negligible imaginary parts
// dropped. 0 or the error.
int real_operand(ExecContext* ctx, ValueDescriptor* v) {
    // Promotion comes first so that a scalar passes the matrix test below.
    if (la::promote_operand(v)) return ERR_NO_MEMORY;
    if (type_code(v) != MAT) return ERR_NOT_DENSE_MATRIX;
    if (value_is_complex(v) && !drop_negligible_imag(ctx, v)) return ERR_NOT_FOR_COMPLEX;
    return 0;
}

double* new_doubles(uint64_t n) {
    return static_cast<double*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(double)));
}

// Gives the slot an owned column-major copy of its rows x cols data (the old
// owned block freed): 0 or 30.
int column_major_copy(WorkspaceInfo* ws, ValueDescriptor* v) {
    // Allocating before the old block is released leaves the slot usable on failure, and the
    // transpose still has its source.
    double* copy = new_doubles(uint64_t(v->rows) * uint64_t(v->cols));
    if (!copy) return ERR_NO_MEMORY;
    transpose_real(static_cast<const double*>(v->data), v->rows, v->cols, copy);
    value_free_data(ws, v, 0);
    v->data = copy;
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

// dgels('T') of the row-major n_r x n_c x over the column-major n_r x k b,
// with the work area the driver asks for (or the least it accepts): 0, or
// 30 / 76 for the call itself; LAPACK's status in *info.
int run_dgels(double* x, int64_t nr, int64_t nc, double* b, int64_t k, int64_t fallback,
              mkl::MKL_INT* info) {
    // The dimensions are swapped: a row-major 5 x 2 x is read by LAPACK as a column-major 2 x 5
    // matrix with leading dimension 2, and 'T' turns the problem back into the fit on x itself.
    const mkl::MKL_INT m = nc, n = nr, nrhs = k, lda = nc > 0 ? nc : 1, ldb = nr > 0 ? nr : 1;
    double query = 0;
    mkl::MKL_INT lwork = -1;
    // With lwork = -1 the driver only reports its preferred work size in query; x and b are not
    // solved yet.
    if (mkl::dgels('T', &m, &n, &nrhs, x, &lda, b, &ldb, &query, &lwork, info) != mkl::BLAS_OK)
        return ERR_INTERNAL_SUPPORT;
    lwork = int32_t(query) > 0 ? int32_t(query) : fallback;
    double* work = new_doubles(uint64_t(lwork));
    // The preferred size is for speed, so a failed allocation is retried with the smaller fallback
    // before giving up.
    if (!work) {
        lwork = fallback;
        work = new_doubles(uint64_t(lwork));
        if (!work) return ERR_NO_MEMORY;
    }
    // The return code tells whether the call went through; a numerical failure shows only in
    // *info, which callers must test as well.
    const int rc = mkl::dgels('T', &m, &n, &nrhs, x, &lda, b, &ldb, work, &lwork, info);
    std::free(work);
    return rc == mkl::BLAS_OK ? 0 : ERR_INTERNAL_SUPPORT;
}

// The rows of x and y must agree; x may not be wider than it is tall.
int check_rows(WorkspaceInfo* ws, const char* name, const ValueDescriptor* y,
               const ValueDescriptor* x, int rows_error, const char* suffix) {
    if (y->rows != x->rows) {
        intrinsic_errorf(ws, "%s: input 1 has %lld rows, input 2 has %lld rows%s", name,
                         static_cast<long long>(y->rows), static_cast<long long>(x->rows), suffix);
        return rows_error;
    }
    // A square x passes; a 3 x 5 one is refused, as it has more coefficients than observations.
    if (x->cols > x->rows) {
        // The suffix also picks the wording: the caller that passes a newline gets "columns", the
        // one with an empty suffix "cols".
        intrinsic_errorf(ws, "%s: input 1 has %lld rows, input 2 has %lld %s%s", name,
                         static_cast<long long>(y->rows), static_cast<long long>(x->cols),
                         suffix[0] ? "columns" : "cols", suffix);
        return ERR_INPUT2_TOO_WIDE;
    }
    return 0;
}

// The error of a failed dgels without trapping (the messages name olsqr).
int dgels_failure(WorkspaceInfo* ws, mkl::MKL_INT info, int rank_error) {
    // A positive status means a zero on the diagonal of the triangular factor, so x lacks full
    // rank; each caller supplies its own number for that.
    if (info > 0) return rank_error;
    // A negative status names the offending argument of dgels: the fifth is the matrix x, the
    // second input, and the seventh the right-hand side y, the first input.
    if (info == -5 || info == -7) {
        intrinsic_errorf(ws, "'olsqr': %s input contains INF, NaN's or missing values\n",
                         info == -5 ? "second" : "first");
        return ERR_NAN_INF_MISSING;
    }
    return ERR_INTERNAL_SUPPORT;
}

} // namespace

int intrinsic_olsqr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    auto fail = [&](int number) { return raise_error(ws, stack, holder, top, number); };
    const int nargs = count_marked_args(2, 3, OLSQR, ctx->frame->top, stack, top);
    if (nargs < 0) return fail(ERR_BAD_EXPRESSION);
    // The marker slot lies below the arguments and receives b. With top = 7 and three arguments it
    // is slot 4, with y, x and the third input in 5 to 7; returning top - 2 = 5 keeps b and the
    // factor. With two arguments top - 2 is the marker itself.
    const int marker = top - nargs;
    ValueDescriptor* y = &stack[marker + 1];
    ValueDescriptor* x = &stack[marker + 2];
    // The third input must convert, but it is its presence that asks for the factor, not its
    // value.
    if (nargs == 3) {
        uint64_t seed = 0;
        if (value_get_seed(&stack[top], &seed)) {
            intrinsic_errorf(ws, "'olsqr' : third input must be scalar integer\n");
            return fail(ERR_THIRD_INPUT_TYPE);
        }
    }
    if (int err = real_operand(ctx, x)) return fail(err);
    if (int err = real_operand(ctx, y)) return fail(err);
    if (int err = check_rows(ws, "olsqr", y, x, ERR_INCOMPATIBLE, "")) return fail(err);
    const int64_t nr = x->rows, nc = x->cols, k = y->cols;
    value_drop_metadata(ws, x);
    if (la::make_operand_owned(x)) return fail(ERR_NO_MEMORY);
    value_drop_metadata(ws, y);
    // An owned single column reads the same in both orders and can be overwritten in place; a
    // borrowed y or several columns need the copy.
    if ((!value_owns_data(y) || k >= 2) && column_major_copy(ws, y)) return fail(ERR_NO_MEMORY);
    auto* b = static_cast<double*>(y->data);
    mkl::MKL_INT info = 0;
    const int64_t fallback = std::max({nr, nc, k}) + std::min(nr, nc);
    if (int err = run_dgels(static_cast<double*>(x->data), nr, nc, b, k, fallback, &info))
        return fail(err);
    if (info != 0) {
        if (!trap_enabled(ctx)) return fail(dgels_failure(ws, info, ERR_SINGULAR));
        // Any negative status other than -5 is reported with the code for y.
        const uint32_t code = info > 0 ? kTrapRankDeficient : info == -5 ? kTrapBadX : kTrapBadY;
        value_release(ws, x);
        if (nargs == 3) value_release(ws, &stack[top]);
        store_error_code(ws, y, code);
        store_error_code(ws, &stack[marker], code);
        return top - 2;
    }
    // b: the first n_c rows of each column, back in row order.
    double* result = new_doubles(uint64_t(nr) * uint64_t(k));
    if (!result) return fail(ERR_NO_MEMORY);
    // All n_r rows are moved, but only the leading ones are b: with n_r = 4, n_c = 2 and k = 3 the
    // first 6 of the 12 words are b, which is why the matrix is later set as n_c x k.
    if (k >= 2)
        transpose_real(b, k, nr, result);
    else
        std::memcpy(result, b, size_t(nr) * sizeof(double));
    value_free_data(ws, y, 0);
    // The block is already freed, so the slot must stop claiming it.
    y->type |= tw::NOT_OWNED;
    value_release(ws, &stack[marker]);
    value_set_matrix(&stack[marker], result, nc, k);
    if (nargs == 2) {
        value_release(ws, x);
        return top - 2;
    }
    value_release(ws, &stack[top]);
    // dgels factored the transpose of x as L Q, with L in column order at stride n_c. Read in row
    // order, the front n_c x n_c words are L', the upper triangular factor of x.
    auto* r = static_cast<double*>(x->data);
    if (auto* shrunk = static_cast<double*>(std::realloc(r, size_t(nc * nc) * sizeof(double))))
        r = shrunk;
    // Below the diagonal LAPACK keeps its reflectors, which are not part of the factor. For n_c =
    // 3 this clears words 3, 6 and 7.
    for (int64_t i = 1; i < nc; ++i)
        for (int64_t j = 0; j < i; ++j) r[i * nc + j] = 0.0;
    // The block moves to y's slot, so x gives up its claim to prevent a second free.
    x->type |= tw::NOT_OWNED;
    *y = ValueDescriptor{};
    value_set_matrix(y, r, nc, nc);
    return top - 2;
}

int intrinsic_olsqr2(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    auto fail = [&](int number) { return raise_error(ws, stack, holder, top, number); };
    if (la::operands_missing(ctx, top, 2) || target_among_arguments(stack, top, 2))
        return fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* y = &stack[top - 1];
    ValueDescriptor* x = &stack[top];
    // x is examined before y, so when both are unsuitable the error is about input 2.
    for (int i = 2; i >= 1; --i) {
        ValueDescriptor* v = i == 2 ? x : y;
        const int err = real_operand(ctx, v);
        if (err == ERR_NOT_DENSE_MATRIX)
            intrinsic_errorf(ws, "olsqr2: input %d of wrong type\n", i);
        if (err) return fail(err);
    }
    if (y->rows != x->rows) {
        intrinsic_errorf(ws, "olsqr2: input 1 has %lld rows, input 2 has %lld rows\n",
                         static_cast<long long>(y->rows), static_cast<long long>(x->rows));
        return fail(ERR_INPUT2_TOO_WIDE);
    }
    if (y->cols != 1) return fail(ERR_FIRST_ONE_COLUMN);
    // The row counts already agree here, so only the width test can still fail.
    if (int err = check_rows(ws, "olsqr2", y, x, ERR_INPUT2_TOO_WIDE, "\n")) return fail(err);
    const int64_t nr = x->rows, nc = x->cols;
    value_drop_metadata(ws, x);
    value_drop_metadata(ws, y);
    // The input values survive the driver, which overwrites both buffers.
    double* x_in = new_doubles(uint64_t(nr) * uint64_t(nc));
    double* y_in = new_doubles(uint64_t(nr));
    // The tests stop at the first failure, and freeing a null copy is harmless.
    if (!x_in || !y_in || la::make_operand_owned(x) || la::make_operand_owned(y)) {
        std::free(x_in);
        std::free(y_in);
        return fail(ERR_NO_MEMORY);
    }
    std::memcpy(x_in, x->data, size_t(nr * nc) * sizeof(double));
    std::memcpy(y_in, y->data, size_t(nr) * sizeof(double));
    auto* yb = static_cast<double*>(y->data);
    auto* xb = static_cast<double*>(x->data);
    mkl::MKL_INT info = 0;
    const int64_t fallback = std::max<int64_t>({1, nr, nc}) + std::max(nr, nc);
    int err = run_dgels(xb, nr, nc, yb, 1, fallback, &info);
    // Trapping is not consulted here: a nonzero status becomes an error.
    if (!err && info != 0) err = dgels_failure(ws, info, ERR_NOT_POSITIVE_DEFINITE);
    double* b = err ? nullptr : new_doubles(uint64_t(nc));
    double* predicted = err ? nullptr : new_doubles(uint64_t(nr));
    if (!err && (!b || !predicted)) err = ERR_NO_MEMORY;
    if (err) {
        std::free(x_in);
        std::free(y_in);
        std::free(b);
        std::free(predicted);
        return fail(err);
    }
    std::memcpy(b, yb, size_t(nc) * sizeof(double));
    // The saved copy is needed because x's own buffer now holds the factorisation.
    matvec_rowmajor(x_in, nr, nc, b, predicted);
    if (auto* shrunk = static_cast<double*>(std::realloc(xb, size_t(nr) * sizeof(double))))
        xb = shrunk;
    // The residuals reuse x's buffer. For y = (1, 3) and x a column of ones, b is 2, the
    // predictions are (2, 2) and the residuals (-1, 1).
    for (int64_t i = 0; i < nr; ++i) xb[i] = y_in[i] - predicted[i];
    std::free(x_in);
    std::free(y_in);
    std::free(yb);
    // The results end up as b in y's slot, the residuals in x's and the predicted values one slot
    // above the old top, so the stack grows by one.
    y->data = b;
    y->rows = nc;
    y->count = uint64_t(nc);
    x->data = xb;
    x->cols = 1;
    x->count = uint64_t(nr);
    x->type = (x->type & ~(tw::NOT_OWNED | tw::TYPE_MASK)) | MAT;
    stack[top + 1] = ValueDescriptor{};
    value_set_matrix(&stack[top + 1], predicted, nr, 1);
    return top + 1;
}

int intrinsic_svdsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    auto fail = [&](int number) { return raise_error(ws, stack, holder, top, number); };
    if (la::operands_missing(ctx, top, 2) || target_among_arguments(stack, top, 2))
        return fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* y = &stack[top - 1];
    ValueDescriptor* x = &stack[top];
    if (int err = real_operand(ctx, x)) return fail(err);
    if (int err = real_operand(ctx, y)) return fail(err);
    if (y->rows != x->rows) {
        intrinsic_errorf(ws, "svdsol: input 1 has %lld rows, input 2 has %lld rows\n",
                         static_cast<long long>(y->rows), static_cast<long long>(x->rows));
        return fail(ERR_INCOMPATIBLE);
    }
    const int64_t nr = x->rows, nc = x->cols, k = y->cols;
    // dgelss yields min(n_r, n_c) singular values, so n_r doubles are enough.
    double* s = new_doubles(uint64_t(nr));
    double* a = new_doubles(uint64_t(nr) * uint64_t(nc));
    if (!s || !a) {
        std::free(s);
        std::free(a);
        return fail(ERR_NO_MEMORY);
    }
    // The driver destroys this copy rather than x, so x may stay borrowed.
    transpose_real(static_cast<const double*>(x->data), nr, nc, a);
    // A single row or column has the same layout in both orders, so an owned block can serve
    // directly.
    const bool own_block = value_owns_data(y) && (nr == 1 || k == 1);
    if (!own_block && column_major_copy(ws, y)) {
        std::free(s);
        std::free(a);
        return fail(ERR_NO_MEMORY);
    }
    auto* b = static_cast<double*>(y->data);
    // One leading dimension serves both arrays. dgelss wants it to be at least n_c for b, so an x
    // wider than tall is rejected by the driver and ends as ERR_INTERNAL_SUPPORT.
    const mkl::MKL_INT m = nr, n = nc, nrhs = k, ld = nr > 0 ? nr : 1;
    mkl::MKL_INT rank = 0, info = 0, lwork = -1;
    double query = 0;
    int rc = mkl::dgelss(&m, &n, &nrhs, a, &ld, b, &ld, s, kSvdRcond, &rank, &query, &lwork, &info);
    double* work = nullptr;
    // A failed query skips the solve, and its status is handled after the buffers are freed.
    if (rc == mkl::BLAS_OK && info == 0) {
        lwork = mkl::MKL_INT(query) > 0 ? mkl::MKL_INT(query) : 1;
        work = new_doubles(uint64_t(lwork));
        if (!work) {
            std::free(s);
            std::free(a);
            return fail(ERR_NO_MEMORY);
        }
        rc = mkl::dgelss(&m, &n, &nrhs, a, &ld, b, &ld, s, kSvdRcond, &rank, work, &lwork, &info);
    }
    std::free(work);
    std::free(a);
    std::free(s);
    if (rc != mkl::BLAS_OK || info < 0) return fail(ERR_INTERNAL_SUPPORT);
    if (info > 0) {
        if (!trap_enabled(ctx)) return fail(ERR_FAILURE_TO_CONVERGE);
        // x goes first because the trapped code or the error is placed at y's slot, top - 1.
        value_release(ws, x);
        return raise_or_trap_error(ctx, stack, holder, top - 1, y, kTrapRankDeficient,
                                   ERR_FAILURE_TO_CONVERGE);
    }
    double* result = new_doubles(uint64_t(nc) * uint64_t(k));
    if (!result) return fail(ERR_NO_MEMORY);
    // Only the first n_c entries of each column are solution values. With n_r = 4 and k = 3, row 1
    // of column 2 comes from b[9] and goes to result[5].
    for (int64_t i = 0; i < nc; ++i)
        for (int64_t j = 0; j < k; ++j) result[i * k + j] = b[j * nr + i];
    value_release(ws, x);
    // By now y's block is owned, either from the start or through the column-major copy, so it can
    // be freed.
    std::free(b);
    y->data = result;
    y->rows = nc;
    y->cols = k;
    y->count = uint64_t(nc) * uint64_t(k);
    return top - 1;
}
