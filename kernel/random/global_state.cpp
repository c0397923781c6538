// The global stream as a whole: rndsetglobalstate installs a new stream of a
// named generator (from a seed or a state vector), rndgetglobalstate saves
// it, and the statement rndseed reseeds it as SFMT19937 together with the
// workspace's linear-congruential seed.
#include "error_numbers.h"
#include "random/random_intrinsics.h"
#include "random/vsl_state.h"
#include "settings_word.h"

// Replaces, saves or reseeds the stream that global_vsl_stream returns, touching it only while
// rnd_stream_mutex is held. Installing builds the new stream before taking the lock, so a bad
// name, seed or vector leaves the old one in place. Saving copies the state under the lock and
// pushes it as a new stack value. Reseeding deletes and recreates the stream within one lock. The
// returned top tells the stack effect: two arguments consumed, one value added, or one argument
// consumed.
int intrinsic_rndsetglobalstate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top) {
    if (top - 1 <= ctx->frame->top || ((stack[top - 1].type | stack[top].type) & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor* name_slot = &stack[top - 1];
    if (type_code(name_slot) != STRING || !name_slot->data)
        return raise_error(ws, stack, hash, top, ERR_INPUT1_NOT_STRING);
    RngChoice rng;
    if (!resolve_rng_name(static_cast<const char*>(name_slot->data), RngList::SetGlobal, &rng))
        return raise_error(ws, stack, hash, top, ERR_UNKNOWN_RNG);
    const ValueDescriptor* source = &stack[top];
    mkl::VSLStreamStatePtr stream = nullptr;
    if (type_code(source) == SCALAR) {
        const uint32_t seed = variate_seed(source->inl.d);
        // A quasi-random generator has no seed: the library reads this number as the dimension,
        // hence the check.
        if (rng.quasi)
            if (int err = check_quasi_dimension(ws, rng.brng, seed))
                return raise_error(ws, stack, hash, top, err);
        if (mkl::vslNewStream(&stream, rng.brng, seed))
            return raise_error(ws, stack, hash, top, ERR_RNG_SET_GLOBAL);
    } else if (type_code(source) == MAT) {
        // The stream is rebuilt from the vector alone; the resolved name is not passed on.
        if (load_state_vector(source, &stream))
            return raise_error(ws, stack, hash, top, ERR_RNG_STATE_INVALID);
    } else {
        return raise_error(ws, stack, hash, top, ERR_RNG_STATE_INVALID);
    }
    {
        // Deletion and replacement share one lock, so no other holder can meet a deleted stream.
        // The global then owns the new one.
        std::lock_guard<std::mutex> hold(rnd_stream_mutex);
        mkl::VSLStreamStatePtr& global = global_vsl_stream();
        if (global) mkl::vslDeleteStream(&global);
        global = stream;
    }
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    return top - 2;
}

int intrinsic_rndgetglobalstate(WorkspaceInfo* ws, ExecContext*, ValueDescriptor* stack,
                                tbbAddressHash* hash, int top) {
    ValueDescriptor state{};
    int err;
    {
        std::lock_guard<std::mutex> hold(rnd_stream_mutex);
        const mkl::VslStream* global = global_vsl_stream();
        err = global ? save_state_vector(global, &state, false) : ERR_RNG_GET_GLOBAL;
    }
    // Running out of memory keeps its own code; other failures, a missing stream included, become
    // ERR_RNG_GET_GLOBAL.
    if (err)
        return raise_error(ws, stack, hash, top, err == ERR_NO_MEMORY ? err : ERR_RNG_GET_GLOBAL);
    // The saved vector still belongs to this function here and must be freed before the error
    // return.
    if (top + 1 >= ws->local_slot_limit) {
        free(state.data);
        return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    }
    stack[top + 1] = state;
    return top + 1;
}

int op_reseed(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
              int top) {
    if (top - ctx->frame->top != 1)
        return raise_error(ws, stack, hash, top, ERR_WRONG_PARAMETER_COUNT);
    double x;
    if (!first_number(&stack[top], &x)) return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    // Tested before truncation, so -0.5 is refused, while 7.9 passes and seeds with 7.
    if (x < 0 || x > 4294967295.0)
        return raise_error(ws, stack, hash, top, ERR_ARGUMENT_OUT_OF_RANGE);
    // A value that is not a number passes the range test and seeds with 0.
    const uint32_t seed = x == x ? uint32_t(x) : 0;
    // Written before the stream is made, so the new value stays even when ERR_RNG_SET_GLOBAL
    // follows.
    setting_write(ws->lcg_seed, seed);
    int st;
    {
        std::lock_guard<std::mutex> hold(rnd_stream_mutex);
        mkl::VSLStreamStatePtr& global = global_vsl_stream();
        if (global) mkl::vslDeleteStream(&global);
        st = mkl::vslNewStream(&global, mkl::VSL_BRNG_SFMT19937, seed);
    }
    if (st) return raise_error(ws, stack, hash, top, ERR_RNG_SET_GLOBAL);
    value_release(ws, &stack[top]);
    return top - 1;
}
