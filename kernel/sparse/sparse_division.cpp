// b / A for a dense b and a sparse A: a square A is solved directly by
// SuperLU (real or complex, several right-hand sides at once), a real
// non-square A through the normal equations A'A x = A'b with the
// biconjugate gradient solver. The solution replaces b; A is consumed.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "elementwise.h"
#include "engine_global.h"
#include "error_numbers.h"
#include "exec_context.h"
#include "linalg.h"
#include "sparse_factor.h"
#include "sparse_iterative.h"
#include "sparse_products.h"
#include "sparse_value.h"

namespace {

// Divides b by a sparse A by choosing a route from the shapes and putting the quotient into b's
// slot. div_dense_sparse hands single-element cases to the elementwise division and the rest to
// square or normal_equations. Both solvers copy the row-major b into scratch where each right-hand
// side is contiguous, solve there and transpose back. On success they call consume for A and then
// install for b, so b's old data must not be read after that. Errors leave both operands in place,
// except that square also consumes a singular A.
constexpr int32_t NORMAL_EQUATIONS_MAXIT = 1000;

// Setting NOT_OWNED after the free keeps a later release, or a second call, from freeing the same
// matrix again.
void consume(ValueDescriptor* a) {
    if (!(a->type & tw::NOT_OWNED)) sparse_value_free(a);
    a->type |= tw::NOT_OWNED;
}

// b's slot takes the n x q result (split blocks when complex).
void install(WorkspaceInfo* ws, ValueDescriptor* b, double* data, int64_t n, int64_t q,
             bool complex) {
    value_release(ws, b);
    value_set_matrix(b, data, n, q);
    if (complex) {
        // The count must cover the real and the imaginary block: a complex 3 x 2 result holds 12
        // doubles, not 6.
        b->type |= tw::COMPLEX;
        b->count *= 2;
    }
}

int square(ExecContext* ctx, ValueDescriptor* b, ValueDescriptor* a, sparseMatrix* A) {
    const int64_t n = int64_t(A->rows), q = b->cols;
    if (b->rows != n) return ERR_INCOMPATIBLE_DIMENSIONS;
    const bool complex = sparse_is_complex(A) || value_is_complex(b);
    const size_t nq = size_t(n) * size_t(q);
    // At least one element is requested, so a null pointer means lack of memory even when n or q
    // is 0. The zero fill matters too: for a complex A and a real b nothing writes the second half
    // of W, which is then the zero imaginary part.
    auto* W = static_cast<double*>(calloc(nq > 0 ? (complex ? 2 : 1) * nq : 1, sizeof(double)));
    auto* R = static_cast<double*>(malloc((nq > 0 ? (complex ? 2 : 1) * nq : 1) * sizeof(double)));
    if (!W || !R) {
        free(W);
        free(R);
        return ERR_NO_MEMORY;
    }
    const auto* bd = static_cast<const double*>(b->data);
    transpose_real(bd, n, q, W);
    if (complex && value_is_complex(b)) transpose_real(bd + nq, n, q, W + nq);
    int status = SPARSE_OK;
    sparseMatrix* copy = nullptr;
    // The complex solver needs a complex matrix, so a real A with a complex b is widened into a
    // temporary copy, which is destroyed right after the solve.
    if (complex && !sparse_is_complex(A)) {
        if (int err = sparse_real_to_complex(A, &copy)) {
            free(W);
            free(R);
            return err;
        }
    }
    {
        EngineLock lock(engine_mutex(ENGINE_MUTEX_SPARSE1));
        if (complex)
            status = slu_solve_complex(copy ? copy : A, W, W + nq, uint64_t(q));
        else
            status = slu_solve_real(A, W, uint64_t(q));
    }
    if (copy) sparse_destroy(copy);
    // A singular A is consumed here, so that the trapped result leaves
    // nothing behind.
    if (status == SPARSE_ERR_SINGULAR) consume(a);
    if (status != SPARSE_OK) {
        free(W);
        free(R);
        return sparse_status_to_error(status);
    }
    transpose_real(W, q, n, R);
    if (complex) transpose_real(W + nq, q, n, R + nq);
    free(W);
    consume(a);
    install(ctx->ws, b, R, n, q, complex);
    return 0;
}

// Forms G = A'A and A'b, then solves one column at a time. Each step runs only while st is
// SPARSE_OK, so a failure falls through to the shared clean-up.
int normal_equations(ExecContext* ctx, ValueDescriptor* b, ValueDescriptor* a, sparseMatrix* A) {
    const int64_t m = int64_t(A->rows), n = int64_t(A->cols), q = b->cols;
    if (b->rows != m) return ERR_INCOMPATIBLE_DIMENSIONS;
    if (sparse_is_complex(A) || value_is_complex(b)) return ERR_NOT_FOR_COMPLEX;
    // A needs at least as many rows as columns and, for several right-hand sides, as many as b has
    // columns: a 5 x 3 A accepts a 5 x 2 b but refuses a 5 x 6 one.
    if (q == 1 ? m < n : m < (n > q ? n : q)) return ERR_INCOMPATIBLE_DIMENSIONS;
    sparseMatrix* T = sp_begin_real(uint64_t(m), uint64_t(n));
    if (!T) return ERR_NO_MEMORY;
    // The copy is made in A's shape and transposed in place.
    int st = sp_copy_op_real(SPARSE_CONJ_TRANSPOSE, A, T);
    if (st == SPARSE_OK) st = sparse_end_result(T);
    sparseMatrix* G = st == SPARSE_OK ? sp_begin_real(uint64_t(n), uint64_t(n)) : nullptr;
    if (st == SPARSE_OK && !G) st = SPARSE_ERR_MEMORY;
    if (st == SPARSE_OK) st = sp_multiply_real(T, A, G);
    if (st == SPARSE_OK) {
        if (sparse_get_state(G) == SPARSE_STATE_NEW) sparse_set_state(G, SPARSE_STATE_OPEN);
        st = sparse_end_result(G);
    }
    sp_destroy(T);
    const size_t nq = size_t(n) * size_t(q);
    auto* X = static_cast<double*>(calloc(nq > 0 ? nq : 1, sizeof(double)));
    auto* Y = static_cast<double*>(malloc((nq > 0 ? nq : 1) * sizeof(double)));
    if (st == SPARSE_OK && (!X || !Y)) st = SPARSE_ERR_MEMORY;
    if (st == SPARSE_OK) {
        // X = A'b over A's columns.
        const auto* bd = static_cast<const double*>(b->data);
        sparseColumns cols;
        st = sparse_to_columns(A, &cols);
        for (int64_t j = 0; st == SPARSE_OK && j < n; ++j)
            for (uint64_t p = cols.colptr[j]; p < cols.colptr[j + 1]; ++p) {
                const double v = cols.re[p];
                const size_t i = size_t(cols.rowidx[p]);
                // X is row-major n x q and starts at zero. With q = 2, an entry v in row 4, column
                // 1 adds v * bd[8] to X[2] and v * bd[9] to X[3].
                for (int64_t c = 0; c < q; ++c)
                    X[size_t(j) * size_t(q) + size_t(c)] += v * bd[i * size_t(q) + size_t(c)];
            }
        sparse_columns_free(&cols);
    }
    if (st == SPARSE_OK) {
        transpose_real(X, n, q, Y);
        // Column c starts at Y + c * n and is overwritten by its solution; the iteration limit
        // applies to each column separately. X is then reused for the row-major result and passes
        // to b.
        for (int64_t c = 0; st == SPARSE_OK && c < q; ++c)
            st = sp_biconjgrad_real(G, Y + size_t(c) * size_t(n), NORMAL_EQUATIONS_MAXIT,
                                    ctx->sparse_solve_tol);
        if (st == SPARSE_OK) transpose_real(Y, q, n, X);
    }
    if (G) sp_destroy(G);
    free(Y);
    if (st != SPARSE_OK) {
        free(X);
        return sparse_status_to_error(st);
    }
    consume(a);
    install(ctx->ws, b, X, n, q, false);
    return 0;
}

} // namespace

int div_dense_sparse(ExecContext* ctx, ValueDescriptor* b, ValueDescriptor* a) {
    if ((a->type & tw::EMPTY) || !a->data) return ERR_NOT_INITIALIZED;
    auto* A = static_cast<sparseMatrix*>(a->data);
    const bool square_a = A->rows == A->cols;
    // A 4 x 3 A with a 1 x 1 b is divided elementwise, whereas a 3 x 3 A with that b goes on to
    // square and fails its row check.
    if ((A->rows == 1 && A->cols == 1) || (!square_a && b->rows * b->cols == 1))
        return dotdiv_dense_sparse(ctx->ws, b, a);
    return square_a ? square(ctx, b, a, A) : normal_equations(ctx, b, a, A);
}
