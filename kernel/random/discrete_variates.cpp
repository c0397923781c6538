// The discrete variates rndbinomial, rndnegbinomial, rndpoisson, rndgeo,
// rndbernoulli and rndhypergeo: whole numbers held as doubles, drawn by the
// integer generators of the stream layer inside the variate frame.
#include "codeword.h"
#include "error_numbers.h"
#include "mkl_vsl_variates.h"
#include "opcodes.h"
#include "random/random_intrinsics.h"
#include "random/variate_params.h"

namespace {

// Draws counts and 0/1 outcomes through the library's integer generators. The one_ functions pass
// a lambda to widen_draws, which hands it an int buffer and delivers the numbers to the double
// array out. Five of the exported functions choose a table of ParamRule entries and go through
// run_member; rndhypergeo does its own argument handling, since its parameters are classified by
// shape in hypergeo_form. Both paths fill a ParamDraw and finish in run_variate_frame. Parameters
// stay doubles until the draw, where as_count truncates those the generator wants as whole
// numbers.
int32_t as_count(double x) {
    return truncate_to_int32(x);
}

// The number of trials is cut to a whole number, so 10.7 runs as 10 trials; the probability passes
// as it is.
int one_binomial(mkl::VslStream* s, int n, double* out, const double* v) {
    return widen_draws(n, out, [&](int* r) {
        return mkl::viRngBinomial(mkl::VSL_RNG_METHOD_BINOMIAL_BTPE, s, n, r, as_count(v[0]), v[1]);
    });
}
int one_negbinomial(mkl::VslStream* s, int n, double* out, const double* v) {
    return widen_draws(n, out, [&](int* r) {
        return mkl::viRngNegBinomial(mkl::VSL_RNG_METHOD_NEGBINOMIAL_NBAR, s, n, r, v[0], v[1]);
    });
}
// v[0] is both the mean and the variance of the draws.
int one_poisson(mkl::VslStream* s, int n, double* out, const double* v) {
    return widen_draws(n, out, [&](int* r) {
        return mkl::viRngPoisson(mkl::VSL_RNG_METHOD_POISSON_PTPE, s, n, r, v[0]);
    });
}
// The draws count failures before the first success and so start at 0: with v[0] = 0.5 about half
// of them are 0.
int one_geometric(mkl::VslStream* s, int n, double* out, const double* v) {
    return widen_draws(n, out, [&](int* r) {
        return mkl::viRngGeometric(mkl::VSL_RNG_METHOD_GEOMETRIC_ICDF, s, n, r, v[0]);
    });
}
int one_bernoulli(mkl::VslStream* s, int n, double* out, const double* v) {
    return widen_draws(n, out, [&](int* r) {
        return mkl::viRngBernoulli(mkl::VSL_RNG_METHOD_BERNOULLI_ICDF, s, n, r, v[0]);
    });
}
// The generator takes lot size, sample size and marked items: the values
// of m, n and k in that order.
int one_hypergeometric(mkl::VslStream* s, int n, double* out, const double* v) {
    // The last two values change places: v = {50, 5, 10} asks for a lot of 50, a sample of 10 and
    // 5 marked items, giving draws from 0 to 5.
    return widen_draws(n, out, [&](int* r) {
        return mkl::viRngHypergeometric(mkl::VSL_RNG_METHOD_HYPERGEOMETRIC_H2PE, s, n, r,
                                        as_count(v[0]), as_count(v[2]), as_count(v[1]));
    });
}

// The members with k fixed arguments that find their marker as rndu does
// and whose parameters follow the rules given.
int run_member(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
               int top, Opcode opcode, int k, const ParamRule* rules, ParamOne one) {
    // run_member has no state check of its own; it hands call on to the frame, which deals with
    // the state after the parameters are read.
    VariateCall call;
    if (!find_variate_marker(ctx, stack, top, k, uint32_t(opcode), &call))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    // Tests rows, cols and the first parameter, and must come before read_shape uses those slots
    // as numbers.
    for (int i = 1; i <= 3; ++i)
        if (stack[call.marker + i].type & tw::TARGET)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    uint64_t rows, cols;
    if (int err = read_shape(stack, call, &rows, &cols))
        return raise_error(ws, stack, hash, top, err);
    ParamDraw draw;
    // Also the number of rules that will be read, so the caller's array needs at least k - 2
    // entries; its length is not checked.
    draw.count = k - 2;
    draw.cols = cols;
    draw.one = one;
    // Each parameter is judged against the requested shape, which is why rows and cols are settled
    // first.
    for (int j = 0; j < draw.count; ++j)
        if (int err =
                read_param(&stack[call.marker + 3 + j], rows, cols, rules[j], &draw.params[j]))
            return raise_error(ws, stack, hash, top, err);
    return run_variate_frame(ws, stack, hash, top, call, draw_with_params, &draw);
}

// Differs from kNegBinS only in the code for a value that is not positive.
constexpr ParamRule kTrials{true,
                            false,
                            ERR_THIRD_INPUT_TYPE,
                            ERR_INPUT_NOT_CONFORMABLE,
                            ERR_TRIALS_NOT_POSITIVE,
                            ValueTest::Positive};
constexpr ParamRule kNegBinS{true,
                             false,
                             ERR_THIRD_INPUT_TYPE,
                             ERR_INPUT_NOT_CONFORMABLE,
                             ERR_THIRD_INPUT_POSITIVE,
                             ValueTest::Positive};
// Shared by rndbinomial and rndnegbinomial, whose probability is the fourth input.
constexpr ParamRule kFourthProb{true,
                                false,
                                ERR_FOURTH_INPUT_TYPE,
                                ERR_FOURTH_NOT_CONFORMABLE,
                                ERR_FOURTH_NOT_PROBABILITY,
                                ValueTest::Probability};
// A wrong type and a wrong shape give the same code, so the two cannot be told apart by the
// caller.
constexpr ParamRule kLambda{true,
                            true,
                            ERR_LAMBDA_NOT_CONFORMABLE,
                            ERR_LAMBDA_NOT_CONFORMABLE,
                            ERR_LAMBDA_NOT_POSITIVE,
                            ValueTest::Positive};
// Shared by rndgeo and rndbernoulli, whose probability is the third input.
constexpr ParamRule kThirdProb{true,
                               true,
                               ERR_THIRD_INPUT_TYPE,
                               ERR_INPUT_NOT_CONFORMABLE,
                               ERR_THIRD_NOT_PROBABILITY,
                               ValueTest::Probability};

// rndhypergeo's forms go by shape: a 1 x 1 value is a scalar, a matrix of
// the requested rows a column (rows x 1) or the full form (rows x cols), one
// of the requested columns a row (1 x cols); anything else is refused.
// 0, 1 for a wrong type, 2 for a value that does not conform.
int hypergeo_form(const ValueDescriptor* v, uint64_t rows, uint64_t cols, VariateParam* out) {
    *out = {};
    // Scalars keep the form set by the reset above; the scalar returns never assign it.
    if (type_code(v) == SCALAR) {
        out->scalar = v->inl.d;
        return 0;
    }
    if (type_code(v) != MAT) return 1;
    // A matrix without data counts as not conforming, not as a wrong type.
    if (!v->data) return 2;
    // Points into the argument's own storage, so that argument must stay alive until the numbers
    // are drawn.
    out->data = static_cast<const double*>(v->data);
    // Comes before the shape tests so that a 1 x 1 value is a scalar for any request, including a
    // single row or column.
    if (v->rows == 1 && v->cols == 1) {
        out->scalar = out->data[0];
        return 0;
    }
    // For a 3 x 4 request, 3 x 1 is a Column, 3 x 4 is Full and 3 x 2 is refused. A request of one
    // row skips this block, so that a 1 x 4 value reaches the Row test below.
    if (uint64_t(v->rows) == rows && rows != 1) {
        // Tested before Full, so a 3 x 1 value for a 3 x 1 request is a Column although both would
        // fit.
        if (v->cols == 1)
            out->form = ParamForm::Column;
        else if (uint64_t(v->cols) == cols)
            out->form = ParamForm::Full;
        else
            return 2;
        return 0;
    }
    // For a 3 x 4 request a 1 x 4 value is accepted here, while 4 x 1 falls through and is
    // refused.
    if (uint64_t(v->cols) == cols && cols != 1 && v->rows == 1) {
        out->form = ParamForm::Row;
        return 0;
    }
    return 2;
}

} // namespace

int intrinsic_rndbinomial(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top) {
    // The order is that of the inputs: trials are the third, the probability the fourth.
    static constexpr ParamRule rules[] = {kTrials, kFourthProb};
    return run_member(ws, ctx, stack, hash, top, Opcode::RNDBINOMIAL, 4, rules, one_binomial);
}

int intrinsic_rndnegbinomial(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top) {
    static constexpr ParamRule rules[] = {kNegBinS, kFourthProb};
    return run_member(ws, ctx, stack, hash, top, Opcode::RNDNEGBINOMIAL, 4, rules, one_negbinomial);
}

int intrinsic_rndpoisson(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    static constexpr ParamRule rules[] = {kLambda};
    return run_member(ws, ctx, stack, hash, top, Opcode::RNDPOISSON, 3, rules, one_poisson);
}

int intrinsic_rndgeo(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    static constexpr ParamRule rules[] = {kThirdProb};
    return run_member(ws, ctx, stack, hash, top, Opcode::RNDGEO, 3, rules, one_geometric);
}

int intrinsic_rndbernoulli(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top) {
    static constexpr ParamRule rules[] = {kThirdProb};
    return run_member(ws, ctx, stack, hash, top, Opcode::RNDBERNOULLI, 3, rules, one_bernoulli);
}

int intrinsic_rndhypergeo(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top) {
    VariateCall call;
    // Five fixed arguments: the shape and three parameters. They are counted by count_variate_args
    // instead of the marker search that run_member uses.
    if (!count_variate_args(ws, ctx, stack, top, 5, uint32_t(Opcode::RNDHYPERGEO), &call))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    for (int i = 1; i <= 3; ++i)
        if (stack[call.marker + i].type & tw::TARGET)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    uint64_t rows, cols;
    if (int err = read_shape(stack, call, &rows, &cols))
        return raise_error(ws, stack, hash, top, err);
    // Indexed by j like kMessages: entry 0 belongs to input 3.
    static constexpr int kTypeErrors[] = {ERR_INPUT3_TYPE, ERR_INPUT4_TYPE, ERR_INPUT5_TYPE};
    // The text for input 3 has two blanks before "must", as users know it.
    static constexpr const char* kMessages[] = {
        "'rndHyperGeo' : input 3  must be conformable with requested 'rows' and 'cols'\n",
        "'rndHyperGeo' : input 4 must be conformable with requested 'rows' and 'cols'\n",
        "'rndHyperGeo' : input 5 must be conformable with requested 'rows' and 'cols'\n"};
    ParamDraw draw;
    draw.count = 3;
    draw.cols = cols;
    draw.one = one_hypergeometric;
    // No value test is made on these parameters; the loop settles only their type and shape.
    for (int j = 0; j < 3; ++j) {
        const int form = hypergeo_form(&stack[call.marker + 3 + j], rows, cols, &draw.params[j]);
        if (form == 1) return raise_error(ws, stack, hash, top, kTypeErrors[j]);
        if (form == 2) {
            // The printed text names the input, since the code raised next is the same for all
            // three. Passing it through "%s" keeps it from being read as a format.
            intrinsic_errorf(ws, "%s", kMessages[j]);
            return raise_error(ws, stack, hash, top, ERR_INCOMPATIBLE_DIMENSIONS);
        }
    }
    return run_variate_frame(ws, stack, hash, top, call, draw_with_params, &draw);
}
