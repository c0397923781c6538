// Identity matrices and sequences: eye (an n x n identity), aeye (an
// N-dimensional array of identity slices), seqa and seqm (additive and
// multiplicative sequences, each element formed from the one before it).
#include <cmath>
#include <cstdlib>

#include "construction.h"
#include "errors.h"
#include "matrix_intrinsics.h"
#include "small_kernels.h"

namespace {

// Up to 2^53 a double holds every whole number exactly, so sizes below it convert to integers
// without loss.
constexpr double TWO_POW_53 = 9007199254740992.0;
constexpr uint64_t MAX_WORDS = uint64_t{1} << 53;
// The largest n with n * n <= 2^53.
constexpr double EYE_MAX = 94906265.0;

// A size below 1, NaN or missing, is not positive: NaN fails `n >= 1`.
bool size_not_positive(double n) {
    return !(n >= 1.0);
}

// The double a SCALAR or a MAT stands for (its first element); 0, or 165 for
// any other type.
int first_number(const ValueDescriptor* v, double* out) {
    switch (type_code(v)) {
    case SCALAR:
        *out = v->inl.d;
        return 0;
    case MAT:
        *out = static_cast<const double*>(v->data)[0];
        return 0;
    default:
        return ERR_TYPE_OR_ARGS;
    }
}

// A count by truncation toward zero as the processor converts to unsigned:
// from 2^63 up the magnitude is kept, negatives and NaN wrap to 2^63 or more.
uint64_t to_count(double x) {
    // The upper bound keeps the unsigned cast defined, since 2^64 does not fit in 64 bits. Values
    // in this range are also too large for the signed conversion below.
    if (x >= 9223372036854775808.0 && x < 18446744073709551616.0) return static_cast<uint64_t>(x);
    return static_cast<uint64_t>(truncate_to_int64(x));
}

// Takes start, step and count from the top three slots and leaves an n x 1 column in the start
// slot, so the stack shrinks by two. Kind 1 adds the step; any other kind multiplies by it. With
// start 1, step 2 and count 4 the results are 1, 3, 5, 7 and 1, 2, 4, 8.
int seq_kernel(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
               const uint32_t* frame_base, int top, int kind) {
    if (int err = matrix_frame_check(stack, frame_base, top, 3))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* start = &stack[top - 2];
    double step = 0.0, nval = 0.0, first = 0.0;
    // Types are checked before anything is read: any other value has no
    // double where its data begin.
    for (int slot = top - 2; slot <= top; ++slot)
        if (int err = first_number(&stack[slot], &first))
            return raise_error(ws, stack, holder, top, err);
    // Both values are copied out before their slots are released, because a matrix operand's
    // number lives in its data.
    first_number(&stack[top - 1], &step);
    first_number(&stack[top], &nval);
    if (type_code(&stack[top - 1]) != SCALAR) value_release(ws, &stack[top - 1]);
    if (type_code(&stack[top]) != SCALAR) value_release(ws, &stack[top]);
    const uint64_t n = to_count(nval);
    // The type loop used this variable as scratch and left the count in it, so the start value
    // must be read again here.
    first_number(start, &first);
    // A single element needs no buffer: a scalar start already is the result, and a matrix start
    // is reduced to its first element.
    if (n == 1) {
        if (type_code(start) != SCALAR) {
            value_release(ws, start);
            value_set_scalar(start, first);
        }
        return top - 2;
    }
    // The unsigned subtraction rejects zero as well: 0 - 1 wraps to the largest value. Negative
    // and NaN counts arrive here as huge numbers and fail the same test, while 2.9 has become 2
    // and passes.
    if (n - 1 >= MAX_WORDS) return raise_error(ws, stack, holder, top, ERR_ARGUMENT_OUT_OF_RANGE);
    auto* out = static_cast<double*>(std::malloc(n * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    out[0] = first;
    // Rounding carries forward from element to element, so computing start + k * step directly
    // could change the last digits of the results.
    if (kind == 1)
        for (uint64_t k = 1; k < n; ++k) out[k] = out[k - 1] + step;
    else
        for (uint64_t k = 1; k < n; ++k) out[k] = out[k - 1] * step;
    if (type_code(start) != SCALAR) value_release(ws, start);
    value_set_matrix(start, out, int64_t(n), 1);
    start->inl.u = 0;
    return top - 2;
}

} // namespace

int intrinsic_eye(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, int top) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) != SCALAR && (v->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    double n;
    if (type_code(v) == SCALAR)
        n = v->inl.d;
    else if (type_code(v) == MAT && v->rows == 1 && v->cols == 1)
        n = static_cast<const double*>(v->data)[0];
    else
        return raise_error(ws, stack, holder, top, ERR_NOT_SCALAR);
    // NaN stops here, and the next test stops infinity, so the integer conversion below sees only
    // values it can represent.
    if (size_not_positive(n)) return raise_error(ws, stack, holder, top, ERR_NOT_POSITIVE);
    if (n > EYE_MAX) return raise_error(ws, stack, holder, top, ERR_ARG_TOO_LARGE);
    // The fraction is dropped, so 3.7 gives a 3 x 3 identity.
    const auto size = static_cast<int64_t>(n);
    auto* out = static_cast<double*>(std::malloc(uint64_t(size * size) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    set_identity(out, size);
    if (type_code(v) != SCALAR) value_release(ws, v);
    value_set_matrix(v, out, size, size);
    v->inl.u = 0;
    return top;
}

// Replaces the size argument at top with an array whose buffer holds the dimension sizes first and
// the elements after them. A scalar n gives one dimension, of which only the first element is 1:
// for 3 the words are 3, 1, 0, 0.
int intrinsic_aeye(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    double* out = nullptr;
    uint64_t d = 1, elements = 0;
    if (type_code(v) == SCALAR) {
        const double n = v->inl.d;
        if (size_not_positive(n)) return raise_error(ws, stack, holder, top, ERR_NOT_POSITIVE);
        // The added one accounts for the size word stored ahead of the elements.
        if (n + 1.0 > TWO_POW_53) return raise_error(ws, stack, holder, top, ERR_ARG_TOO_LARGE);
        elements = static_cast<uint64_t>(n);
        out = static_cast<double*>(std::calloc(elements + 1, sizeof(double)));
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        out[0] = n;
        out[1] = 1.0;
    } else {
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        if (type_code(v) != MAT || v->cols != 1)
            return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
        d = uint64_t(v->rows);
        const auto* sizes = static_cast<const double*>(v->data);
        // All sizes are tested before any is multiplied, so a non-positive size is reported even
        // when another one is too large.
        for (uint64_t i = 0; i < d; ++i)
            if (size_not_positive(sizes[i]))
                return raise_error(ws, stack, holder, top, ERR_NOT_POSITIVE);
        // Each size is a number from 1 up; one too large for the count is too
        // large for the buffer as well.
        uint64_t dims[3] = {1, 1, 1}; // p, r, c
        bool overflow = false;
        for (uint64_t i = 0; i < d; ++i) {
            if (sizes[i] >= TWO_POW_53) {
                overflow = true;
                break;
            }
            const auto s = static_cast<uint64_t>(sizes[i]);
            // The last size is the column count, the one before it the row count, and all earlier
            // ones multiply into the number of slices. Sizes 5, 2, 3, 4 give 10 slices of 3 x 4.
            uint64_t* into = d == 1 || i == d - 1 ? &dims[2] : i == d - 2 ? &dims[1] : &dims[0];
            if (__builtin_mul_overflow(*into, s, into)) overflow = true;
        }
        if (!overflow && (__builtin_mul_overflow(dims[0], dims[1], &elements) ||
                          __builtin_mul_overflow(elements, dims[2], &elements)))
            overflow = true;
        // The element count is bounded before d is added, which keeps that sum from wrapping.
        if (overflow || elements > MAX_WORDS || elements + d > MAX_WORDS)
            return raise_error(ws, stack, holder, top, ERR_ARG_TOO_LARGE);
        out = static_cast<double*>(std::calloc(elements + d, sizeof(double)));
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        // The sizes still point into the argument's data, so they are copied before it is
        // released.
        for (uint64_t i = 0; i < d; ++i) out[i] = sizes[i];
        const uint64_t r = dims[1], c = dims[2];
        const uint64_t k = r < c ? r : c;
        double* slice = out + d;
        // Calloc has zeroed the buffer, so only the diagonals are written. A step of c + 1 moves
        // one row down and one column right: a 3 x 4 slice gets ones at offsets 0, 5 and 10, and
        // the next slice starts at 12.
        for (uint64_t s = 0; s < dims[0]; ++s, slice += r * c)
            for (uint64_t i = 0; i < k; ++i) slice[i * (c + 1)] = 1.0;
        value_release(ws, v);
    }
    v->type = ARRAY;
    v->inl.u = 0;
    // For an array, rows holds the number of dimensions and count includes the size words: sizes
    // 2, 3, 4 give rows 3 and count 24 + 3 = 27.
    v->rows = int64_t(d);
    v->cols = 0;
    v->count = elements + d;
    v->data = out;
    return top;
}

int intrinsic_seqa(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return seq_kernel(ws, stack, holder, frame_base, top, 1);
}

int intrinsic_seqm(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return seq_kernel(ws, stack, holder, frame_base, top, 2);
}
