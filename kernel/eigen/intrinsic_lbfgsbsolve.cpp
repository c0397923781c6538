// __lbfgsbsolve(&f, x0, data..., lower, upper, control, n): minimises the
// user procedure f of K parameters under simple bounds with L-BFGS-B 3.0 by
// reverse communication. Each time the algorithm asks for f and g at x the
// procedure runs through a nested executer loop; its gradient comes from the
// procedure (analytical mode) or from central differences clamped to the
// bounds. An optional __minimize_print_iter reports progress. Results, from
// the pointer's slot up: x, f, g, status, iterations, evaluations.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eigen_handlers.h"
#include "error_numbers.h"
#include "executer.h"
#include "globals.h"
#include "linalg/la_frame.h"
#include "user_call.h"

// Drives the Fortran solver setulb_ in a loop in which the solver keeps stopping to ask for
// something through its task string. lbfgsbSolve checks the operands, copies the start point and
// bounds into a Run, and answers each request. A request for f and g goes to Run::evaluate, which
// calls the user's procedure and fills the gradient, and a finished iteration may go to
// Run::print_iteration. The vectors in Run are shared: setulb_ moves x in place and reads the g
// that the callbacks wrote. After the loop, the fields ended and failure decide whether results
// are delivered and whether a closing message is posted.
extern "C" void setulb_(const int* n, const int* m, double* x, const double* l, const double* u,
                        const int* nbd, double* f, double* g, const double* factr,
                        const double* pgtol, double* wa, int* iwa, char* task, const int* iprint,
                        char* csave, int* lsave, int* isave, double* dsave, size_t task_len,
                        size_t csave_len);

namespace {

using eigen::Call;

// A bound counts as absent once it reaches this size: a lower bound must be above -1e299 and an
// upper one below 1e299 to be enforced, so infinities also mean unbounded.
constexpr double NO_BOUND = 1e299;

// The task string of L-BFGS-B as the integer codes of the run.
int task_code(const char* task) {
    // Only the start of the string is compared, because the solver appends detail to its keywords:
    // "FG_START" and "FG_LNSRCH" both give 10.
    auto is = [task](const char* p) { return std::strncmp(task, p, std::strlen(p)) == 0; };
    if (is("START")) return 1;
    if (is("FG")) return 10;
    if (is("NEW_X")) return 2;
    if (is("CONV")) return 20;
    if (is("STOP")) return 30;
    if (is("WARNING")) return 100;
    // Everything else, including the solver's ABNORMAL and ERROR texts, lands here and ends the
    // run with status 3.
    return 300;
}

// "missing" (or "missing value"), "+Inf", "-Inf" or "NaN".
const char* nonfinite_kind(double x, bool of_f) {
    // The missing test has to come first, since a missing value would otherwise be reported as
    // "NaN". The flag of_f changes only the wording.
    if (la::is_missing_or_nan(x)) return of_f ? "missing value" : "missing";
    if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
    return "NaN";
}

// State of one solve, shared by the solver loop and the callbacks. It holds a reference to the
// Call and a pointer to the data operands on the stack, so both must outlive it, and no procedure
// may be run through it once those operands are released. The vectors x, l, u and g have k
// elements each. The members up to nbd are filled by position in lbfgsbSolve, so their order
// matters.
struct Run {
    const Call& c;
    uint64_t proc;
    int64_t k;
    const ValueDescriptor* data;
    int ndata;
    std::vector<double> x, l, u, g;
    std::vector<int> nbd;
    int iterations = 0;
    long evaluations = 0;
    // The error of a failure that ends the run (its message posted).
    int failure = 0;
    // A call reset the workspace (`new`, `system`): the run has ended.
    bool ended = false;

    // Posts the message under number and records the failure.
    int fail(int number, const std::string& text) {
        post_runtime_error(c.ctx, nullptr, number, text.c_str(), c.ctx->file_id, c.ctx->line,
                           c.ctx->src_file, c.ctx->src_line, &c.ctx->error_counter);
        // The non-zero number is handed back so that callers can write "return fail(...)"; it
        // travels up through evaluate and stops the loop with status 3.
        failure = number;
        return number;
    }

    // Runs f at the point p with the data arguments; the results lie above
    // the handler's top.
    int call(double* p, int* results) {
        // The point goes first as a k x 1 matrix and the data operands follow in stack order, so
        // two data operands make a call with three arguments.
        std::vector<ValueDescriptor> args(size_t(ndata) + 1);
        value_set_matrix(&args[0], p, k, 1);
        for (int i = 0; i < ndata; ++i) args[size_t(i) + 1] = data[i];
        return run_user_procedure(c, proc, args.data(), ndata + 1, results);
    }

    // The objective value v: a scalar or real 1 x 1 (a one-column MAT as
    // its sum when sum_column); 0, or 165 with its message posted.
    int read_f(const ValueDescriptor* v, double* f, bool sum_column) {
        char text[256];
        switch (type_code(v)) {
        case SCALAR:
            *f = v->inl.d;
            return 0;
        case GSTRUCT:
        case PGSTRUCT:
            return fail(ERR_TYPE_OR_ARGS, "'minimize': Objective function returned a struct "
                                          "(unknown), expected a real scalar");
        case STRING:
        case STRARRAY:
            return fail(ERR_TYPE_OR_ARGS,
                        "'minimize': Objective function returned a string, expected a real scalar");
        default:
            break;
        }
        // Complex is tested before the shape, so that a complex 1 x 1 gets this message and its
        // real part is not silently taken as f.
        if (type_code(v) == MAT && value_is_complex(v))
            return fail(ERR_TYPE_OR_ARGS,
                        "'minimize': Objective function returned a complex value. Check that all "
                        "operations remain real-valued over the feasible region (e.g. ln() of a "
                        "negative number). Consider adding bounds via minimizeControl.");
        if (type_code(v) == MAT && v->rows == 1 && v->cols == 1) {
            *f = *static_cast<const double*>(v->data);
            return 0;
        }
        // Only eval_objective passes sum_column. There a 3 x 1 result of 1, 2, 4 counts as 7,
        // while evaluate gets the shape error below for the same result.
        if (type_code(v) == MAT && sum_column && v->cols == 1) {
            double s = 0.0;
            for (int64_t i = 0; i < v->rows; ++i) s += static_cast<const double*>(v->data)[i];
            *f = s;
            return 0;
        }
        std::snprintf(text, sizeof text,
                      "'minimize': Objective function must return a real scalar, got %dx%d matrix",
                      int(v->rows), int(v->cols));
        return fail(ERR_TYPE_OR_ARGS, text);
    }

    // One value for the central differences: 0, -1 for a failed procedure,
    // or an error number.
    int eval_objective(double* p, double* f) {
        int results = 0;
        const int r = call(p, &results);
        // After a reset the stack slots no longer hold this call's results, so the return below
        // comes before release_results.
        if (r == USER_CALL_RESET_WORKSPACE) ended = true;
        if (r == ERR_CALLS_TOO_DEEP || r == ERR_STACK_FULL || ended) return r;
        // A failed call counts as no value in that direction; a run ended
        // by the procedure (`end`, `stop`, an interrupt) ends the solve.
        if (r == EXLOOP_FAILED) return -1;
        if (r) return r;
        // The value has to be read before release_results, which gives up the slot that above(1)
        // refers to.
        int st = results == 1 ? read_f(c.above(1), f, true) : ERR_WRONG_RETURN_COUNT;
        release_results(c, results);
        return st;
    }

    // Central differences of f at x, clamped to the bounds.
    int central_gradient(double fx) {
        // Perturbations are made in a copy, because x belongs to the solver between its calls and
        // must come back unchanged.
        std::vector<double> w = x;
        for (int64_t i = 0; i < k; ++i) {
            const double xi = x[size_t(i)];
            // The step is relative for large parameters and absolute for small ones: x = 0.5 gives
            // h = 1e-8, x = 2000 gives h = 2e-5.
            const double h = 1e-8 * std::fmax(1.0, std::fabs(xi));
            double lo = xi - h, hi = xi + h;
            const int b = nbd[size_t(i)];
            // Clamping keeps the procedure from being called outside the feasible region. With x =
            // 0 on a lower bound of 0, lo stays 0 and hi is 1e-8, so the quotient becomes a
            // forward difference; dividing by hi - lo rather than 2h keeps it correct.
            if ((b == 1 || b == 2) && l[size_t(i)] > lo) lo = l[size_t(i)];
            if ((b == 2 || b == 3) && hi > u[size_t(i)]) hi = u[size_t(i)];
            // Equal lower and upper bounds leave no room to move. The parameter is fixed, its
            // gradient is set to zero, and a division by zero is avoided.
            if (hi == lo) {
                g[size_t(i)] = 0.0;
                continue;
            }
            double fp = 0.0, fm = 0.0;
            w[size_t(i)] = hi;
            int st = eval_objective(w.data(), &fp);
            if (!st) {
                w[size_t(i)] = lo;
                st = eval_objective(w.data(), &fm);
            }
            // Restored before any return or the next parameter, so that only one coordinate
            // differs from x at a time.
            w[size_t(i)] = xi;
            if (st == -1)
                return fail(ERR_TYPE_OR_ARGS,
                            "'minimize': Objective function returned non-finite values in both "
                            "directions for a parameter. Tighten bounds or rescale via "
                            "minimizeControl.");
            if (st) {
                // Errors found by read_f were recorded by fail() already; these two come straight
                // from the call and would otherwise leave failure at 0.
                if (st == ERR_CALLS_TOO_DEEP || st == ERR_STACK_FULL) failure = st;
                return st;
            }
            // When one side is not finite, the difference is taken between the other side and fx,
            // which evaluate has already found to be finite. With x = 0, no bounds and only
            // f(1e-8) finite, the slope is (f(1e-8) - f(0)) / 1e-8.
            const bool okp = std::isfinite(fp), okm = std::isfinite(fm);
            if (okp && okm)
                g[size_t(i)] = (fp - fm) / (hi - lo);
            else if (okp)
                g[size_t(i)] = (fp - fx) / (hi - xi);
            else if (okm)
                g[size_t(i)] = (fx - fm) / (xi - lo);
            else
                return fail(ERR_TYPE_OR_ARGS,
                            "'minimize': Objective function returned non-finite values in both "
                            "directions for a parameter. Tighten bounds or rescale via "
                            "minimizeControl.");
        }
        return 0;
    }

    // f and g at x: 0, or the failure (its message posted).
    int evaluate(bool analytical, double* f) {
        int results = 0;
        const int r = call(x.data(), &results);
        if (r == USER_CALL_RESET_WORKSPACE) {
            ended = true;
            return r;
        }
        // A failed procedure has reported its own error.
        if (r == ERR_CALLS_TOO_DEEP || r == ERR_STACK_FULL) return failure = r;
        // This stops the run without setting failure, so the six results are still delivered with
        // status 3 and no closing message is added.
        if (r) return -1;
        char text[320];
        int st = 0;
        // A wrong count sets st instead of returning, so that whatever the procedure left on the
        // stack is still released below.
        if (analytical && results != 2) {
            std::snprintf(text, sizeof text,
                          "'minimize': Objective function returned %d value(s) but analytical "
                          "gradient mode expects 2 (f, g)",
                          results);
            st = fail(ERR_WRONG_RETURN_COUNT, text);
        } else if (!analytical && results != 1) {
            std::snprintf(text, sizeof text,
                          "'minimize': Objective function returned %d value(s) but numerical "
                          "gradient mode expects 1 (f only)",
                          results);
            st = fail(ERR_WRONG_RETURN_COUNT, text);
        }
        // The procedure returns f first and the gradient second, hence slots 1 and 2 above the
        // top. Both are copied out before the release.
        if (!st) st = read_f(c.above(1), f, false);
        if (!st && analytical) st = read_gradient(c.above(2));
        release_results(c, results);
        ++evaluations;
        if (st) return st;
        if (!analytical) {
            // The check must precede central_gradient, which falls back on this f for one-sided
            // differences.
            if (!std::isfinite(*f)) {
                std::snprintf(text, sizeof text,
                              "'minimize': Objective function returned %s at iteration %d",
                              nonfinite_kind(*f, true), iterations);
                return fail(ERR_TYPE_OR_ARGS, text);
            }
            // The count is added up front as two calls per parameter, so k = 3 counts 7 per
            // evaluation with the call above. Fixed parameters are included although they are
            // skipped.
            evaluations += 2 * k;
            if ((st = central_gradient(*f))) return st;
        }
        // Covers the gradients of both modes, so setulb_ is not resumed with a non-finite slope.
        // The message numbers elements from 1.
        for (int64_t i = 0; i < k; ++i)
            if (!std::isfinite(g[size_t(i)])) {
                std::snprintf(text, sizeof text,
                              "'minimize': Gradient element %d is %s at iteration %d. The "
                              "objective may be non-finite near parameter %d. Consider adding "
                              "bounds via minimizeControl.",
                              int(i + 1), nonfinite_kind(g[size_t(i)], false), iterations,
                              int(i + 1));
                return fail(ERR_TYPE_OR_ARGS, text);
            }
        return 0;
    }

    // Checks the second result of an analytical procedure and copies it into g. Structs, strings
    // and complex matrices get their own messages first; after that only a MAT of exactly k rows
    // and one column passes.
    int read_gradient(const ValueDescriptor* v) {
        char text[200];
        const uint32_t t = type_code(v);
        if (t == GSTRUCT || t == PGSTRUCT) {
            std::snprintf(text, sizeof text,
                          "'minimize': Gradient function returned a struct (unknown), expected a "
                          "%dx1 vector",
                          int(k));
            return fail(ERR_TYPE_OR_ARGS, text);
        }
        if (t == STRING || t == STRARRAY) {
            std::snprintf(text, sizeof text,
                          "'minimize': Gradient function returned a string, expected a %dx1 vector",
                          int(k));
            return fail(ERR_TYPE_OR_ARGS, text);
        }
        if (t == MAT && value_is_complex(v))
            return fail(ERR_TYPE_OR_ARGS, "'minimize': Gradient must be real, not complex");
        if (t != MAT || v->rows != k || v->cols != 1) {
            std::snprintf(text, sizeof text, "'minimize': Gradient must be %dx1 vector, got %dx%d",
                          int(k), int(v->rows), int(v->cols));
            return fail(ERR_TYPE_OR_ARGS, text);
        }
        // A copy is needed because evaluate releases the result right afterwards, while the solver
        // reads g later.
        std::memcpy(g.data(), v->data, size_t(k) * sizeof(double));
        return 0;
    }

    // The largest |p_i| of the projected gradient.
    double projected_gradient_norm() const {
        double m = 0.0;
        for (int64_t i = 0; i < k; ++i) {
            double p = g[size_t(i)];
            const size_t j = size_t(i);
            const int b = nbd[j];
            // Descent moves against the gradient, so at a lower bound a positive component only
            // pushes outwards and counts as zero; the upper bound mirrors this. With x = l = 0, a
            // component of 3 is dropped, but -3 contributes 3.
            if ((b == 1 || b == 2) && x[j] <= l[j] && p > 0.0) p = 0.0;
            if ((b == 2 || b == 3) && x[j] >= u[j] && p < 0.0) p = 0.0;
            if (std::fabs(p) > m) m = std::fabs(p);
        }
        return m;
    }

    // __minimize_print_iter(iteration, f, pgnorm, step, x, l, u, nbd); false
    // when it fails or leaves other than one value.
    bool print_iteration(uint64_t printer, double f, double step) {
        // Matrices hold doubles, so the integer bound codes are converted before they can be
        // passed.
        std::vector<double> codes(static_cast<size_t>(k));
        for (int64_t i = 0; i < k; ++i) codes[size_t(i)] = nbd[size_t(i)];
        ValueDescriptor args[8]{};
        value_set_scalar(&args[0], iterations);
        value_set_scalar(&args[1], f);
        value_set_scalar(&args[2], projected_gradient_norm());
        value_set_scalar(&args[3], step);
        value_set_matrix(&args[4], x.data(), k, 1);
        value_set_matrix(&args[5], l.data(), k, 1);
        value_set_matrix(&args[6], u.data(), k, 1);
        value_set_matrix(&args[7], codes.data(), k, 1);
        int results = 0;
        const int r = run_user_procedure(c, printer, args, 8, &results);
        if (r == USER_CALL_RESET_WORKSPACE) {
            ended = true;
            return false;
        }
        release_results(c, results);
        // The value returned is not looked at, only that there is exactly one. On false the caller
        // stops printing but carries on with the solve.
        return r == 0 && results == 1;
    }
};

// A bound operand: a scalar for every parameter or a K x 1 matrix; false
// for anything else.
bool read_bound(const ValueDescriptor* v, int64_t k, std::vector<double>& out, int* error) {
    // A scalar is spread over all k parameters, so the rest of the code can index bounds by
    // parameter in either case.
    out.assign(size_t(k), 0.0);
    if (type_code(v) == SCALAR) {
        for (double& b : out) b = v->inl.d;
        return true;
    }
    if (type_code(v) != MAT || value_is_complex(v)) {
        *error = ERR_TYPE_OR_ARGS;
        return false;
    }
    if (v->rows != k) {
        *error = ERR_AUX_CLOSE;
        return false;
    }
    std::memcpy(out.data(), v->data, size_t(k) * sizeof(double));
    return true;
}

// For errors with their own text: the message is posted here and c.posted() supplies the handler's
// return value, whereas c.fail() is used where the number alone is enough.
int post_and_fail(const Call& c, int number, const char* text) {
    post_runtime_error(c.ctx, nullptr, number, text, c.ctx->file_id, c.ctx->line, c.ctx->src_file,
                       c.ctx->src_line, &c.ctx->error_counter);
    return c.posted();
}

} // namespace

// Runs in three stages: validate the operands, loop with the solver on private copies, then
// replace the operands by six results. Failures in the first stage return an error. Once the loop
// has begun, a failing objective still yields the results so far with status 3, except after a
// workspace reset, which returns -1.
int lbfgsbSolve(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top) {
    const Call c{ws, ctx, stack, holder, top};
    // Six operands must be present before the count on top can be read; the check is repeated with
    // 6 + n once the number of data operands is known.
    if (la::operands_missing(ctx, top, 6)) return c.fail(ERR_BAD_EXPRESSION);
    const ValueDescriptor* nslot = c.x();
    double nd = 0.0;
    if (type_code(nslot) == SCALAR)
        nd = nslot->inl.d;
    else if (type_code(nslot) == MAT && nslot->data)
        nd = *static_cast<const double*>(nslot->data);
    const int n = truncate_to_int32(nd);
    if (n < 0 || la::operands_missing(ctx, top, 6 + n)) return c.fail(ERR_BAD_EXPRESSION);
    // Slots are counted down from top, which holds n. With n = 2 the pointer is at top - 7, x0 at
    // top - 6, the data at top - 5 and top - 4, then lower, upper and control.
    ValueDescriptor* pslot = &stack[top - n - 5];
    ValueDescriptor* x0 = &stack[top - n - 4];
    const ValueDescriptor* lower = &stack[top - 3];
    const ValueDescriptor* upper = &stack[top - 2];
    const ValueDescriptor* control = &stack[top - 1];

    uint64_t proc = 0;
    switch (procedure_pointer(ws, pslot, &proc)) {
    case 0:
        break;
    case ERR_TYPE_OR_ARGS:
        return post_and_fail(c, ERR_TYPE_OR_ARGS,
                             "'minimize': First argument must be a procedure pointer (&procname)");
    case ERR_UNDEFINED_SYMBOL:
        return post_and_fail(c, ERR_UNDEFINED_SYMBOL, "'minimize': Invalid procedure pointer");
    default:
        return post_and_fail(c, ERR_NOT_CALLABLE,
                             "'minimize': First argument must be a procedure, not a variable");
    }
    // Each evaluation nests another executer loop, so a depth of 4096 or more is refused before
    // any work is done.
    if (ctx->call_depth > 4095) return c.fail(ERR_CALLS_TOO_DEEP);
    int64_t k;
    if (type_code(x0) == SCALAR) {
        k = 1;
    } else if (type_code(x0) == MAT) {
        if (x0->cols != 1)
            return post_and_fail(c, ERR_NOT_COLUMN, "'minimize': x0 must be Kx1 column vector");
        if (value_is_complex(x0))
            return post_and_fail(c, ERR_COMPLEX, "'minimize': x0 must be real, not complex");
        k = x0->rows;
    } else {
        return post_and_fail(c, ERR_TYPE_OR_ARGS, "'minimize': x0 must be a numeric vector");
    }
    if (type_code(control) != MAT || control->rows != 6 || control->cols != 1 ||
        value_is_complex(control))
        return post_and_fail(c, ERR_TYPE_OR_ARGS,
                             "'minimize': Internal error - ctlvec must be 6x1 matrix");
    // The solver takes its dimension as a 32-bit int, so a larger k could not be passed on by the
    // conversion to n4.
    if (k > 0x7FFFFFFF) return c.fail(ERR_ARG_TOO_LARGE);

    Run run{c, proc, k, &stack[top - n - 3], n, {}, {}, {}, {}, {}};
    int bound_error = 0;
    if (!read_bound(lower, k, run.l, &bound_error) || !read_bound(upper, k, run.u, &bound_error))
        return c.fail(bound_error);
    // The control vector holds, in order, the number of stored corrections, the iteration limit,
    // factr, pgtol, the print interval and the gradient mode, where exactly 1 selects analytical.
    const auto* ctl = static_cast<const double*>(control->data);
    const int m = truncate_to_int32(ctl[0]);
    const int max_iterations = truncate_to_int32(ctl[1]);
    const double factr = ctl[2], pgtol = ctl[3];
    const int print_every = truncate_to_int32(ctl[4]);
    const bool analytical = ctl[5] == 1.0;

    uint64_t printer = 0;
    // Printing is optional: without a positive interval or a procedure of this name, printer stays
    // 0. That also guards the modulo in the loop against a zero interval.
    if (print_every > 0) {
        const int64_t off = global_symbol_lookup(ws, "__minimize_print_iter", 0);
        const GlobalSymbolRecord* rec = off > 0 ? global_symbol_record(ws, off) : nullptr;
        if (rec && rec->kind == PROC) printer = uint64_t(off);
    }
    const GlobalSymbolRecord* rec = global_symbol_record(ws, int64_t(proc));
    const uint32_t word = rec->value.type;
    const int declared = int((word >> proctw::ARGS_SHIFT) & proctw::COUNT_MASK);
    // The procedure must declare x plus the n data arguments, so n = 2 requires 3. One that
    // accepts extra arguments is exempt, as its declared count is no fixed total.
    if (!(word & proctw::EXTRA_ARGS) && declared != n + 1) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "'minimize': Objective function expects %d argument(s) but %d provided (x%s)",
                      declared, n + 1, n == 0 ? " only" : " plus data arguments");
        return post_and_fail(c, ERR_TYPE_OR_ARGS, text);
    }

    // The solver overwrites x as it moves, so it works on a copy and the operand stays intact.
    run.x.resize(size_t(k));
    if (type_code(x0) == SCALAR)
        run.x[0] = x0->inl.d;
    else
        std::memcpy(run.x.data(), x0->data, size_t(k) * sizeof(double));
    run.g.assign(size_t(k), 0.0);
    run.nbd.assign(size_t(k) + 1, 0);
    for (int64_t i = 0; i < k; ++i) {
        // These are the bound codes setulb_ expects: 0 for none, 1 for lower only, 2 for both, 3
        // for upper only. A lower bound of 0 with an upper bound of 1e300 gives 1.
        const bool has_l = run.l[size_t(i)] > -NO_BOUND, has_u = run.u[size_t(i)] < NO_BOUND;
        run.nbd[size_t(i)] = has_l ? (has_u ? 2 : 1) : (has_u ? 3 : 0);
    }
    // Keeps the workspace size sensible when m is below 1. The solver still receives m itself and
    // answers such a value with an ERROR task.
    const size_t mm = size_t(m > 0 ? m : 1);
    // The sizes are those setulb_ requires for its work arrays: k = 10 and m = 5 need 15 * 10 +
    // 300 + 60 = 510 doubles and at least 30 ints.
    std::vector<double> wa((2 * mm + 5) * size_t(k) + 12 * mm * mm + 12 * mm);
    std::vector<int> iwa(3 * size_t(k) + 1);
    // Fortran strings are padded with blanks and carry no terminator; their length of 60 goes as
    // the trailing arguments of the call. The 61st byte ends the string for C.
    char task[61], csave[61];
    std::memset(task, ' ', 60);
    std::memset(csave, ' ', 60);
    task[60] = csave[60] = '\0';
    std::memcpy(task, "START", 5);
    int lsave[4] = {0, 0, 0, 0}, isave[44] = {0};
    double dsave[29] = {0};
    const int n4 = int(k), m4 = m, iprint = -1;
    double f = 0.0;
    // Status 1 stands if the loop runs out of iterations. With a limit below 1 the loop is never
    // entered, and x0 comes back with f = 0 and a zero gradient.
    int status = 1;
    {
        const PinnedFrame pinned(ctx, top);
        while (max_iterations >= 1 && run.iterations < max_iterations) {
            // The solver keeps its whole state between calls in task and the work arrays, so
            // nothing here may alter them while it waits for an answer.
            setulb_(&n4, &m4, run.x.data(), run.l.data(), run.u.data(), run.nbd.data(), &f,
                    run.g.data(), &factr, &pgtol, wa.data(), iwa.data(), task, &iprint, csave,
                    lsave, isave, dsave, 60, 60);
            const int code = task_code(task);
            if (code == 10) {
                if (run.evaluate(analytical, &f)) {
                    status = 3;
                    break;
                }
                // The task is left as it is, which tells the solver to resume with the new f and
                // g. Evaluations within a line search do not count towards the iteration limit.
                continue;
            }
            if (code == 2) {
                ++run.iterations;
                // Prints the first iteration and then each multiple of the interval: 5 gives
                // iterations 1, 5, 10. A printer that fails is dropped for the rest of the run.
                if (printer && (run.iterations == 1 || run.iterations % print_every == 0) &&
                    !run.print_iteration(printer, f, dsave[13]))
                    printer = 0;
                if (run.ended) break;
                continue;
            }
            // Convergence and warnings both give status 0, a STOP gives 2 and anything else 3.
            status = code == 20 || code == 100 ? 0 : code == 30 ? 2 : 3;
            break;
        }
    }
    // The workspace was reset under a call: its operands are gone, and the
    // run ends here.
    if (run.ended) return -1;
    // The results need heap blocks of their own because they outlive run. They are obtained before
    // any operand is released, so running out of memory leaves the stack untouched. At least one
    // element is requested, as malloc(0) may return null and look like a failure.
    auto* xr = static_cast<double*>(std::malloc(size_t(k > 0 ? k : 1) * sizeof(double)));
    auto* gr = static_cast<double*>(std::malloc(size_t(k > 0 ? k : 1) * sizeof(double)));
    if (!xr || !gr) {
        std::free(xr);
        std::free(gr);
        return c.fail(ERR_NO_MEMORY);
    }
    std::memcpy(xr, run.x.data(), size_t(k) * sizeof(double));
    std::memcpy(gr, run.g.data(), size_t(k) * sizeof(double));
    // All n + 6 operand slots are released before the results are written over the lowest six.
    for (int i = top - n - 5; i <= top; ++i) value_release(ws, &stack[i]);
    value_set_matrix(pslot, xr, k, 1);
    value_set_scalar(&stack[top - n - 4], f);
    value_set_matrix(&stack[top - n - 3], gr, k, 1);
    value_set_scalar(&stack[top - n - 2], status);
    value_set_scalar(&stack[top - n - 1], run.iterations);
    value_set_scalar(&stack[top - n], double(run.evaluations));
    // Posted after the results are in place and without changing the return value, so a failed run
    // still hands back its last x, f and g.
    if (run.failure)
        post_runtime_error(ctx, nullptr, run.failure, "exloop() called from lbfgsbSolve()",
                           ctx->file_id, ctx->line, ctx->src_file, ctx->src_line,
                           &ctx->error_counter);
    // The new top is the sixth result: with n = 2 the results fill top - 7 to top - 2.
    return top - n;
}
