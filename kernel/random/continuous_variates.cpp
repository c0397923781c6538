// The continuous variates rndgamma, rndexp, rndweibull, rndlaplace,
// rndcauchy, rndgumbel, rndrayleigh, rndbeta and rndlognorm inside the
// variate frame. rndgumbel draws the minimum-type law, location + scale
// ln(-ln(1 - u)).
#include <cmath>

#include "codeword.h"
#include "error_numbers.h"
#include "mkl_vsl_variates.h"
#include "opcodes.h"
#include "random/random_intrinsics.h"
#include "random/variate_params.h"

namespace {

// Draws matrices of continuous random numbers for calls made through the value stack. An exported
// function holds a constant Member with its opcode, parameter rules and one_ function, and leaves
// the work to run_member. That finds the arguments, reads the shape, may check a supplied state,
// reads the parameters and passes a ParamDraw to run_variate_frame. The one_ functions make a
// single library call for n numbers and return its status, 0 for success; v holds the parameters
// in the order of the rules. The order of checks decides which error two bad arguments report.
int one_gamma(mkl::VslStream* s, int n, double* out, const double* v) {
    return mkl::vdRngGamma(mkl::VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE, s, n, out, v[0], 0.0, v[1]);
}
// v[0] is a scale, not a rate: 2 gives draws with mean 2. The 0.0 is the displacement, so the
// draws start at zero.
int one_exponential(mkl::VslStream* s, int n, double* out, const double* v) {
    return mkl::vdRngExponential(mkl::VSL_RNG_METHOD_EXPONENTIAL_ICDF_ACCURATE, s, n, out, 0.0,
                                 v[0]);
}
// The generator takes shape, displacement, scale in that order, which is why the fixed 0.0 stands
// between v[0] and v[1].
int one_weibull(mkl::VslStream* s, int n, double* out, const double* v) {
    return mkl::vdRngWeibull(mkl::VSL_RNG_METHOD_WEIBULL_ICDF_ACCURATE, s, n, out, v[0], 0.0, v[1]);
}
int one_laplace(mkl::VslStream* s, int n, double* out, const double* v) {
    return mkl::vdRngLaplace(mkl::VSL_RNG_METHOD_LAPLACE_ICDF, s, n, out, v[0], v[1]);
}
// v[1] is the distance from the location to each quartile: location 1 and scale 2 put half of the
// draws between -1 and 3.
int one_cauchy(mkl::VslStream* s, int n, double* out, const double* v) {
    return mkl::vdRngCauchy(mkl::VSL_RNG_METHOD_CAUCHY_ICDF, s, n, out, v[0], v[1]);
}
// The library's own law is already the minimum type, so both parameters pass through unchanged.
// The long tail is on the left, and the mean lies about 0.577 scale below the location.
int one_gumbel(mkl::VslStream* s, int n, double* out, const double* v) {
    return mkl::vdRngGumbel(mkl::VSL_RNG_METHOD_GUMBEL_ICDF, s, n, out, v[0], v[1]);
}

// The generator's Rayleigh scale beta has density 2x/beta^2 exp(-x^2/beta^2):
// beta = sigma sqrt(2) gives the density x/sigma^2 exp(-x^2/(2 sigma^2)).
int one_rayleigh(mkl::VslStream* s, int n, double* out, const double* v) {
    // For sigma = 2 the scale passed is about 2.828, whose square 8 is 2 sigma^2.
    return mkl::vdRngRayleigh(mkl::VSL_RNG_METHOD_RAYLEIGH_ICDF_ACCURATE, s, n, out, 0.0,
                              v[0] * 1.4142135623730951);
}
// The trailing 0.0 and 1.0 are displacement and scale, which keep the draws on the unit interval.
int one_beta(mkl::VslStream* s, int n, double* out, const double* v) {
    return mkl::vdRngBeta(mkl::VSL_RNG_METHOD_BETA_CJA_ACCURATE, s, n, out, v[0], v[1], 0.0, 1.0);
}
// mean and stdDev are those of ln x. The mean has no test: one that is not
// finite (a missing value included) is not passed to the generator, which
// takes only finite ones; the numbers are drawn about 0, so that the stream
// moves on as for any mean, and x = e^mean e^(stdDev z) then is that
// missing value, 0 or +INF in every element.
int one_lognormal(mkl::VslStream* s, int n, double* out, const double* v) {
    const double mean = v[0];
    const bool finite = std::isfinite(mean);
    // The call is made even when its numbers will be overwritten, because it is what advances the
    // stream.
    const int status = mkl::vdRngLognormal(mkl::VSL_RNG_METHOD_LOGNORMAL_BOXMULLER2_ACCURATE, s, n,
                                           out, finite ? mean : 0.0, v[1], 0.0, 1.0);
    // A failed call returns here too, so its status is never hidden by the fill below.
    if (status != 0 || finite) return status;
    // NaN must be tested first, since mean > 0 is false for it and would turn a missing value into
    // 0. Of the infinities, +INF stays and -INF becomes 0, the limit of e^mean.
    const double x = std::isnan(mean) ? mean : (mean > 0 ? mean : 0.0);
    for (int i = 0; i < n; ++i) out[i] = x;
    return status;
}

// How a member differs: whether its state is looked at before its
// parameters, whether it refuses a rows or cols below 1 that truncate to 0.
struct Member {
    Opcode opcode;
    // Number of fixed arguments: rows, cols and the k - 2 parameters, so 3 or 4 here.
    int k;
    // Indexed like the parameters. With k = 3 the second rule is left zeroed and is not read.
    ParamRule rules[2];
    ParamOne one;
    // Decides which error wins when both the state and a parameter are bad; set for rndgamma and
    // rndexp.
    bool state_first;
    // Set for rndlaplace alone: 0.5 rows is an error there, while the others go on with the
    // truncated 0.
    bool whole_shape;
};

// Slots count from the marker: rows at +1, cols at +2, parameters from +3, and an optional state
// just after the fixed arguments. The argument errors found here return before the frame is
// entered.
int run_member(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
               int top, const Member& m) {
    VariateCall call;
    if (!find_variate_marker(ctx, stack, top, m.k, uint32_t(m.opcode), &call))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    // Covers rows, cols and the first parameter; a slot flagged as an assignment target holds no
    // operand to read.
    for (int i = 1; i <= 3; ++i)
        if (stack[call.marker + i].type & tw::TARGET)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    uint64_t rows, cols;
    if (int err = read_shape(stack, call, &rows, &cols))
        return raise_error(ws, stack, hash, top, err);
    // The counts are unsigned, so below 1 means 0. Cols is tested first and names the error when
    // both are 0.
    if (m.whole_shape && cols < 1) return raise_error(ws, stack, hash, top, ERR_COLS_NOT_POSITIVE);
    if (m.whole_shape && rows < 1) return raise_error(ws, stack, hash, top, ERR_ROWS_NOT_POSITIVE);
    // A state of the wrong type or shape is refused before the parameters
    // for the members that make their stream first.
    if (m.state_first && call.has_state) {
        const ValueDescriptor* st = &stack[call.marker + call.fixed + 1];
        // Looks at type and column count only; the contents of a state vector are not examined at
        // this point.
        if (type_code(st) != SCALAR && !(type_code(st) == MAT && st->cols == 1))
            return raise_error(ws, stack, hash, top, ERR_RNG_STATE_INVALID);
    }
    ParamDraw draw;
    // The first two fixed arguments are the shape: k = 4 leaves two parameters, k = 3 leaves one.
    draw.count = m.k - 2;
    draw.cols = cols;
    draw.one = m.one;
    // Parameters are read left to right, so the first bad one supplies the error code.
    for (int j = 0; j < draw.count; ++j)
        if (int err =
                read_param(&stack[call.marker + 3 + j], rows, cols, m.rules[j], &draw.params[j]))
            return raise_error(ws, stack, hash, top, err);
    // draw is a local passed by address, so it is valid only until this call returns.
    return run_variate_frame(ws, stack, hash, top, call, draw_with_params, &draw);
}

// Rules with kAny carry 0 as their value error, as there is no value test to report.
constexpr ValueTest kPos = ValueTest::Positive;
constexpr ValueTest kAny = ValueTest::None;

} // namespace

int intrinsic_rndgamma(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    // Both parameters use one code for a wrong type and a wrong shape, so a string and a 2 x 1
    // matrix are reported alike.
    static constexpr Member m{
        Opcode::RNDGAMMA,
        4,
        {{false, false, ERR_SHAPE_NOT_SCALAR, ERR_SHAPE_NOT_SCALAR, ERR_SHAPE_NOT_POSITIVE, kPos},
         {false, false, ERR_SCALE_NOT_SCALAR, ERR_SCALE_NOT_SCALAR, ERR_SCALE_NOT_POSITIVE, kPos}},
        one_gamma,
        true,
        false};
    return run_member(ws, ctx, stack, hash, top, m);
}

int intrinsic_rndexp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    static constexpr Member m{Opcode::RNDEXP,
                              3,
                              {{true, true, ERR_THIRD_INPUT_TYPE, ERR_SCALE_NOT_CONFORMABLE,
                                ERR_EXP_SCALE_NOT_POSITIVE, kPos}},
                              one_exponential,
                              true,
                              false};
    return run_member(ws, ctx, stack, hash, top, m);
}

int intrinsic_rndweibull(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    static constexpr Member m{
        Opcode::RNDWEIBULL,
        4,
        {{true, false, ERR_THIRD_INPUT_TYPE, ERR_SHAPE_NOT_SCALAR, ERR_SHAPE_NOT_POSITIVE, kPos},
         {true, false, ERR_FOURTH_INPUT_TYPE, ERR_SCALE_NOT_SCALAR, ERR_SCALE_NOT_POSITIVE, kPos}},
        one_weibull,
        false,
        false};
    return run_member(ws, ctx, stack, hash, top, m);
}

int intrinsic_rndlaplace(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    // The location takes any value, the scale must be positive.
    static constexpr Member m{
        Opcode::RNDLAPLACE,
        4,
        {{false, false, ERR_THIRD_INPUT_TYPE, ERR_LOCATION_NOT_SCALAR, 0, kAny},
         {false, false, ERR_FOURTH_INPUT_TYPE, ERR_SCALE_NOT_SCALAR, ERR_FOURTH_INPUT_POSITIVE,
          kPos}},
        one_laplace,
        false,
        true};
    return run_member(ws, ctx, stack, hash, top, m);
}

int intrinsic_rndcauchy(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top) {
    static constexpr Member m{
        Opcode::RNDCAUCHY,
        4,
        {{false, false, ERR_LOCATION_NOT_SCALAR, ERR_LOCATION_NOT_SCALAR, 0, kAny},
         {false, false, ERR_FOURTH_INPUT_TYPE, ERR_SCALE_NOT_SCALAR, ERR_SCALE_NOT_POSITIVE, kPos}},
        one_cauchy,
        false,
        false};
    return run_member(ws, ctx, stack, hash, top, m);
}

int intrinsic_rndgumbel(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top) {
    static constexpr Member m{
        Opcode::RNDGUMBEL,
        4,
        {{false, false, ERR_THIRD_INPUT_TYPE, ERR_LOCATION_NOT_SCALAR, 0, kAny},
         {false, false, ERR_FOURTH_INPUT_TYPE, ERR_SCALE_NOT_SCALAR, ERR_FOURTH_INPUT_POSITIVE,
          kPos}},
        one_gumbel,
        false,
        false};
    return run_member(ws, ctx, stack, hash, top, m);
}

int intrinsic_rndrayleigh(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top) {
    // The positive test applies to sigma itself, before one_rayleigh multiplies it by sqrt(2). The
    // error codes are those of rndexp.
    static constexpr Member m{Opcode::RNDRAYLEIGH,
                              3,
                              {{true, true, ERR_THIRD_INPUT_TYPE, ERR_SCALE_NOT_CONFORMABLE,
                                ERR_EXP_SCALE_NOT_POSITIVE, kPos}},
                              one_rayleigh,
                              false,
                              false};
    return run_member(ws, ctx, stack, hash, top, m);
}

int intrinsic_rndbeta(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    static constexpr Member m{Opcode::RNDBETA,
                              4,
                              {{true, false, ERR_THIRD_INPUT_TYPE, ERR_INPUT_NOT_CONFORMABLE,
                                ERR_THIRD_INPUT_POSITIVE, kPos},
                               {true, false, ERR_FOURTH_INPUT_TYPE, ERR_FOURTH_NOT_CONFORMABLE,
                                ERR_FOURTH_INPUT_POSITIVE, kPos}},
                              one_beta,
                              false,
                              false};
    return run_member(ws, ctx, stack, hash, top, m);
}

int intrinsic_rndlognorm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    // The first rule has no value test because one_lognormal deals with a mean that is not finite.
    // Its type and shape errors share ERR_SHAPE_NOT_SCALAR.
    static constexpr Member m{Opcode::RNDLOGNORM,
                              4,
                              {{true, false, ERR_SHAPE_NOT_SCALAR, ERR_SHAPE_NOT_SCALAR, 0, kAny},
                               {true, false, ERR_FOURTH_INPUT_TYPE, ERR_FOURTH_NOT_CONFORMABLE,
                                ERR_FOURTH_INPUT_POSITIVE, kPos}},
                              one_lognormal,
                              false,
                              false};
    return run_member(ws, ctx, stack, hash, top, m);
}
