// The two-argument distribution functions over broadcast matrices, members
// of the two-argument element frame: cdfchic (the chi-square upper tail of
// x with df degrees of freedom), pdfpoisson (the Poisson probability of a
// count for a mean), cdfpoisson and cdfpoissoninv (the Poisson distribution
// function and its inverse), cdfgam (the regularised lower incomplete gamma
// function of a shape at x), cdftc (Student's t upper tail) and cdftci (its
// inverse). A missing element in either argument of the others gives
// the missing value with code 0 without calling the kernel; bad parameters
// give the kernel's own marker values, element by element. cdftci refuses a
// probability outside [0, 1] or degrees of freedom below 1 with error 94 and
// hands NaNs to its kernel, which returns them unchanged.
#include <cstdio>

#include "distributions/discrete_kernels.h"
#include "distributions/distributions.h"
#include "distributions/gamma_kernels.h"
#include "distributions/student_t.h"
#include "distributions/value_functions.h"
#include "error_numbers.h"
#include "errors.h"
#include "mathfns/unary_frame.h"
#include "two_arg_frame.h"

namespace {

template <double (*Kernel)(double, double)> double screened(const double* a, const double* b) {
    if (mathfns::high_word_nan(*a) || mathfns::high_word_nan(*b)) return mathfns::missing_code0();
    return Kernel(*a, *b);
}

double chi_square_upper(double x, double df) {
    return chisq_cdf_nanpass(1, x, df);
}

// cdfgam takes the shape first; its kernel the limit first.
double gamma_cdf(double a, double x) {
    return incomplete_gamma_value(x, a);
}

// NaN p or df fail neither test.
int t_quantile_checked(double p, double df, double* out) {
    if (p < 0 || p > 1 || df < 1) return ERR_ARGUMENT_OUT_OF_RANGE;
    *out = student_t_upper_quantile(p, df);
    return 0;
}

// The shared body: the frame, then, after a matrix-path call, a flush of
// every output stream, so that text printed before reaches its stream first.
int run_member(const TwoArgMember& member, WorkspaceInfo* ws, ExecContext* ctx,
               ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    if (target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const bool matrices = type_code(&stack[top]) != SCALAR || type_code(&stack[top - 1]) != SCALAR;
    const int r = two_arg_frame_b(member, false, ws, ctx, stack, holder, top);
    if (r >= 0 && matrices) fflush(nullptr);
    return r;
}

const TwoArgMember CDFCHIC_MEMBER{screened<chi_square_upper>, false, true, nullptr, true};
const TwoArgMember PDFPOISSON_MEMBER{screened<poisson_pmf_kernel>, false, true, nullptr, true};
const TwoArgMember CDFTC_MEMBER{screened<student_t_upper_tail>, false, true, nullptr, true};
const TwoArgMember CDFGAM_MEMBER{screened<gamma_cdf>, false, true, nullptr, true};
const TwoArgMember CDFPOISSON_MEMBER{screened<poisson_cdf_value>, false, true, nullptr, true};
const TwoArgMember CDFPOISSONINV_MEMBER{screened<poisson_inv_value>, false, true, nullptr, true};
const TwoArgMember CDFTCI_MEMBER{nullptr, false, true, t_quantile_checked, true};

} // namespace

int intrinsic_cdfchic(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return run_member(CDFCHIC_MEMBER, ws, ctx, stack, holder, top);
}

int intrinsic_pdfpoisson(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    return run_member(PDFPOISSON_MEMBER, ws, ctx, stack, holder, top);
}

int intrinsic_cdftc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return run_member(CDFTC_MEMBER, ws, ctx, stack, holder, top);
}

int intrinsic_cdfgam(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return run_member(CDFGAM_MEMBER, ws, ctx, stack, holder, top);
}

int intrinsic_cdfpoisson(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    return run_member(CDFPOISSON_MEMBER, ws, ctx, stack, holder, top);
}

int intrinsic_cdfpoissoninv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* holder, int top) {
    return run_member(CDFPOISSONINV_MEMBER, ws, ctx, stack, holder, top);
}

// No flush after the matrix path: the quantile prints nothing.
int intrinsic_cdftci(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    if (target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    return two_arg_frame_b(CDFTCI_MEMBER, false, ws, ctx, stack, holder, top);
}
