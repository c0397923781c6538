// rndmtu: uniform numbers on [0, 1) from dSFMT-19937 with the whole state
// held by the program as a 385 x 1 vector: the 382 doubles of the state
// array, the two of the word after it, and the read index in the low 32
// bits of the last element. States are copied by these 385 doubles into an
// aligned record of the library, never by the record's own size.
#include <dSFMT.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "codeword.h"
#include "error_numbers.h"
#include "random/random_intrinsics.h"

static_assert(DSFMT_N64 == 382, "dSFMT built for the exponent 19937");

namespace {

constexpr int kStateWords = 385;
constexpr int kIndexWord = 384;
// The array and the word after it: 384 doubles.
constexpr size_t kBodyBytes = (DSFMT_N + 1) * sizeof(w128_t);
static_assert(kBodyBytes == 384 * sizeof(double));

// r or c: a SCALAR or a 1 x 1 MAT, truncated toward zero; false otherwise.
bool read_count(const ValueDescriptor* v, uint64_t* out) {
    double x;
    if (type_code(v) == SCALAR)
        x = v->inl.d;
    else if (type_code(v) == MAT && v->rows == 1 && v->cols == 1 && v->data)
        x = static_cast<const double*>(v->data)[0];
    else
        return false;
    *out = x > 0 && x < 1.8e19 ? uint64_t(x) : 0;
    return true;
}

void seed_state(dsfmt_t* record, uint32_t seed) {
    dsfmt_chk_init_gen_rand(record, seed, DSFMT_MEXP);
}

} // namespace

int intrinsic_rndmtu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    if (top < ctx->frame->top + 3 || target_among_arguments(stack, top, 3))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* rs = &stack[top - 2];
    ValueDescriptor* cs = &stack[top - 1];
    const ValueDescriptor* st = &stack[top];
    uint64_t r, c;
    if (!read_count(rs, &r) || !read_count(cs, &c))
        return raise_error(ws, stack, hash, top, ERR_RNDMTU_COUNTS);
    alignas(16) dsfmt_t record;
    int index;
    if (type_code(st) == SCALAR) {
        const double x = st->inl.d;
        seed_state(&record, x < 0 ? uint32_t(uint64_t(time(nullptr)))
                                  : uint32_t(uint64_t(truncate_to_int64(x))));
        index = record.idx;
    } else if (type_code(st) == MAT && st->cols > 1) {
        return raise_error(ws, stack, hash, top, ERR_RNDMTU_STATE_COLUMNS);
    } else if (type_code(st) == MAT && st->rows == 1 && st->cols == 1 && st->data) {
        seed_state(&record, uint32_t(truncate_to_int32(static_cast<const double*>(st->data)[0])));
        index = record.idx;
    } else if (type_code(st) == MAT && st->rows == kStateWords && st->cols == 1 && st->data &&
               st->count >= uint64_t(kStateWords)) {
        // Copied into the aligned record: the value's data need not be
        // 16-byte aligned, and a variable's state must not change.
        memcpy(record.status, st->data, kBodyBytes);
        int32_t stored;
        memcpy(&stored, static_cast<const double*>(st->data) + kIndexWord, sizeof stored);
        index = stored;
    } else {
        return raise_error(ws, stack, hash, top, ERR_RNG_STATE_INVALID);
    }
    uint64_t n;
    if (__builtin_mul_overflow(r, c, &n) || n > SIZE_MAX / sizeof(double) || r > INT64_MAX ||
        c > INT64_MAX)
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    double* state = static_cast<double*>(malloc(kStateWords * sizeof(double)));
    double* out = n ? static_cast<double*>(malloc(size_t(n) * sizeof(double))) : nullptr;
    if (!state || (n && !out)) {
        free(state);
        free(out);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    const double* array = reinterpret_cast<const double*>(record.status);
    for (uint64_t k = 0; k < n; ++k) {
        // Any index outside the array (a program's state may hold a
        // negative one) counts as used up.
        if (index < 0 || index >= DSFMT_N64) {
            dsfmt_gen_rand_all(&record);
            index = 0;
        }
        out[k] = array[index++] - 1.0;
    }
    memcpy(state, record.status, kBodyBytes);
    uint64_t last = uint32_t(index);
    memcpy(state + kIndexWord, &last, sizeof last);

    value_release(ws, &stack[top]);
    value_release(ws, cs);
    value_release(ws, rs);
    if (n) {
        value_set_matrix(rs, out, int64_t(r), int64_t(c));
    } else if (int err = value_set_empty(rs)) {
        free(state);
        return raise_error(ws, stack, hash, top - 2, err);
    }
    value_set_matrix(cs, state, kStateWords, 1);
    return top - 1;
}
