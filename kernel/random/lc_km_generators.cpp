// The engine's own 32-bit generators, independent of the library streams:
// the linear-congruential generator x' = (a x + c) mod 2^32 of the workspace
// (_rndu, _rndn, _rndng10, set by rndseed, rndmult and rndcon) and of state
// vectors (rndlci, rndlcu, rndlcn), and the KM generator, four combined
// generators whose whole state travels as a 500 x 1 vector (rndkmi, rndkmu,
// rndkmn). Normals come from the Kinderman-Ramage method over either.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "random/km_lc_step.h"
#include "random/lc_fill.h"
#include "random/random_intrinsics.h"
#include "settings_word.h"

namespace {

// Produces uniforms, integers and normals from two 32-bit generators. workspace_draw keeps its
// state in the workspace settings, while lc_generate and km_generate take a seed or state vector
// and return two values, the numbers and the advanced state. Both generators feed kinderman_ramage
// through a callable that advances the state by one step per uniform, so the number of steps per
// normal varies. Each draw writes the final state back, so that the next one continues the
// sequence. lc_parameter changes the multiplier or increment used by later workspace draws and by
// states built from a plain seed.
constexpr double kTwoToMinus32 = 2.3283064365386963e-10;
// Up to here every whole number is exact in a double, so a count can be compared in floating
// point.
constexpr double kMaxCount = 9007199254740992.0; // 2^53
// The rows are the current x, the multiplier, the increment and the seed.
constexpr int64_t kLcStateRows = 4;
constexpr int64_t kKmStateRows = 500;

// ---- Kinderman-Ramage normals over a source of uniforms on [0, 1)

constexpr double KR_A = 2.216035867166471;

// The normal density less a triangle on -KR_A .. KR_A. The triangle's area, 0.180025 * 2.216036^2
// = 0.88407, is the share of draws settled by the first test in kinderman_ramage. Meant for |t| <=
// KR_A; beyond that the triangle term changes sign.
double kr_g(double t) {
    return 0.398942280401433 * std::exp(-t * t / 2) - 0.180025191068563 * (KR_A - std::fabs(t));
}

// One normal variate; variant 0 also rejects t < 0 in the last region.
template <class U> double kinderman_ramage(U&& uniform, int variant) {
    // u1 chooses the region and is kept through the retries below, so the regions keep their
    // shares.
    const double u1 = uniform();
    if (u1 < 0.884070402298758) {
        // Within this region 1.13113 u1 is itself uniform on [0, 1), so u1 can be used again. The
        // sum of two uniforms less 1 is triangular: u1 = 0.442035 and u2 = 0.5 give 0.
        const double u2 = uniform();
        return (u2 + 1.13113163544418 * u1 - 1.0) * KR_A;
    }
    // The tails beyond KR_A. The constant 2.455407 is KR_A^2 / 2, so s is never below it and r is
    // at least KR_A.
    if (u1 >= 0.973310954173898) {
        double s;
        for (;;) {
            const double v = uniform();
            const double w = uniform();
            s = 2.455407482284126 - std::log(v);
            // A v of 0 makes s infinite; the test then fails, also for w = 0 where the product is
            // NaN, and a new pair is drawn.
            if (w * w * s <= 2.455407482284126) break;
        }
        const double r = std::sqrt(2 * s);
        // 0.986655 halves the interval from 0.973311 to 1, so u1 gives the sign without another
        // uniform.
        return u1 < 0.986655477086949 ? r : -r;
    }
    double p, q, t;
    // Rejection from the wedges between density and triangle. A pass draws a new p and q; the
    // cheap test on hi comes first and often saves the exponential in kr_g.
    for (;;) {
        p = uniform();
        q = uniform();
        const double lo = std::fmin(p, q), hi = std::fmax(p, q);
        // t runs from KR_A down to about 1.5852 as lo goes from 0 to 1.
        if (u1 >= 0.958720824790463) {
            t = KR_A - 0.63083480192196 * lo;
            if (hi <= 0.755591531667601 || 0.034240503750111 * std::fabs(q - p) <= kr_g(t)) break;
        } else if (u1 >= 0.911312780288703) {
            // t runs from about 0.4797 up to 1.5852, where the region above begins.
            t = 0.479727404222441 + 1.10547366102207 * lo;
            if (hi <= 0.87283497667179 || 0.049264496373128 * std::fabs(q - p) <= kr_g(t)) break;
        } else {
            // t runs from about 0.4797 down to -0.1158 and is negative once lo passes 0.80558.
            t = 0.479727404222441 - 0.59550713801594 * lo;
            // Variant 0 draws a new pair here. Variant 1 keeps a negative t and tests it by kr_g,
            // which depends on |t|. The two variants can therefore consume different numbers of
            // uniforms from the same state.
            if (variant == 0 && t < 0) continue;
            if (hi <= 0.805577924423817 || 0.053377549506886 * std::fabs(q - p) <= kr_g(t)) break;
        }
    }
    // Which of p and q is smaller does not affect lo, hi or t, so it can supply the sign. Equal
    // values give -t.
    return q < p ? t : -t;
}

// ---- the KM generator

using km_lc::km_read;
using km_lc::km_step;
using km_lc::km_write;
using km_lc::KmState;

// A new state vector from a seed; f = 1 makes rndkmu's interval [0, 1].
double* km_state_init(uint32_t seed, int f) {
    // The zeroing matters: km_write fills elements 1 to 466 and the lines below set the first and
    // last, which leaves 467 to 498 as calloc made them.
    auto* v = static_cast<double*>(std::calloc(kKmStateRows, sizeof(double)));
    if (!v) return nullptr;
    KmState s;
    km_lc::km_seed(s, seed);
    km_write(s, v);
    // The marker is the divisor rndkmu uses. Dividing by 2^32 - 1 turns the largest word into
    // exactly 1; dividing by 2^32 keeps the result below 1.
    v[0] = f == 1 ? 4294967295.0 : 4294967296.0;
    v[kKmStateRows - 1] = double(seed);
    return v;
}

// ---- argument handling

enum class Kind { Integer, Uniform, Normal };

// Whole seconds, so two calls within the same second give the same seed.
uint32_t clock_seed32() {
    return uint32_t(uint64_t(std::time(nullptr)));
}

// The low 32 bits of x truncated toward zero (numbers out of the 64-bit
// range and NaN give 0).
uint32_t low32(double x) {
    // Going through 64 bits makes the result wrap modulo 2^32: 4294967301 gives 5 and -1 gives
    // 4294967295.
    return uint32_t(uint64_t(truncate_to_int64(x)));
}

// A count operand: a SCALAR or a 1 x 1 MAT; false when it is neither.
bool count_operand(const ValueDescriptor* v, double* x) {
    if (type_code(v) == SCALAR) {
        *x = v->inl.d;
        return true;
    }
    if (type_code(v) == MAT && v->rows == 1 && v->cols == 1 && v->data) {
        *x = *static_cast<const double*>(v->data);
        return true;
    }
    // x is left unset, so callers must not use it after false.
    return false;
}

} // namespace

// ---- the linear-congruential fills: each returns the last value produced

uint32_t lc_fill_uniform(double* out, int64_t n, uint32_t x, uint32_t a, uint32_t c) {
    for (int64_t k = 0; k < n; ++k) {
        x = km_lc::lc_step(x, a, c);
        // Exact in a double; the largest result is 1 - 2^-32, so 1 is never reached.
        out[k] = x * kTwoToMinus32;
    }
    return x;
}

uint32_t lc_fill_integer(double* out, int64_t n, uint32_t x, uint32_t a, uint32_t c) {
    for (int64_t k = 0; k < n; ++k) {
        x = km_lc::lc_step(x, a, c);
        out[k] = double(x);
    }
    return x;
}

uint32_t lc_fill_normal(double* out, int64_t n, uint32_t x, uint32_t a, uint32_t c, int variant) {
    // Captures x by reference, so it follows however many uniforms the normals consume, and the
    // value returned is the true end of the sequence.
    auto uniform = [&] {
        x = km_lc::lc_step(x, a, c);
        return x * kTwoToMinus32;
    };
    for (int64_t k = 0; k < n; ++k) out[k] = kinderman_ramage(uniform, variant);
    return x;
}

// Rows and columns of a workspace draw: 0 or 105, 41, 104, 37.
int lc_workspace_counts(const ValueDescriptor* r, const ValueDescriptor* c, int64_t* rows,
                        int64_t* cols) {
    // Only the first operand's flag is tested.
    if (r->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    double xr, xc;
    if (!count_operand(r, &xr) || !count_operand(c, &xc)) return ERR_NOT_SCALAR;
    // Written as a negated >= so that NaN is refused as well.
    if (!(xr >= 1) || !(xc >= 1)) return ERR_NOT_POSITIVE;
    const double rr = std::trunc(xr), cc = std::trunc(xc);
    // Both factors are at least 1, so a product within the limit bounds each of them and the casts
    // below cannot overflow. An infinite count is refused here.
    if (rr * cc > kMaxCount) return ERR_TOO_LARGE;
    *rows = int64_t(rr);
    *cols = int64_t(cc);
    return 0;
}

namespace {

// Rows and columns of a state-vector draw: truncated to unsigned 64 bits, so
// a negative count wraps to a huge one. 0 or 105, 41, 104, 37.
int state_counts(const ValueDescriptor* r, const ValueDescriptor* c, int64_t* rows, int64_t* cols) {
    if (r->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    double xr, xc;
    if (!count_operand(r, &xr) || !count_operand(c, &xc)) return ERR_NOT_SCALAR;
    auto wrap = [](double x) {
        // NaN and numbers outside this range become the largest count, which the product test then
        // refuses as too large.
        if (!(x > -9.2e18 && x < 1.8e19)) return UINT64_MAX;
        // -1 wraps to 2^64 - 1 and ends as ERR_TOO_LARGE, but -0.5 truncates to 0 and ends as
        // ERR_NOT_POSITIVE.
        return x < 0 ? uint64_t(int64_t(x)) : uint64_t(x);
    };
    const uint64_t ur = wrap(xr), uc = wrap(xc);
    if (ur == 0 || uc == 0) return ERR_NOT_POSITIVE;
    if (double(ur) * double(uc) > kMaxCount) return ERR_TOO_LARGE;
    *rows = int64_t(ur);
    *cols = int64_t(uc);
    return 0;
}

double* new_numbers(int64_t n) {
    // Asks for at least one element, so a null result means failure and not an empty request.
    return static_cast<double*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(double)));
}

int workspace_draw(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top, Kind kind, int variant) {
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    int64_t rows = 0, cols = 0;
    if (int err = lc_workspace_counts(&stack[top - 1], &stack[top], &rows, &cols))
        return raise_error(ws, stack, hash, top, err);
    // Allocated before the seed is touched, so running out of memory does not move the workspace's
    // sequence.
    double* out = new_numbers(rows * cols);
    if (!out) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const uint32_t x = uint32_t(setting_read(ws->lcg_seed)),
                   a = uint32_t(setting_read(ws->lcg_multiplier)),
                   c = uint32_t(setting_read(ws->lcg_increment));
    // The last x becomes the new seed. The callers pass Uniform or Normal, so the second branch is
    // always the normals.
    setting_write(ws->lcg_seed, kind == Kind::Uniform
                                    ? lc_fill_uniform(out, rows * cols, x, a, c)
                                    : lc_fill_normal(out, rows * cols, x, a, c, variant));
    // The operands are released before the result takes over the lower slot.
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    value_set_matrix(&stack[top - 1], out, rows, cols);
    return top - 1;
}

// Takes rows, cols and a state or seed in three slots and leaves the numbers in the first and the
// state in the second, hence top - 1.
int lc_generate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top, Kind kind) {
    if (top - 2 <= ctx->frame->top) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    int64_t rows = 0, cols = 0;
    if (int err = state_counts(&stack[top - 2], &stack[top - 1], &rows, &cols))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* st = &stack[top];
    double* state = nullptr;
    bool in_place = false;
    // Workspace values are the defaults; a 3-row or 4-row matrix brings its own.
    uint32_t seed = 0, a = uint32_t(setting_read(ws->lcg_multiplier)),
             c = uint32_t(setting_read(ws->lcg_increment));
    // A negative seed asks for the clock. NaN is not below 0 and so goes to low32, which gives 0.
    auto seed_of = [](double x) { return x < 0 ? clock_seed32() : low32(x); };
    if (type_code(st) == SCALAR) {
        seed = seed_of(st->inl.d);
    } else if (type_code(st) == MAT && st->data && !(st->type & tw::EMPTY)) {
        const auto* d = static_cast<const double*>(st->data);
        // Four rows mean a state to continue, which is updated where it lies.
        if (st->rows == kLcStateRows) {
            in_place = true;
            state = static_cast<double*>(st->data);
        } else {
            // Any other matrix supplies a seed in its first element; exactly three rows are read
            // as seed, multiplier and increment.
            seed = seed_of(d[0]);
            if (st->rows == 3) {
                a = low32(d[1]);
                c = low32(d[2]);
            }
        }
    } else {
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    }
    double* out = new_numbers(rows * cols);
    if (!in_place) state = new_numbers(kLcStateRows);
    if (!out || !state) {
        std::free(out);
        // In the in-place case the buffer belongs to the argument, which is still on the stack, so
        // it must not be freed here.
        if (!in_place) std::free(state);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    uint32_t x = seed;
    if (in_place) {
        x = low32(state[0]);
        a = low32(state[1]);
        c = low32(state[2]);
    } else {
        state[1] = a;
        state[2] = c;
        // Kept as a record of the start. Continuing a state does not rewrite this element, so it
        // still shows the first seed.
        state[3] = seed;
    }
    const int64_t n = rows * cols;
    // The normals use variant 0, unlike km_generate.
    x = kind == Kind::Uniform   ? lc_fill_uniform(out, n, x, a, c)
        : kind == Kind::Integer ? lc_fill_integer(out, n, x, a, c)
                                : lc_fill_normal(out, n, x, a, c, 0);
    state[0] = x;
    value_release(ws, &stack[top - 1]);
    value_release(ws, &stack[top - 2]);
    value_set_matrix(&stack[top - 2], out, rows, cols);
    if (in_place) {
        // Moves the descriptor down a slot, whose old operand has been released above. Marking the
        // old slot as a scalar leaves the buffer with one owner.
        stack[top - 1] = *st;
        st->type = tw::SCALAR_WORD;
    } else {
        value_release(ws, st);
        value_set_matrix(&stack[top - 1], state, kLcStateRows, 1);
    }
    return top - 1;
}

// Follows the stack protocol of lc_generate: numbers and state replace rows, cols and the third
// operand.
int km_generate(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top, Kind kind) {
    if (top - 2 <= ctx->frame->top) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    int64_t rows = 0, cols = 0;
    if (int err = state_counts(&stack[top - 2], &stack[top - 1], &rows, &cols))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* st = &stack[top];
    double* state = nullptr;
    bool owned_slot = false;
    if (type_code(st) == SCALAR) {
        const double x = st->inl.d;
        state = km_state_init(x < 0 ? clock_seed32() : low32(x), 0);
    } else if (type_code(st) == MAT && st->data && !(st->type & tw::EMPTY)) {
        const auto* d = static_cast<const double*>(st->data);
        const int64_t count = st->rows * st->cols;
        if (st->rows == kKmStateRows && st->cols == 1) {
            // An owned vector is advanced in place. One whose data belongs elsewhere is copied, so
            // that its owner does not see the state change.
            if (value_owns_data(st)) {
                owned_slot = true;
                state = static_cast<double*>(st->data);
            } else if ((state = new_numbers(kKmStateRows))) {
                std::memcpy(state, d, kKmStateRows * sizeof(double));
            }
        } else if (count == 1 || count == 2) {
            // A seed read as a 32-bit signed integer: 2^31 and more become 2^31.
            const double x = d[0];
            uint32_t seed = clock_seed32();
            // NaN also takes this path, because the comparison with 0 is false for it.
            if (!(x < 0)) seed = uint32_t(truncate_to_int32(x));
            // A second element of 1 selects the closed interval for rndkmu; without it the divisor
            // is 2^32.
            const int f = count == 2 ? truncate_to_int32(d[1]) : 0;
            state = km_state_init(seed, f);
        } else {
            return raise_error(ws, stack, hash, top, ERR_STRUCT_REDEF_COUNT);
        }
    } else {
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    }
    // A failed state allocation leaves out null as well, so the one test below covers both.
    // Freeing a null state does nothing.
    double* out = state ? new_numbers(rows * cols) : nullptr;
    if (!out) {
        if (!owned_slot) std::free(state);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    auto* s = static_cast<KmState*>(std::malloc(sizeof(KmState)));
    if (!s) {
        std::free(out);
        if (!owned_slot) std::free(state);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    km_read(state, *s);
    const int64_t n = rows * cols;
    if (kind == Kind::Integer) {
        for (int64_t k = 0; k < n; ++k) out[k] = double(km_step(*s));
    } else if (kind == Kind::Uniform) {
        // The interval chosen when the state was made travels with it, so later calls keep the
        // same divisor.
        const double divisor = state[0];
        for (int64_t k = 0; k < n; ++k) out[k] = double(km_step(*s)) / divisor;
    } else {
        // Ignores the marker: the normal method needs uniforms below 1, which a divisor of 2^32 -
        // 1 would not ensure.
        auto uniform = [&] { return km_step(*s) * kTwoToMinus32; };
        for (int64_t k = 0; k < n; ++k) out[k] = kinderman_ramage(uniform, 1);
    }
    // Leaves the marker and the seed in the last element as they were.
    km_write(*s, state);
    std::free(s);
    value_release(ws, &stack[top - 1]);
    value_release(ws, &stack[top - 2]);
    value_set_matrix(&stack[top - 2], out, rows, cols);
    if (owned_slot) {
        // The vector changes slot without a copy; the old slot becomes a plain scalar so that it
        // no longer refers to the data.
        stack[top - 1] = *st;
        st->type = tw::SCALAR_WORD;
    } else {
        value_release(ws, st);
        value_set_matrix(&stack[top - 1], state, kKmStateRows, 1);
    }
    return top - 1;
}

// rndmult and rndcon: one value within 0 .. 2^32 - 1.
int lc_parameter(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                 int top, uint64_t* field) {
    if (top - ctx->frame->top != 1)
        return raise_error(ws, stack, hash, top, ERR_WRONG_PARAMETER_COUNT);
    const ValueDescriptor* v = &stack[top];
    double x;
    if (type_code(v) == SCALAR)
        x = v->inl.d;
    else if (type_code(v) == MAT && v->data && !(v->type & tw::EMPTY))
        x = *static_cast<const double*>(v->data);
    else
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    // Phrased so that NaN fails, whereas op_reseed lets it through as 0.
    if (!(x >= 0 && x <= 4294967295.0))
        return raise_error(ws, stack, hash, top, ERR_ARGUMENT_OUT_OF_RANGE);
    // A fraction is dropped: 69069.7 is stored as 69069. A matrix operand supplies its first
    // element.
    setting_write(*field, uint64_t(x));
    value_release(ws, &stack[top]);
    return top - 1;
}

} // namespace

int intrinsic_internal_rndu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    return workspace_draw(ws, ctx, stack, hash, top, Kind::Uniform, 0);
}

int intrinsic_internal_rndn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    return workspace_draw(ws, ctx, stack, hash, top, Kind::Normal, 0);
}

int intrinsic_internal_rndng10(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top) {
    // Differs from _rndn in the variant alone: the same seed gives the same numbers until a
    // negative t comes up in the last region.
    return workspace_draw(ws, ctx, stack, hash, top, Kind::Normal, 1);
}

int intrinsic_rndlci(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    return lc_generate(ws, ctx, stack, hash, top, Kind::Integer);
}

int intrinsic_rndlcu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    return lc_generate(ws, ctx, stack, hash, top, Kind::Uniform);
}

int intrinsic_rndlcn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    return lc_generate(ws, ctx, stack, hash, top, Kind::Normal);
}

int intrinsic_rndkmi(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    return km_generate(ws, ctx, stack, hash, top, Kind::Integer);
}

int intrinsic_rndkmu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    return km_generate(ws, ctx, stack, hash, top, Kind::Uniform);
}

int intrinsic_rndkmn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    return km_generate(ws, ctx, stack, hash, top, Kind::Normal);
}

int op_remult(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
              int top) {
    // The current seed is untouched, so the sequence goes on from the same x with the new
    // multiplier.
    return lc_parameter(ws, ctx, stack, hash, top, &ws->lcg_multiplier);
}

int op_recon(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
             int top) {
    return lc_parameter(ws, ctx, stack, hash, top, &ws->lcg_increment);
}
