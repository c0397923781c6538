// cdfbvn2e(h, dh, k, dk, r): the standard bivariate normal probability of
// the rectangles h <= X <= h + dh, k <= Y <= k + dk with correlation r,
// element by element over broadcast columns, and its absolute error bound.
// The probabilities take h's slot and the errors dh's; -1 with error 0
// marks a correlation beyond 1.
#include <cmath>
#include <cstdlib>

#include "distributions/bvn_rectangle.h"
#include "distributions/column_arguments.h"
#include "distributions/mvn_intrinsics.h"
#include "error_numbers.h"
#include "errors.h"
#include "mathfns/unary_frame.h"

int intrinsic_cdfbvn2e(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    if (ctx->frame->top + 4 >= top || target_among_arguments(stack, top, 5))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* args = &stack[top - 4];
    int64_t n;
    if (const int err = check_broadcast_columns(ctx, args, 5, &n))
        return raise_error(ws, stack, holder, top, err);
    double* prob = mathfns::new_block(static_cast<uint64_t>(n));
    double* error = mathfns::new_block(static_cast<uint64_t>(n));
    if (!prob || !error) {
        free(prob);
        free(error);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    for (int64_t i = 0; i < n; ++i) {
        double x[5];
        int missing = -1;
        for (int k = 0; k < 5; ++k) {
            x[k] = column_at(&args[k], i);
            if (missing < 0 && mathfns::high_word_nan(x[k])) missing = k;
        }
        error[i] = 0;
        if (missing >= 0) {
            prob[i] = x[missing];
        } else if (std::fabs(x[4]) > 1) {
            prob[i] = -1.0;
        } else if (std::fabs(x[1]) < 2.2250738585072014e-308 &&
                   std::fabs(x[3]) < 2.2250738585072014e-308) {
            prob[i] = 0;
        } else {
            BvnWork work{};
            prob[i] = bvn_rectangle_prob(&work, x[0], x[1], x[2], x[3], x[4]);
            error[i] = work.total_error;
        }
    }
    for (int k = 0; k < 5; ++k) value_release(ws, &args[k]);
    value_set_matrix(&args[0], prob, n, 1);
    value_set_matrix(&args[1], error, n, 1);
    return top - 3;
}
