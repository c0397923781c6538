// cdfchic: the upper tail of the chi-square distribution over two broadcast
// arguments, x and the degrees of freedom. A member of the two-argument
// element frame; a missing element gives the missing value with code 0, and
// df <= 0 or x < 0 the kernel's -1.0, element by element.
#include <cstdio>

#include "distributions/distributions.h"
#include "distributions/gamma_kernels.h"
#include "mathfns/unary_frame.h"
#include "two_arg_frame.h"

namespace {

double element_cdfchic(const double* x, const double* df) {
    if (mathfns::high_word_nan(*x) || mathfns::high_word_nan(*df)) return mathfns::missing_code0();
    return chisq_cdf_nanpass(1, *x, *df);
}

const TwoArgMember CDFCHIC_MEMBER{element_cdfchic, false, true, nullptr, true};

} // namespace

int intrinsic_cdfchic(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    const bool matrices = type_code(&stack[top]) != SCALAR || type_code(&stack[top - 1]) != SCALAR;
    const int r = two_arg_frame_b(CDFCHIC_MEMBER, false, ws, ctx, stack, holder, top);
    // Text printed before a matrix-path call reaches its stream first.
    if (r >= 0 && matrices) fflush(nullptr);
    return r;
}
