// rndchisquare: central chi-square variates as gamma variates of shape df/2
// and scale 2; with a non-zero s_ncp each element adds a chi-square of 2K
// degrees of freedom, K Poisson of mean s_ncp^2 / 2, so the non-centrality
// is s_ncp^2. A stream gives the n counts, then the addends of the elements
// with a non-zero count, then the n central variates.
#include <cstdlib>

#include "codeword.h"
#include "error_numbers.h"
#include "mkl_vsl_variates.h"
#include "opcodes.h"
#include "random/random_intrinsics.h"
#include "random/variate_params.h"
#include "vsl/gamma_shapes.h"

namespace {

struct ChiSquare {
    double df;
    double lambda; // the non-centrality s_ncp^2
};

constexpr int kGamma = mkl::VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE;

int draw_chisquare(mkl::VslStream* s, int n, double* out, const void* params) {
    const auto* p = static_cast<const ChiSquare*>(params);
    if (p->lambda == 0.0) return mkl::vdRngGamma(kGamma, s, n, out, 0.5 * p->df, 0.0, 2.0);
    double* addend = static_cast<double*>(calloc(size_t(n) + 1, sizeof(double)));
    double* shapes = static_cast<double*>(malloc((size_t(n) + 1) * sizeof(double)));
    int* counts = static_cast<int*>(malloc((size_t(n) + 1) * sizeof(int)));
    int st = addend && shapes && counts ? 0 : mkl::VSL_ERROR_MEM_FAILURE;
    if (!st)
        st = mkl::viRngPoisson(mkl::VSL_RNG_METHOD_POISSON_POISNORM, s, n, counts, 0.5 * p->lambda);
    // The addends of the non-zero counts in one call, packed, then spread.
    int k = 0;
    for (int i = 0; i < n && !st; ++i)
        if (counts[i] != 0) shapes[k++] = counts[i];
    if (!st) st = mkl::vsl::gamma_of_shapes(kGamma, s, k, addend, shapes, 0.0, 2.0);
    for (int i = n - 1; i >= 0 && !st; --i) {
        const double x = counts[i] != 0 ? addend[--k] : 0.0;
        addend[i] = x;
    }
    if (!st) st = mkl::vdRngGamma(kGamma, s, n, out, 0.5 * p->df, 0.0, 2.0);
    if (!st)
        for (int i = 0; i < n; ++i) out[i] += addend[i];
    free(counts);
    free(shapes);
    free(addend);
    return st;
}

} // namespace

int intrinsic_rndchisquare(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top) {
    const int floor = ctx->frame->top;
    int m = 0;
    for (int count = 3; count <= 5 && !m; ++count) {
        if (top < floor + count + 1) break;
        if (take_arg_marker(&stack[top - count]) == uint32_t(Opcode::RNDCHISQUARE)) m = count;
    }
    if (!m) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const VariateCall call{top - m, m == 3 ? 3 : 4, m == 5};
    for (int i = 1; i <= 3; ++i)
        if (stack[call.marker + i].type & tw::TARGET)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    uint64_t rows, cols;
    if (int err = read_shape(stack, call, &rows, &cols))
        return raise_error(ws, stack, hash, top, err);
    // The state is looked at before the parameters.
    if (call.has_state) {
        const ValueDescriptor* st = &stack[call.marker + 5];
        if (type_code(st) != SCALAR && !(type_code(st) == MAT && st->cols == 1))
            return raise_error(ws, stack, hash, top, ERR_RNG_STATE_INVALID);
    }
    static constexpr ParamRule kDf{false,
                                   false,
                                   ERR_SHAPE_NOT_SCALAR,
                                   ERR_SHAPE_NOT_SCALAR,
                                   ERR_SHAPE_NOT_POSITIVE,
                                   ValueTest::Positive};
    static constexpr ParamRule kNcp{false,
                                    false,
                                    ERR_SCALE_NOT_SCALAR,
                                    ERR_SCALE_NOT_SCALAR,
                                    ERR_SCALE_NOT_POSITIVE,
                                    ValueTest::NonNegative};
    VariateParam df, ncp;
    if (int err = read_param(&stack[call.marker + 3], rows, cols, kDf, &df))
        return raise_error(ws, stack, hash, top, err);
    if (m >= 4)
        if (int err = read_param(&stack[call.marker + 4], rows, cols, kNcp, &ncp))
            return raise_error(ws, stack, hash, top, err);
    const ChiSquare params{df.scalar, ncp.scalar * ncp.scalar};
    return run_variate_frame(ws, stack, hash, top, call, draw_chisquare, &params);
}
