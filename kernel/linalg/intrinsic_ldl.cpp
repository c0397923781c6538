// ldlp(A): the Bunch-Kaufman factorisation of a real symmetric matrix by
// LAPACK's dsytrf, reading A's upper triangle, returned as the n x n factor
// buffer with the pivot vector appended as a last row (1-based, equal
// negative pairs for 2 x 2 blocks). ldlsol(b, P): A x = b from that packed
// form by dsytrs. ldl(A): the explicit factors L (unit lower triangular up to
// the interchanges) and D (1 x 1 and symmetric 2 x 2 blocks), L D L' = A. A
// singular A is error 48, or with trapping on code 10.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "la_frame.h"
#include "linalg.h"
#include "linalg_handlers.h"
#include "mkl_lapack_sym.h"
#include "negligible_imag.h"

namespace {

// The three handlers take operands from the top of the stack and return the new top: ldlp
// overwrites its operand, ldlsol folds two slots into the lower one, and ldl puts L in the
// operand's slot and D in the one above. The arrays are in row order while LAPACK reads columns,
// so "L" selects the row-order upper triangle and a symmetric A goes in untransposed. Right-hand
// sides and the explicit L are not symmetric and are transposed. ldlp and ldlsol must agree on one
// layout: n * n factor elements, then n pivots, with LAPACK called with "L" in both.
constexpr uint32_t TRAP_LDL_SINGULAR = 10;

} // namespace

// Elements below the row-order diagonal pass through unchanged, because dsytrf with "L" does not
// touch that half. The result therefore still carries A's own values there, and ldlsol's solve
// ignores them.
int intrinsic_ldlp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    auto fail = [&](int number) { return raise_error(ws, stack, holder, top, number); };
    if (la::operands_missing(ctx, top, 1)) return fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (la::promote_operand(x)) return fail(ERR_NO_MEMORY);
    if (type_code(x) != MAT) return fail(ERR_NOT_DENSE_MATRIX);
    if (x->rows != x->cols) return fail(ERR_NOT_SQUARE);
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return fail(ERR_NOT_FOR_COMPLEX);
    value_drop_metadata(ws, x);
    // dsytrf overwrites the matrix and the buffer is reallocated later, so the slot must hold its
    // own copy by this point.
    if (la::make_operand_owned(x)) return fail(ERR_NO_MEMORY);
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    auto* ipiv = static_cast<mkl::MKL_INT*>(std::malloc(size_t(n > 0 ? n : 1) * 8));
    if (!ipiv) return fail(ERR_NO_MEMORY);
    auto* a = static_cast<double*>(x->data);
    const mkl::MKL_INT order = n, lda = n > 0 ? n : 1, ask = -1;
    mkl::MKL_INT info = 0;
    double query = 1.0;
    // With a work length of -1 dsytrf factors nothing and stores its preferred work size in query.
    // If the call is refused, lwork falls back to 1, the real call is skipped and the status check
    // reports the failure.
    int st = mkl::dsytrf("L", &order, a, &lda, ipiv, &query, &ask, &info);
    mkl::MKL_INT lwork = st == mkl::BLAS_OK ? static_cast<mkl::MKL_INT>(query) : 1;
    if (lwork < 1) lwork = 1;
    auto* work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
    if (!work) {
        std::free(ipiv);
        return fail(ERR_NO_MEMORY);
    }
    if (st == mkl::BLAS_OK) st = mkl::dsytrf("L", &order, a, &lda, ipiv, work, &lwork, &info);
    std::free(work);
    if (st != mkl::BLAS_OK || info < 0) {
        std::free(ipiv);
        return fail(ERR_INTERNAL_SUPPORT);
    }
    // A positive info means D has an exactly zero diagonal entry: the factorisation was completed,
    // but solving with it would divide by zero.
    if (info > 0) {
        std::free(ipiv);
        return raise_or_trap_error(ctx, stack, holder, top, x, TRAP_LDL_SINGULAR, ERR_SINGULAR);
    }
    // Makes room for the pivot row. For n = 3 the buffer grows from 9 to 13 doubles, the pivots
    // take elements 9 to 11, and x becomes 4 x 3 with count 12. The extra element keeps the size
    // above zero when n is 0. On failure realloc leaves the old block alone, so x->data is still
    // valid.
    auto* grown = static_cast<double*>(std::realloc(a, size_t(nn + uint64_t(n) + 1) * 8));
    if (!grown) {
        std::free(ipiv);
        return fail(ERR_NO_MEMORY);
    }
    for (int64_t i = 0; i < n; ++i) grown[nn + uint64_t(i)] = double(ipiv[i]);
    std::free(ipiv);
    x->data = grown;
    x->rows = n + 1;
    x->cols = n;
    x->count = nn + uint64_t(n);
    return top;
}

// b's buffer is replaced after the solve has succeeded, so the error paths leave its data pointer
// as it was. The result lands in b's slot and P's slot is released.
int intrinsic_ldlsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    auto fail = [&](int number) { return raise_error(ws, stack, holder, top, number); };
    auto fail_with = [&](const char* text, int number) {
        intrinsic_errorf(ws, "%s", text);
        return fail(number);
    };
    if (la::operands_missing(ctx, top, 2) || target_among_arguments(stack, top, 2))
        return fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* b = &stack[top - 1];
    ValueDescriptor* p = &stack[top];
    if (type_code(b) == MAT && value_is_complex(b) && !drop_negligible_imag(ctx, b))
        return fail(ERR_NOT_FOR_COMPLEX);
    if (type_code(p) == MAT && value_is_complex(p) && !drop_negligible_imag(ctx, p))
        return fail_with("ldlsol: second input should be the return from a call to 'ldlp'",
                         ERR_NOT_FOR_COMPLEX);
    if (la::promote_operand(b) || la::promote_operand(p)) return fail(ERR_NO_MEMORY);
    if (type_code(b) != MAT)
        return fail_with("ldlsol: input 1 of wrong type", ERR_NOT_DENSE_MATRIX);
    if (type_code(p) != MAT)
        return fail_with("ldlsol: input 2 must be a return from a call to 'ldlp'",
                         ERR_NOT_DENSE_MATRIX);
    // The order comes from P: a 4 x 3 P gives n = 3, so b must have 3 rows.
    const int64_t n = p->rows - 1;
    if (n != b->rows)
        return fail_with("ldlsol: expected input 1 to have one row fewer than input two",
                         ERR_INCOMPATIBLE_DIMENSIONS);
    if (n != p->cols)
        return fail_with("error in 'ldlsol': second input must be a return from function 'ldlp'\n",
                         ERR_INCORRECT_INPUT);
    value_drop_metadata(ws, b);
    const int64_t k = b->cols;
    const uint64_t nk = uint64_t(n) * uint64_t(k);
    auto* cm = static_cast<double*>(std::malloc(size_t(nk ? nk : 1) * 8));
    auto* ipiv = static_cast<mkl::MKL_INT*>(std::malloc(size_t(n > 0 ? n : 1) * 8));
    auto* out = static_cast<double*>(std::malloc(size_t(nk ? nk : 1) * 8));
    if (!cm || !ipiv || !out) {
        std::free(cm);
        std::free(ipiv);
        std::free(out);
        return fail(ERR_NO_MEMORY);
    }
    // dsytrs wants each right-hand side contiguous. With n = 3 and k = 2, b(2, 0) moves from
    // element 4 to element 2 of cm; the later transpose restores row order.
    transpose_real(static_cast<const double*>(b->data), n, k, cm);
    const auto* pd = static_cast<const double*>(p->data);
    for (int64_t i = 0; i < n; ++i)
        ipiv[i] = truncate_to_int64(pd[uint64_t(n) * uint64_t(n) + uint64_t(i)]);
    const mkl::MKL_INT order = n, nrhs = k, lda = n > 0 ? n : 1;
    mkl::MKL_INT info = 0;
    // A pivot row that is not a valid pivot vector is refused rather than
    // handed to LAPACK, which would index with it.
    const int st = mkl::dsytrs("L", &order, &nrhs, pd, &lda, ipiv, cm, &lda, &info);
    std::free(ipiv);
    if (st != mkl::BLAS_OK) {
        std::free(cm);
        std::free(out);
        return fail_with("error in 'ldlsol': second input must be a return from function 'ldlp'\n",
                         ERR_INCORRECT_INPUT);
    }
    transpose_real(cm, k, n, out);
    std::free(cm);
    value_free_data(ws, b, 0);
    b->data = out;
    b->rows = n;
    b->cols = k;
    b->count = nk;
    // The new buffer was allocated here, so the slot now owns it even if b's earlier data was
    // borrowed.
    b->type &= ~tw::NOT_OWNED;
    value_release(ws, p);
    return top - 1;
}

int intrinsic_ldl(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top) {
    auto fail = [&](int number) { return raise_error(ws, stack, holder, top, number); };
    if (la::operands_missing(ctx, top, 1)) return fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (x->type & tw::TARGET) return fail(ERR_BAD_EXPRESSION);
    // D goes into the slot above x, so that slot must exist before any work starts.
    if (ws->local_slot_limit <= top + 1) return fail(ERR_EXEC_STACK_TOO_DEEP);
    if (la::promote_operand(x)) return fail(ERR_NO_MEMORY);
    if (type_code(x) != MAT) return fail(ERR_NOT_DENSE_MATRIX);
    // The steps below use element 0 of the factor and of the pivots unconditionally, so an empty
    // matrix stops here.
    if (x->type & tw::EMPTY) return fail(ERR_EMPTY_MATRIX);
    if (x->rows != x->cols) return fail(ERR_NOT_SQUARE);
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return fail(ERR_NOT_FOR_COMPLEX);
    value_drop_metadata(ws, x);
    if (la::make_operand_owned(x)) return fail(ERR_NO_MEMORY);
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    auto* a = static_cast<double*>(x->data);
    // Only the upper triangle (row order) is A's; LAPACK's lower triangle.
    for (int64_t i = 1; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) a[i * n + j] = 0.0;
    auto* ipiv = static_cast<mkl::MKL_INT*>(std::malloc(size_t(n) * sizeof(mkl::MKL_INT)));
    if (!ipiv) return fail(ERR_NO_MEMORY);
    const mkl::MKL_INT order = n, lda = n, ask = -1;
    mkl::MKL_INT info = 0;
    double query = 1.0;
    int st = mkl::dsytrf("L", &order, a, &lda, ipiv, &query, &ask, &info);
    // The same buffer later receives dsyconv's n off-diagonal values, so it needs at least n
    // elements whatever dsytrf asks for.
    const mkl::MKL_INT lwork = std::max<mkl::MKL_INT>(mkl::MKL_INT(query), n);
    auto* work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
    if (!work) {
        std::free(ipiv);
        return fail(ERR_NO_MEMORY);
    }
    if (st == mkl::BLAS_OK) st = mkl::dsytrf("L", &order, a, &lda, ipiv, work, &lwork, &info);
    if (st != mkl::BLAS_OK || info != 0) {
        std::free(work);
        std::free(ipiv);
        if (st != mkl::BLAS_OK || info < 0) return fail(ERR_INTERNAL_SUPPORT);
        if (!trap_enabled(ctx)) return fail(ERR_SINGULAR);
        // Success yields two values, so a trapped failure also fills both slots and returns the
        // same top.
        store_error_code(ws, x, TRAP_LDL_SINGULAR);
        stack[top + 1] = ValueDescriptor{};
        store_error_code(ws, &stack[top + 1], TRAP_LDL_SINGULAR);
        return top + 1;
    }
    auto* d = static_cast<double*>(std::calloc(nn, sizeof(double)));
    auto* l = static_cast<double*>(std::calloc(nn, sizeof(double)));
    auto* p = static_cast<mkl::MKL_INT*>(std::malloc(size_t(n) * sizeof(mkl::MKL_INT)));
    if (!d || !l || !p) {
        std::free(d);
        std::free(l);
        std::free(p);
        std::free(work);
        std::free(ipiv);
        return fail(ERR_NO_MEMORY);
    }
    // D from the diagonal and the 2 x 2 blocks' off-diagonal entries, which
    // a holds in its row-order upper triangle; L gets a unit diagonal.
    d[0] = a[0];
    a[0] = 1.0;
    bool paired = false;
    for (int64_t k = 1; k < n; ++k) {
        // Neighbouring blocks can share a pivot value, so equality alone does not identify a pair.
        // For pivots -4, -4, -4, -4, k = 1 closes the first block, k = 2 is skipped because paired
        // is set, and k = 3 closes the second.
        if (ipiv[k] < 0 && ipiv[k - 1] == ipiv[k] && !paired) {
            const double e = a[(k - 1) * n + k];
            d[k * n + k - 1] = d[(k - 1) * n + k] = e;
            paired = true;
        } else {
            paired = false;
        }
        d[k * n + k] = a[k * n + k];
        a[k * n + k] = 1.0;
    }
    // Moves the 2 x 2 off-diagonals out of a into work, leaving zeros, and applies the
    // interchanges to the earlier columns of L. It must follow the loop above, which still reads
    // those off-diagonals from a.
    mkl::dsyconv("L", "C", &order, a, &lda, ipiv, work, &info);
    std::free(work);
    // The interchanges that leave L unit lower triangular: one per 2 x 2
    // block, none for its second row.
    p[0] = ipiv[0] < 0 ? 1 : ipiv[0];
    paired = false;
    for (int64_t i = 1; i < n; ++i) {
        mkl::MKL_INT v = ipiv[i];
        if (v < 0) {
            // The first row of a block gets its own number, which swaps nothing; the second gets
            // the block's real interchange. Pivots -4, -4, -4, -4 become 1, 4, 3, 4.
            if (ipiv[i - 1] != v || paired) {
                v = i + 1;
                paired = false;
            } else {
                v = -v;
                paired = true;
            }
        }
        p[i] = v;
    }
    const mkl::MKL_INT one = 1, back = -1;
    // The negative increment applies the swaps from last to first, undoing dsyconv's row order so
    // that L D L' gives A itself rather than a permuted A.
    mkl::dlaswp(&order, a, &lda, &one, &order, p, &back);
    std::free(p);
    std::free(ipiv);
    // All of a is copied, so the half zeroed before factoring and the ones set on the diagonal
    // become part of L.
    transpose_real(a, n, n, l);
    std::free(a);
    x->data = l;
    x->count = nn;
    stack[top + 1] = ValueDescriptor{};
    value_set_matrix(&stack[top + 1], d, n, n);
    return top + 1;
}
