// The frame of the distribution functions of three and four broadcast
// arguments, and its members: cdfbvn, cdfbeta, cdfbetainv, cdfbinomial,
// cdfbinomialinv, cdflaplace, cdflaplaceinv, cdfnegbinomial,
// cdfnegbinomialinv, cdfchinc, cdfchincinv, cdftnc, pdfbinomial, cdffc,
// cdffnc, cdffncinv, cdfgenpareto, pdfhypergeo and cdfhypergeo.
// The frame takes the arguments from the stack, makes them real matrices,
// broadcasts them to one shape and calls the member's kernel on every
// element whose arguments hold no missing value; the result takes the first
// argument's slot. Parameters out of range come back from the kernels as
// element values, never as errors.
#include <cmath>
#include <cstdlib>

#include "broadcast.h"
#include "distributions/beta_kernels.h"
#include "distributions/discrete_kernels.h"
#include "distributions/distributions.h"
#include "distributions/incomplete_beta_ratio.h"
#include "distributions/noncentral_chisq.h"
#include "distributions/noncentral_t.h"
#include "distributions/owens_t.h"
#include "distributions/value_functions.h"
#include "errors.h"
#include "ops/ew_parallel.h"
#include "mathfns/unary_frame.h"
#include "negligible_imag.h"
#include "two_arg_frame.h"

namespace {

template <int N> struct Kernel;
template <> struct Kernel<3> { using type = double (*)(double, double, double); };
template <> struct Kernel<4> { using type = double (*)(double, double, double, double); };

int conform(ExecContext* ctx, const int64_t* rows, const int64_t* cols, int64_t* adjust,
            int64_t* step, int64_t* loop_rows, int64_t* loop_cols, int n) {
    return n == 3 ? conform_elementwise3(ctx, rows, cols, adjust, step, loop_rows, loop_cols)
                  : conform_elementwise4(ctx, rows, cols, adjust, step, loop_rows, loop_cols);
}

template <int N> double apply(typename Kernel<N>::type kernel, const double* const* at) {
    if constexpr (N == 3)
        return kernel(*at[0], *at[1], *at[2]);
    else
        return kernel(*at[0], *at[1], *at[2], *at[3]);
}

template <int N>
int multi_arg_frame(typename Kernel<N>::type kernel, WorkspaceInfo* ws, ExecContext* ctx,
                    ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    if (ctx->frame->top + (N - 1) >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* args = &stack[top - (N - 1)];
    // With too few arguments an assignment's target stands among them; the
    // whole stack above the frame is unwound with the error.
    for (int k = 0; k < N; ++k)
        if (args[k].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // Scalars become 1 x 1 matrices: the last argument first (for four, the
    // fourth, third, first, then second).
    static constexpr int ORDER3[] = {2, 1, 0};
    static constexpr int ORDER4[] = {3, 2, 0, 1};
    for (int i = 0; i < N; ++i) {
        const int k = N == 3 ? ORDER3[i] : ORDER4[i];
        if (type_code(&args[k]) == SCALAR && value_scalar_to_matrix(&args[k]))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    for (int k = 0; k < N; ++k)
        if (type_code(&args[k]) != MAT || !args[k].data)
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    for (int k = 0; k < N; ++k)
        if (value_is_complex(&args[k]) && !drop_negligible_imag_of(ctx, &args[k]))
            return raise_error(ws, stack, holder, top, ERR_COMPLEX);

    int64_t rows[N], cols[N], adjust[N], step[N];
    int64_t rmax = 0, cmax = 0;
    for (int k = 0; k < N; ++k) {
        rows[k] = args[k].rows;
        cols[k] = args[k].cols;
        if (rows[k] > rmax) rmax = rows[k];
        if (cols[k] > cmax) cmax = cols[k];
    }
    double* result = mathfns::new_block(static_cast<uint64_t>(rmax * cmax));
    if (!result) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    args[0].rows = rmax;
    args[0].cols = cmax;
    int64_t loop_rows = rmax, loop_cols = cmax;
    if (conform(ctx, rows, cols, adjust, step, &loop_rows, &loop_cols, N)) {
        free(result);
        // Error 36 is posted already.
        return raise_error(ws, stack, holder, top, 0);
    }

    // The kernels are pure functions of their elements: a long result is cut
    // into tiles on the worker threads, each element computed as in the
    // serial loop. A tile's cursors start where the serial loop's would be at
    // its first element.
    const double* base[N];
    for (int k = 0; k < N; ++k) base[k] = static_cast<const double*>(args[k].data);
    const double missing = mathfns::missing_code0();
    ew::for_tiles(loop_rows, loop_cols, [&](int64_t r0, int64_t r1, int64_t c0, int64_t c1) {
        const double* at[N];
        for (int k = 0; k < N; ++k)
            at[k] = base[k] + r0 * (loop_cols * step[k] + adjust[k]) + c0 * step[k];
        for (int64_t i = r0; i < r1; ++i) {
            double* out = result + i * loop_cols + c0;
            for (int64_t j = c0; j < c1; ++j) {
                bool skip = false;
                for (int k = 0; k < N; ++k) skip |= mathfns::high_word_nan(*at[k]);
                *out++ = skip ? missing : apply<N>(kernel, at);
                for (int k = 0; k < N; ++k) at[k] += step[k];
            }
            for (int k = 0; k < N; ++k) at[k] += (loop_cols - (c1 - c0)) * step[k] + adjust[k];
        }
    });

    value_release(ws, &args[0]);
    args[0].type &= ~tw::NOT_OWNED;
    for (int k = 1; k < N; ++k) value_release(ws, &args[k]);
    args[0].count = static_cast<uint64_t>(rmax * cmax);
    args[0].data = result;
    return top - (N - 1);
}

// cdfbeta's element: the beta ratio, or -1 also at x = 0 with a = 0 and at
// x = 1 with b = 0, where the ratio itself gives 1 and 0 (it treats a zero
// shape as a point mass before it looks at x).
double cdfbeta_value(double x, double a, double b) {
    if ((x == 0 && a == 0) || (x == 1 && b == 0)) return -1;
    return beta_ratio_value(x, a, b);
}

} // namespace

#define ORVIK_MULTI_ARG_MEMBER(name, n, kernel)                                                    \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,  \
             int top) {                                                                            \
        return multi_arg_frame<n>(kernel, ws, ctx, stack, holder, top);                            \
    }

ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfbvn, 3, bvn_cdf)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfchinc, 3, noncentral_chisq_cdf)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdflaplace, 3, laplace_cdf_kernel)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdflaplaceinv, 3, laplace_inv_kernel)
ORVIK_MULTI_ARG_MEMBER(intrinsic_pdfbinomial, 3, binomial_pmf_kernel)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfgenpareto, 4, genpareto_cdf_kernel)
ORVIK_MULTI_ARG_MEMBER(intrinsic_pdfhypergeo, 4, hypergeo_pmf_kernel)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfhypergeo, 4, hypergeo_cdf_kernel)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfbeta, 3, cdfbeta_value)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfbetainv, 3, beta_inv_value)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfbinomial, 3, binomial_cdf_value)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfbinomialinv, 3, binomial_inv_value)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfnegbinomial, 3, negbinomial_cdf_value)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfnegbinomialinv, 3, negbinomial_inv_value)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdfchincinv, 3, noncentral_chisq_inv_value)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdftnc, 3, noncentral_t_cdf)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdffnc, 4, noncentral_f_cdf_value)
ORVIK_MULTI_ARG_MEMBER(intrinsic_cdffncinv, 4, noncentral_f_inv_value)

#undef ORVIK_MULTI_ARG_MEMBER

// cdffc: the first element of the second argument, rounded half away from
// zero, chooses the kernel for the whole call: 1 numerator degree of
// freedom takes the incomplete beta form of the F tail, anything else (or
// no element) the complement of the F distribution function.
int intrinsic_cdffc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    Kernel<3>::type kernel = f_complement_value;
    if (ctx->frame->top + 2 < top) {
        double first;
        if (value_get_double(&stack[top - 1], &first) == 0 && std::round(first) == 1)
            kernel = f_upper_tail;
    }
    return multi_arg_frame<3>(kernel, ws, ctx, stack, holder, top);
}
