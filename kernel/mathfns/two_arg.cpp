// atan2 and fmod, members of the two-argument element-wise frame.
#include <cmath>

#include "mathfns/mathfns.h"
#include "two_arg_frame.h"

namespace {

double element_atan2(const double* y, const double* x) {
    return std::atan2(*y, *x);
}

double element_fmod(const double* x, const double* y) {
    return std::fmod(*x, *y);
}

// atan2 reads the real parts of complex operands and gives a real result.
const TwoArgMember ATAN2_MEMBER{element_atan2, false, true};
// fmod keeps a complex first operand complex, part by part.
const TwoArgMember FMOD_MEMBER{element_fmod, true, true};

} // namespace

int intrinsic_atan2(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return two_arg_frame_a(ATAN2_MEMBER, ws, ctx, stack, holder, top);
}

int intrinsic_fmod(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    return two_arg_frame_b(FMOD_MEMBER, true, ws, ctx, stack, holder, top);
}
