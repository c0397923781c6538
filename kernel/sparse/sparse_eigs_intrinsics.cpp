// The argument rules of spEigv: each count or tolerance is a scalar, a 1 x 1
// matrix, or another type that selects the default; zeros select the
// defaults that depend on the matrix. The driver runs under arpack_lock.
#include "sparse/sparse_eigs_intrinsics.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine_global.h"
#include "error_numbers.h"
#include "errors.h"
#include "sparse_eigs.h"
#include "sparse_value.h"

namespace {

// Turns the six argument slots of spEigv into plain numbers, runs the eigenvalue driver on them
// and puts its two arrays back on the stack. read_slot reports both a value and the kind of slot
// it came from, and intrinsic_speigv picks each default from that kind. The arguments are released
// only after the driver has succeeded, because it still reads A; every earlier exit goes through
// raise_error with the slots untouched.
constexpr double DEFAULT_TOL = 1e-15;

// Drops the fraction (2.9 gives 2, -2.9 gives -2). Converting a NaN or an out-of-range double to
// int64_t is undefined in C++, so NaN becomes 0 and magnitudes from 9.2e18, just below 2^63, go to
// the integer limits.
int64_t truncated(double x) {
    if (std::isnan(x)) return 0;
    const double t = std::trunc(x);
    if (t >= 9.2e18) return INT64_MAX;
    if (t <= -9.2e18) return INT64_MIN;
    return int64_t(t);
}

// Scalar and Matrix are kept apart because a scalar zero selects a default for tol, maxit and ncv,
// while a zero in a 1 x 1 matrix is used as it stands. For Other, and for a matrix that is too
// big, read_slot leaves its output unwritten.
enum class Arg { Scalar, Matrix, Other };

// What a slot gives: its scalar, the element of a 1 x 1 matrix, or nothing;
// a larger matrix is the error too_big.
Arg read_slot(const ValueDescriptor* v, double* out, bool* too_big) {
    *too_big = false;
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return Arg::Scalar;
    }
    if (type_code(v) == MAT && !(v->type & tw::TARGET)) {
        if (v->rows != 1 || v->cols != 1) {
            *too_big = true;
            return Arg::Matrix;
        }
        *out = static_cast<const double*>(v->data)[0];
        return Arg::Matrix;
    }
    return Arg::Other;
}

// A scalar keeps its number inside the slot, so it has no data to release.
void release_slot(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) != SCALAR) value_release(ws, v);
}

} // namespace

int intrinsic_speigv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    // All six slots must lie above the frame's top: with that at 10, top must be at least 16.
    if (top - 5 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // With an argument left out of an assigned call the target's slot lies
    // where a is looked for: it is no argument.
    if (stack[top - 5].type & tw::TARGET)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* a = &stack[top - 5];
    ValueDescriptor* vnev = &stack[top - 4];
    ValueDescriptor* vwhich = &stack[top - 3];
    ValueDescriptor* vtol = &stack[top - 2];
    ValueDescriptor* vmaxit = &stack[top - 1];
    ValueDescriptor* vncv = &stack[top];
    if ((a->type & tw::TARGET) || type_code(a) != SPARSEMAT)
        return raise_error(ws, stack, holder, top, ERR_NOT_SPARSE);
    if ((a->type & tw::EMPTY) || !a->data)
        return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    auto* A = static_cast<sparseMatrix*>(a->data);
    if (A->rows != A->cols) return raise_error(ws, stack, holder, top, ERR_NOT_SQUARE);
    const int64_t n = int64_t(A->rows);
    double x = 0;
    bool big = false;
    // Only a slot of another type gives 6; a zero count stays zero.
    int64_t nev = 6;
    if (read_slot(vnev, &x, &big) != Arg::Other) {
        if (big) return raise_error(ws, stack, holder, top, ERR_EIG_COUNT_NOT_SCALAR);
        nev = truncated(x);
    }
    double tol = DEFAULT_TOL;
    const Arg tol_kind = read_slot(vtol, &x, &big);
    if (big) return raise_error(ws, stack, holder, top, ERR_EIG_TOL_NOT_SCALAR);
    if (tol_kind == Arg::Scalar)
        tol = x == 0 ? DEFAULT_TOL : x;
    else if (tol_kind == Arg::Matrix)
        tol = x;
    int64_t maxit = 600;
    const Arg maxit_kind = read_slot(vmaxit, &x, &big);
    if (big) return raise_error(ws, stack, holder, top, ERR_EIG_MAXIT_NOT_SCALAR);
    // A scalar zero scales the limit with the problem: nev = 6 and n = 50 give 30000.
    if (maxit_kind == Arg::Scalar)
        maxit = x == 0 ? nev * n * 100 : truncated(x);
    else if (maxit_kind == Arg::Matrix)
        maxit = truncated(x);
    char which[2] = {'L', 'M'};
    if (type_code(vwhich) == STRING && !(vwhich->type & tw::TARGET)) {
        const auto* s = static_cast<const char*>(vwhich->data);
        const int64_t len = s ? int64_t(std::strlen(s)) : 0;
        // Short strings are padded with blanks, so "L" becomes 'L' and ' '. The array has no
        // terminating NUL and must be read as exactly two characters.
        which[0] = len > 0 ? s[0] : ' ';
        which[1] = len > 1 ? s[1] : ' ';
    } else if (!(type_code(vwhich) == SCALAR && vwhich->inl.d == 0)) {
        return raise_error(ws, stack, holder, top, ERR_EIG_WHICH);
    }
    int64_t ncv = 13;
    const Arg ncv_kind = read_slot(vncv, &x, &big);
    if (big) return raise_error(ws, stack, holder, top, ERR_EIG_VECTORS_NOT_SCALAR);
    if (ncv_kind == Arg::Scalar) {
        // The floor of 20 applies to scalars only. A zero with nev = 6 gives 13 and is raised to
        // 20, with nev = 10 it gives 21; a 1 x 1 matrix holding 5 stays 5.
        const int64_t t = x == 0 ? 2 * nev + 1 : truncated(x);
        ncv = t > 20 ? t : 20;
    } else if (ncv_kind == Arg::Matrix) {
        ncv = truncated(x);
    }
    if (sparse_is_complex(A)) return raise_error(ws, stack, holder, top, ERR_NOT_FOR_COMPLEX);
    // The vectors take 2 * n * nev doubles, which is 16 * n * nev bytes. Dividing SIZE_MAX instead
    // of multiplying keeps the test itself from overflowing, and n = 0 is replaced by 1 as the
    // divisor.
    if (nev < 0 || n < 0 || (nev > 0 && uint64_t(nev) > (SIZE_MAX / 16) / uint64_t(n > 0 ? n : 1)))
        return raise_error(ws, stack, holder, top, sparse_status_to_error(SPARSE_ERR_EIG_COUNT));
    const size_t cnt = size_t(nev > 0 ? nev : 0);
    auto* values = static_cast<double*>(calloc(cnt > 0 ? 2 * cnt : 1, sizeof(double)));
    auto* vectors =
        static_cast<double*>(calloc(cnt > 0 && n > 0 ? 2 * size_t(n) * cnt : 1, sizeof(double)));
    if (!values || !vectors) {
        free(values);
        free(vectors);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    int status;
    {
        EngineLock lock(engine_mutex(ENGINE_MUTEX_SPARSE3));
        status = sp_eigs_arpack(n, nev, ncv, maxit, which, A, values, vectors, tol);
    }
    if (status != SPARSE_OK) {
        free(values);
        free(vectors);
        // A status of 30 is reported directly as lack of memory; the others are translated from
        // sparse status codes.
        return raise_error(ws, stack, holder, top,
                           status == 30 ? ERR_NO_MEMORY : sparse_status_to_error(status));
    }
    if (!(a->type & tw::NOT_OWNED)) sparse_value_free(a);
    // The nev slot must be released before it is cleared and given the vectors below.
    for (ValueDescriptor* v : {vnev, vwhich, vtol, vmaxit, vncv}) release_slot(ws, v);
    value_set_matrix(a, values, nev, 1);
    a->type |= tw::COMPLEX;
    a->count *= 2;
    *vnev = ValueDescriptor{};
    value_set_matrix(vnev, vectors, n, nev);
    vnev->type |= tw::COMPLEX;
    vnev->count *= 2;
    // The results occupy top - 5 and top - 4, so the upper one is the new top.
    return top - 4;
}
