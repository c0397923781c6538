// rndi: raw unsigned 32-bit words of the global stream, or integers uniform
// over an inclusive range [start, end] from the global stream or a state.
#include <cmath>

#include "codeword.h"
#include "error_numbers.h"
#include "mkl_vsl_variates.h"
#include "opcodes.h"
#include "random/random_intrinsics.h"
#include "random/variate_params.h"

namespace {

struct Bounds {
    bool range;
    int a, b;
    bool fits; // a < b within the 32-bit range
};

int draw_rndi(mkl::VslStream* s, int n, double* out, const void* params) {
    const auto* p = static_cast<const Bounds*>(params);
    int* words = reinterpret_cast<int*>(out) + n;
    if (!p->range) {
        uint32_t* bits = reinterpret_cast<uint32_t*>(words);
        if (int st = mkl::viRngUniformBits32(0, s, n, bits)) return st;
        for (int i = 0; i < n; ++i) out[i] = double(bits[i]);
        return 0;
    }
    // Bounds that do not fit, or a >= b after truncation, reach the
    // generator as an empty interval, which it refuses.
    return widen_draws(n, out, [&](int* r) {
        return mkl::viRngUniform(mkl::VSL_RNG_METHOD_UNIFORM_STD, s, n, r, p->fits ? p->a : 0,
                                 p->fits ? p->b : 0);
    });
}

} // namespace

int intrinsic_rndi(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    const uint32_t code = uint32_t(Opcode::RNDI);
    const int floor = ctx->frame->top;
    if (top < floor + 3) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const int nargs = count_marked_args(2, 4, code, floor, stack, top);
    if (nargs < 0) {
        report_arg_count_error(2, 4, code, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const VariateCall call{top - nargs, nargs < 3 ? nargs : 3, nargs == 4};
    for (int i = call.marker + 1; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    uint64_t rows, cols;
    if (int err = read_shape(stack, call, &rows, &cols))
        return raise_error(ws, stack, hash, top, err);
    Bounds bounds{nargs >= 3, 0, 0, false};
    if (bounds.range) {
        const ValueDescriptor* range = &stack[call.marker + 3];
        if (type_code(range) != MAT || range->rows != 2 || range->cols != 1 || !range->data ||
            range->count < 2)
            return report_arg_errorf(ctx, code, range, nargs, 0, stack, hash, top,
                                     ERR_THIRD_INPUT_TYPE, "'range' must be a 2x1 vector");
        const double start = static_cast<const double*>(range->data)[0];
        const double end = static_cast<const double*>(range->data)[1];
        if (!std::isfinite(start))
            return report_arg_errorf(ctx, code, range, nargs, 0, stack, hash, top,
                                     ERR_NAN_INF_MISSING, "start range invalid");
        if (!std::isfinite(end))
            return report_arg_errorf(ctx, code, range, nargs, 0, stack, hash, top,
                                     ERR_NAN_INF_MISSING, "end range invalid");
        if (start > end)
            return report_arg_errorf(ctx, code, range, nargs, 0, stack, hash, top, ERR_INPUT3_TYPE,
                                     "end range must be greater than start range");
        // Checked in 64 bits before the 32-bit conversion, which would be
        // undefined for bounds outside its range.
        const double lo = std::trunc(start), hi = std::trunc(end + 1.0);
        bounds.fits = lo >= -2147483648.0 && hi <= 2147483647.0 && lo < hi;
        if (bounds.fits) {
            bounds.a = int(lo);
            bounds.b = int(hi);
        }
    }
    return run_variate_frame(ws, stack, hash, top, call, draw_rndi, &bounds);
}
