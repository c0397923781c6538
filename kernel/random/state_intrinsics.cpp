// rndcreatestate and rndstateskip: a state vector of a named generator from
// a seed, and a state vector moved ahead by a number of draws.
#include "error_numbers.h"
#include "opcodes.h"
#include "random/random_intrinsics.h"
#include "random/vsl_state.h"

namespace {

bool two_operands(const ExecContext* ctx, const ValueDescriptor* stack, int top) {
    return top - 1 > ctx->frame->top && !((stack[top - 1].type | stack[top].type) & tw::TARGET);
}

} // namespace

int intrinsic_rndcreatestate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top) {
    if (!two_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    double x;
    if (!first_number(&stack[top], &x))
        return raise_error(ws, stack, hash, top, ERR_INPUT2_NOT_MATRIX);
    ValueDescriptor* name_slot = &stack[top - 1];
    if (type_code(name_slot) != STRING || !name_slot->data)
        return raise_error(ws, stack, hash, top, ERR_INPUT1_NOT_STRING);
    RngChoice rng;
    if (!resolve_rng_name(static_cast<const char*>(name_slot->data), RngList::CreateState, &rng))
        return raise_error(ws, stack, hash, top, ERR_UNKNOWN_RNG);
    if (rng.family) {
        const int64_t last = rng.brng - rng.member == mkl::VSL_BRNG_MT2203 ? 6023 : 271;
        if (rng.member < 1 || rng.member > last)
            return raise_error(ws, stack, hash, top, ERR_UNKNOWN_RNG);
    }
    const uint32_t seed = plain_seed(x);
    if (rng.quasi)
        if (int err = check_quasi_dimension(ws, rng.brng, seed))
            return raise_error(ws, stack, hash, top, err);
    mkl::VSLStreamStatePtr stream = nullptr;
    if (int st = mkl::vslNewStream(&stream, rng.brng, seed))
        return raise_error(ws, stack, hash, top, vsl_status_to_error(st));
    ValueDescriptor state{};
    const int err = save_state_vector(stream, &state, false);
    mkl::vslDeleteStream(&stream);
    if (err) return raise_error(ws, stack, hash, top, err);
    value_release(ws, &stack[top]);
    value_release(ws, name_slot);
    *name_slot = state;
    return top - 1;
}

int intrinsic_rndstateskip(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, int top) {
    if (!two_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor* state_slot = &stack[top];
    if (type_code(state_slot) != MAT)
        return raise_error(ws, stack, hash, top, ERR_RNG_STATE_INVALID);
    double x;
    if (!first_number(&stack[top - 1], &x))
        return report_arg_error(ctx, RNDSTATESKIP, &stack[top - 1], 2, 0, stack, hash, top,
                                ERR_INPUT1_WRONG_TYPE);
    const int64_t count = truncate_to_int64(x);
    mkl::VSLStreamStatePtr stream = nullptr;
    if (int err = load_state_vector(state_slot, &stream))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor state{};
    int err = 0;
    if (int st = mkl::vslSkipAheadStream(stream, count))
        err = vsl_status_to_error(st);
    else
        err = save_state_vector(stream, &state, true);
    if (int st = mkl::vslDeleteStream(&stream); st && !err) {
        err = vsl_status_to_error(st);
        free(state.data);
    }
    if (err) return raise_error(ws, stack, hash, top, err);
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    stack[top - 1] = state;
    return top - 1;
}
