// lncdfbvn2(h, dh, k, dk, r): the natural logarithm of the standard
// bivariate normal probability of the rectangles h <= X <= h + dh,
// k <= Y <= k + dk with correlation r, element by element over broadcast
// columns. With trap bit value 2 set, an estimate whose error bound reaches
// a hundredth of it is reported as a warning.
#include <cmath>
#include <cstdlib>

#include "distributions/bvn_rectangle.h"
#include "distributions/column_arguments.h"
#include "distributions/mvn_intrinsics.h"
#include "error_numbers.h"
#include "errors.h"
#include "mathfns/unary_frame.h"

int intrinsic_lncdfbvn2(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    if (ctx->frame->top + 4 >= top || target_among_arguments(stack, top, 5))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* args = &stack[top - 4];
    int64_t n;
    if (const int err = check_broadcast_columns(ctx, args, 5, &n))
        return raise_error(ws, stack, holder, top, err);
    double* result = mathfns::new_block(static_cast<uint64_t>(n));
    if (!result) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const bool warn = (ctx->trap & 2u) != 0;
    for (int64_t i = 0; i < n; ++i) {
        double x[5];
        int missing = -1;
        for (int k = 0; k < 5; ++k) {
            x[k] = column_at(&args[k], i);
            if (missing < 0 && mathfns::high_word_nan(x[k])) missing = k;
        }
        if (missing >= 0) {
            result[i] = x[missing];
            continue;
        }
        if (std::fabs(x[4]) > 1) {
            free(result);
            return raise_error(ws, stack, holder, top, ERR_LOG_OF_NEGATIVE);
        }
        double p = 0, e = 0;
        if (!(std::fabs(x[1]) < 2.2250738585072014e-308 &&
              std::fabs(x[3]) < 2.2250738585072014e-308)) {
            BvnWork work{};
            p = bvn_rectangle_prob(&work, x[0], x[1], x[2], x[3], x[4]);
            e = work.total_error;
            if (p < 0) {
                free(result);
                return raise_error(ws, stack, holder, top, ERR_LOG_OF_NEGATIVE);
            }
        }
        if (warn && 100 * e >= p)
            intrinsic_warningf(ws, "WARNING: Dubious accuracy from lncdfbvn2:   %.3le +/- %.1le\n",
                               p, e);
        result[i] = p == 0 ? -INFINITY : std::log(p);
    }
    for (int k = 1; k < 5; ++k) value_release(ws, &args[k]);
    value_release(ws, &args[0]);
    value_set_matrix(&args[0], result, n, 1);
    return top - 4;
}
