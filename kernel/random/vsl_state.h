// What every random-number intrinsic shares: the process-wide stream and its
// mutex, the mapping of stream statuses to engine errors, seeds, the
// generator names, and state vectors (a stream saved into an n x 1 matrix).
#pragma once

#include <cstdint>
#include <mutex>

#include "mkl_vsl.h"
#include "value.h"
#include "workspace.h"

// Guards global_vsl_stream; ordinary, not recursive.
extern std::mutex rnd_stream_mutex;

// The process-wide stream; call with rnd_stream_mutex held. Made at engine
// start (or on first use, for hosts that skip it) as SFMT19937 seeded from
// the clock, then replaced by rndseed and rndsetglobalstate.
mkl::VSLStreamStatePtr& global_vsl_stream();
// Makes the process-wide stream now (engine start-up), under the mutex.
void global_stream_start();

// The engine error for a nonzero stream status.
int vsl_status_to_error(int64_t status);

// The low 32 bits of the calendar time in seconds.
uint32_t clock_seed();
// A seed of the variate intrinsics and rndsetglobalstate: the clock for a
// negative value, else the low 32 bits of its truncation.
uint32_t variate_seed(double x);
// A seed of rndcreatestate: the low 32 bits of the truncation.
inline uint32_t plain_seed(double x) {
    return uint32_t(uint64_t(truncate_to_int64(x)));
}

// A scalar, or the first element of a nonempty real matrix: the number
// argument of rndcreatestate, rndstateskip and rndseed.
inline bool first_number(const ValueDescriptor* v, double* out) {
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return true;
    }
    if (type_code(v) == MAT && v->data && v->rows > 0 && v->cols > 0) {
        *out = static_cast<const double*>(v->data)[0];
        return true;
    }
    return false;
}

// The generator that a name selects, in one of the two lists.
enum class RngList { CreateState, SetGlobal };
struct RngChoice {
    int brng;       // the generator code, N included for the two families
    int64_t member; // N of "mt2203-N" and "wh-N"
    bool family;    // "mt2203-" or "wh-"
    bool quasi;     // "sobol" or "niederreiter": the seed is the dimension
};
// false when no name of the list matches.
bool resolve_rng_name(const char* name, RngList list, RngChoice* out);
// Checks a quasi-random dimension; on failure posts the generator's message
// and returns ERR_ARGUMENT_OUT_OF_RANGE, else 0.
int check_quasi_dimension(WorkspaceInfo* ws, int brng, uint32_t dimension);

// Saves the stream into a new state vector in slot (nothing else in the slot
// is freed): 0, 30 when out of memory, or the error of the save's status.
// With lock set the save runs under rnd_stream_mutex.
int save_state_vector(const mkl::VslStream* stream, ValueDescriptor* slot, bool lock);
// A stream from a state vector (a real MAT): 0 or the engine error.
int load_state_vector(const ValueDescriptor* v, mkl::VSLStreamStatePtr* out);
