// xhessp(&f, x): the Hessian of the user procedure f of K parameters at x by
// forward differences, f at x, at x + h_i e_i and at x + h_i e_i + h_j e_j
// (1 + K + K (K + 1) / 2 calls), with steps of about the cube root of the
// machine epsilon times x_i, made exactly representable at x_i.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eigen_handlers.h"
#include "error_numbers.h"
#include "linalg/la_frame.h"
#include "negligible_imag.h"
#include "user_call.h"

namespace {

using eigen::Call;

constexpr double STEP = 6.055454452393343e-06;
constexpr double SMALL_STEP = 6.055454452393342e-08;

double step_at(double x) {
    double h;
    if (std::fabs(x) < 0.01)
        h = x < 0.0 ? -SMALL_STEP : SMALL_STEP;
    else
        h = x * STEP;
    return (x + h) - x;
}

// f at the point w (K x 1, borrowed by the call): 0, the error of a bad
// return, or the executer's result as a negative number.
int evaluate(const Call& c, uint64_t proc, double* w, int64_t k, double* f) {
    ValueDescriptor arg{};
    value_set_matrix(&arg, w, k, 1);
    int results = 0;
    const int r = run_user_procedure(c, proc, &arg, 1, &results);
    if (r == USER_CALL_RESET_WORKSPACE || r == ERR_CALLS_TOO_DEEP || r == ERR_STACK_FULL) return r;
    if (r) return -r;
    int st = 0;
    const ValueDescriptor* v = c.above(1);
    if (results != 1) {
        st = ERR_WRONG_RETURN_COUNT;
    } else if (type_code(v) == SCALAR) {
        *f = v->inl.d;
    } else if (type_code(v) == MAT && v->cols == 1 && !value_is_complex(v)) {
        const auto* d = static_cast<const double*>(v->data);
        double sum = 0.0;
        for (int64_t i = 0; i < v->rows; ++i) sum += d[i];
        *f = sum;
    } else {
        st = ERR_TYPE_OR_ARGS;
    }
    release_results(c, results);
    return st;
}

} // namespace

int hessp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
          int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 2)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* ptr = &stack[top - 1];
    ValueDescriptor* x = c.x();
    if ((ptr->type & tw::TARGET) || (x->type & tw::TARGET)) return c.fail(ERR_BAD_EXPRESSION);
    uint64_t proc = 0;
    if (const int st = procedure_pointer(ws, ptr, &proc)) return c.fail(st);
    if (ctx->call_depth > 4095) return c.fail(ERR_CALLS_TOO_DEEP);
    int64_t k;
    const double* x0;
    if (type_code(x) == SCALAR) {
        k = 1;
        x0 = &x->inl.d;
    } else if (type_code(x) == MAT) {
        if (x->cols != 1) return c.fail(ERR_NOT_COLUMN);
        if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return c.fail(ERR_COMPLEX);
        k = x->rows;
        x0 = static_cast<const double*>(x->data);
    } else {
        return c.fail(ERR_TYPE_OR_ARGS);
    }
    if (!c.room(1)) return c.fail(ERR_STACK_FULL);
    const size_t kb = size_t(k > 0 ? k : 1) * sizeof(double);
    auto* h = static_cast<double*>(std::malloc(kb));
    auto* fi = static_cast<double*>(std::malloc(kb));
    auto* w = static_cast<double*>(std::malloc(kb));
    auto* hess = static_cast<double*>(std::calloc(size_t(k * k > 0 ? k * k : 1), sizeof(double)));
    auto release = [&] {
        std::free(h);
        std::free(fi);
        std::free(w);
        std::free(hess);
    };
    if (!h || !fi || !w || !hess) {
        release();
        return c.fail(ERR_NO_MEMORY);
    }
    // The point is kept apart: a procedure that ends the run (`end`, `stop`,
    // `new`, `system`) releases the operand it came in.
    const std::vector<double> point(x0, x0 + k);
    x0 = point.data();
    for (int64_t i = 0; i < k; ++i) h[i] = step_at(x0[i]);
    std::memcpy(w, x0, size_t(k) * sizeof(double));
    int st = 0;
    {
        const PinnedFrame pinned(ctx, top);
        double f0 = 0.0;
        st = evaluate(c, proc, w, k, &f0);
        for (int64_t i = 0; i < k && !st; ++i) {
            w[i] = x0[i] + h[i];
            st = evaluate(c, proc, w, k, &fi[i]);
            w[i] = x0[i];
        }
        for (int64_t i = 0; i < k && !st; ++i)
            for (int64_t j = i; j < k && !st; ++j) {
                w[i] += h[i];
                w[j] += h[j];
                double fij = 0.0;
                st = evaluate(c, proc, w, k, &fij);
                w[i] = x0[i];
                w[j] = x0[j];
                hess[i * k + j] = hess[j * k + i] = (fij - fi[i] - fi[j] + f0) / (h[i] * h[j]);
            }
    }
    std::free(h);
    std::free(fi);
    std::free(w);
    // A call reset the workspace: the operands went with it, and the run
    // ends here.
    if (st == USER_CALL_RESET_WORKSPACE) {
        std::free(hess);
        return -1;
    }
    if (st > 0) {
        std::free(hess);
        return c.fail(st);
    }
    // A failed call has reported its own error and ended the run; the
    // result is still stored, as far as it got.
    value_release(ws, x);
    value_release(ws, ptr);
    eigen::place_matrix(ptr, hess, k, k, false);
    return top - 1;
}
