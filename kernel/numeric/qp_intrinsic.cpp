// _intqpsolvfcn01 (G, g, A, b, xl, xu, x, meq, maxit, flag): the engine side
// of the quadratic-programming procedure. Five results: the multipliers of
// the rows of A, of the lower and of the upper bounds, the solution and the
// solver's status (trouble inside the solver is its status, never an
// engine error).
#include <cmath>
#include <cstdlib>

#include "error_numbers.h"
#include "errors.h"
#include "numeric/numeric.h"
#include "numeric/qp_solver.h"

namespace {

// The inline double of a scalar, else the first data element (0 for a
// value without data); the slot's own data is freed at once.
double take_number(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return v->inl.d;
    double d = 0.0;
    if (v->data && v->count > 0 && !(v->type & tw::EMPTY))
        d = static_cast<const double*>(v->data)[0];
    value_release_typed(ws, v);
    v->data = nullptr;
    v->type = tw::SCALAR_WORD;
    return d;
}

inline int64_t rounded_count(double d) {
    return std::isnan(d) ? 0 : truncate_to_int64(d + 0.5);
}

// A real matrix operand; a scalar becomes 1x1. 0, 30, or 165 for another
// type (strings, arrays and complex values would be read as what they
// are not).
int real_matrix(ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
    if (type_code(v) != MAT || value_is_complex(v) || (v->type & tw::EMPTY))
        return ERR_TYPE_OR_ARGS;
    return 0;
}

// An operand whose data the results overwrite: made the slot's own.
int private_matrix(ValueDescriptor* v) {
    if (const int err = real_matrix(v)) return err;
    if (value_owns_data(v)) return 0;
    auto* own = static_cast<double*>(std::malloc(size_t(v->count ? v->count : 1) * sizeof(double)));
    if (!own) return ERR_NO_MEMORY;
    copy_doubles(own, v->data, v->count);
    v->data = own;
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

} // namespace

int intrinsic_internal_intqpsolvfcn01(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                      tbbAddressHash* holder, int top) {
    if (top - 10 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* arg =
        &stack[top - 9]; // arg[0] .. arg[9]: G, g, A, b, xl, xu, x, meq, maxit, flag
    const int64_t meq = rounded_count(take_number(ws, &arg[7]));
    const int64_t maxit = rounded_count(take_number(ws, &arg[8]));
    const double flag_value = take_number(ws, &arg[9]);
    int64_t status = (flag_value != 0 || std::isnan(flag_value)) ? 1 : 0;
    int err = real_matrix(&arg[2]);
    if (err) return raise_error(ws, stack, holder, top, err);
    const int64_t m = arg[2].rows, n = arg[2].cols;
    if ((err = real_matrix(&arg[0]))) return raise_error(ws, stack, holder, top, err);
    if (arg[0].rows != n) return raise_error(ws, stack, holder, top, ERR_ROWS_MISMATCH);
    if (arg[0].cols != n) return raise_error(ws, stack, holder, top, ERR_COLUMNS_MISMATCH);
    // The solver raises G's diagonal while it runs: it gets data of its own.
    if (status && (err = private_matrix(&arg[0]))) return raise_error(ws, stack, holder, top, err);
    if ((err = real_matrix(&arg[1]))) return raise_error(ws, stack, holder, top, err);
    if (arg[1].rows != n) return raise_error(ws, stack, holder, top, ERR_ROWS_MISMATCH);
    if (arg[1].cols != 1) return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    for (int i = 3; i <= 6; ++i) {
        if ((err = private_matrix(&arg[i]))) return raise_error(ws, stack, holder, top, err);
        if (arg[i].rows != (i == 3 ? m : n))
            return raise_error(ws, stack, holder, top, ERR_ROWS_MISMATCH);
        if (arg[i].cols != 1) return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    }
    auto* iact = static_cast<double*>(std::calloc(size_t(m + 2 * n + 1), sizeof(double)));
    auto* work = static_cast<double*>(std::calloc(size_t(qp_work_size(n, m) + 1), sizeof(double)));
    if (!iact || !work) {
        std::free(iact);
        std::free(work);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    auto data = [&](int i) { return static_cast<double*>(arg[i].data); };
    int64_t nact = 0;
    qp_dual_solve(n, m, meq, data(2), data(3), data(1), data(0), data(4), data(5), data(6), &nact,
                  iact, maxit, &status, work);
    qp_scatter_multipliers(data(3), m, data(4), data(5), n, work, iact, nact);
    std::free(iact);
    std::free(work);
    for (int i = 0; i <= 2; ++i) value_release(ws, &arg[i]);
    for (int i = 0; i < 4; ++i) arg[i] = arg[i + 3];
    value_set_scalar(&arg[4], double(status));
    for (int i = 5; i <= 9; ++i) arg[i].type = tw::SCALAR_WORD;
    return top - 5;
}
