// rndu and rndn: uniform numbers on [0, 1) and standard normal numbers by
// inversion, the plainest members of the variate frame.
#include "codeword.h"
#include "opcodes.h"
#include "random/random_intrinsics.h"
#include "random/variate_frame.h"

namespace {

int draw_uniform(mkl::VslStream* stream, int n, double* out, const void*) {
    return mkl::vdRngUniform(mkl::VSL_RNG_METHOD_UNIFORM_STD_ACCURATE, stream, n, out, 0.0, 1.0);
}

int draw_normal(mkl::VslStream* stream, int n, double* out, const void*) {
    return mkl::vdRngGaussian(mkl::VSL_RNG_METHOD_GAUSSIAN_ICDF, stream, n, out, 0.0, 1.0);
}

} // namespace

int intrinsic_rndu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    VariateCall call;
    if (!find_variate_marker(ctx, stack, top, 2, uint32_t(Opcode::RNDU), &call))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    return run_variate_frame(ws, stack, hash, top, call, draw_uniform, nullptr);
}

int intrinsic_rndn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    VariateCall call;
    if (!count_variate_args(ws, ctx, stack, top, 2, uint32_t(Opcode::RNDN), &call))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    return run_variate_frame(ws, stack, hash, top, call, draw_normal, nullptr);
}
