// The argument rules of the iterative solve intrinsics (epsilon 0 means
// 1e-6, maxit 0 means 300, either given as a scalar or as a matrix whose
// first element counts) and the placement of the solution.
#include "sparse/sparse_iterative_intrinsics.h"

#include <cmath>
#include <cstdlib>

#include "error_numbers.h"
#include "errors.h"
#include "linalg.h"
#include "sparse_iterative.h"
#include "sparse_value.h"

namespace {

// Checks four stack slots, turns them into a plain solver call and puts the result where a was.
// The two entry points differ only in the solver function they hand to the shared handler. That
// handler reads the two numeric arguments first, then checks the shapes and that a and b are real,
// and gives the solver a transposed copy of b, from which the solution is read back. Each exit
// after the buffers are allocated has to free them or pass out on to the result, and a is freed
// only when its slot owns the matrix.
constexpr uint32_t NO_CONVERGENCE_TRAP_CODE = 60;
constexpr double DEFAULT_EPS = 1e-6;
constexpr int32_t DEFAULT_MAXIT = 300;

// A scalar, or a matrix's first element (the matrix is released).
int number_argument(WorkspaceInfo* ws, ValueDescriptor* v, double* out) {
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return 0;
    }
    // An empty matrix is refused here because the next step reads element 0.
    if (type_code(v) != MAT || (v->type & tw::TARGET) || v->rows * v->cols < 1)
        return ERR_TYPE_MISMATCH;
    *out = static_cast<const double*>(v->data)[0];
    // The element had to be read first, since it lies in the storage given up here.
    value_release(ws, v);
    return 0;
}

// Avoids an out-of-range cast, which C++ leaves undefined: 3e9 gives INT32_MAX and NaN gives 0.
// Only an exact zero means the default, so 0.5 is truncated to 0 and does not become 300.
int32_t iteration_limit(double x) {
    if (x == 0) return DEFAULT_MAXIT;
    if (std::isnan(x)) return 0;
    const double t = std::trunc(x);
    if (t >= 2147483647.0) return INT32_MAX;
    if (t <= -2147483648.0) return INT32_MIN;
    return int32_t(t);
}

using Solver = int (*)(sparseMatrix*, double*, int32_t, double);

int iterative_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top, Solver solve) {
    // All four slots must lie above the frame's top: with frame top 5, top 8 fails (5 <= 5) and
    // top 9 passes with slots 6 to 9.
    if (top - 3 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // With an argument left out of an assigned call the target's slot lies
    // where a is looked for: it is no argument.
    for (int i = top - 3; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* a = &stack[top - 3];
    ValueDescriptor* b = &stack[top - 2];
    if (type_code(a) != SPARSEMAT)
        return raise_error(ws, stack, holder, top, ERR_NOT_SPARSE);
    if ((a->type & tw::EMPTY) || !a->data)
        return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    if (type_code(b) == SCALAR) {
        if (value_scalar_to_matrix(b)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (type_code(b) != MAT || (b->type & tw::TARGET)) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    double eps = 0, limit = 0;
    if (int err = number_argument(ws, &stack[top - 1], &eps))
        return raise_error(ws, stack, holder, top, err);
    if (int err = number_argument(ws, &stack[top], &limit))
        return raise_error(ws, stack, holder, top, err);
    if (eps == 0) eps = DEFAULT_EPS;
    const int32_t maxit = iteration_limit(limit);
    auto* A = static_cast<sparseMatrix*>(a->data);
    if (A->rows != A->cols || int64_t(A->rows) != b->rows)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    if (sparse_is_complex(A)) return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    if (value_is_complex(b)) return raise_error(ws, stack, holder, top, ERR_ARGUMENT_MUST_BE_REAL);
    const int64_t n = b->rows, k = b->cols;
    const size_t nk = size_t(n) * size_t(k);
    // The size is never zero, so a null pointer here can only mean that memory ran out.
    auto* bt = static_cast<double*>(malloc((nk ? nk : 1) * sizeof(double)));
    auto* out = static_cast<double*>(malloc((nk ? nk : 1) * sizeof(double)));
    if (!bt || !out) {
        free(bt);
        free(out);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    // Row-major b becomes column after column, so the first n doubles are its first column: the
    // rows (1,2), (3,4), (5,6) become 1,3,5,2,4,6.
    transpose_real(static_cast<const double*>(b->data), n, k, bt);
    const int status = n == 0 ? SPARSE_OK : solve(A, bt, maxit, eps);
    if (status == SPARSE_ERR_NO_CONVERGENCE) {
        free(bt);
        free(out);
        if (!trap_enabled(ctx)) return raise_error(ws, stack, holder, top, ERR_NO_CONVERGENCE);
        value_release(ws, b);
        if (!(a->type & tw::NOT_OWNED)) sparse_value_free(a);
        // The slot still points at the matrix, which may just have been freed; the flag keeps a
        // later ownership test from freeing it twice.
        a->type |= tw::NOT_OWNED;
        return raise_or_trap_error(ctx, stack, holder, top - 3, a, NO_CONVERGENCE_TRAP_CODE,
                                   ERR_NO_CONVERGENCE);
    }
    if (status != SPARSE_OK) {
        free(bt);
        free(out);
        return raise_error(ws, stack, holder, top, sparse_status_to_error(status));
    }
    transpose_real(bt, k, n, out);
    free(bt);
    value_release(ws, b);
    if (!(a->type & tw::NOT_OWNED)) sparse_value_free(a);
    value_set_matrix(a, out, n, k);
    return top - 3;
}

} // namespace

int intrinsic_spconjgradsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* holder, int top) {
    return iterative_handler(ws, ctx, stack, holder, top, sp_conjgrad_real);
}

int intrinsic_spbiconjgradsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* holder, int top) {
    return iterative_handler(ws, ctx, stack, holder, top, sp_biconjgrad_real);
}
