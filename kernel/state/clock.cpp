// The clock and thread queries (timeutc, date, time, threadself), the wait
// of sleep and the emptiness test isempty.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "datetime.h"
#include "enorvik.h"
#include "errors.h"
#include "interrupt.h"
#include "state/state_intrinsics.h"
#include "system_services.h"

namespace {

// The clock and thread queries push one new value at top + 1 and return the raised top, while
// isempty and sleep overwrite their operand at top and return the same top. A query therefore
// tests stack_room before it writes, and an operand reader first tests that top lies above its
// frame's base. date and time both gather four doubles in a local array and pass it through
// four_values, which makes them a 4 x 1 matrix on a heap block. Failures leave through
// raise_error, whose result is returned as it stands.
int four_values(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                const double (&x)[4]) {
    auto* d = static_cast<double*>(malloc(4 * sizeof(double)));
    if (!d) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int k = 0; k < 4; ++k) d[k] = x[k];
    value_set_matrix(&stack[top + 1], d, 4, 1);
    return top + 1;
}

bool stack_room(const WorkspaceInfo* ws, int top) {
    // The slot to be written is top + 1 and it must lie below the limit: with a limit of 10, a top
    // of 8 still has room and a top of 9 has none.
    return top + 1 < ws->local_slot_limit;
}

} // namespace

int intrinsic_timeutc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t*, int top) {
    if (!stack_room(ws, top)) return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    value_set_scalar(&stack[top + 1], static_cast<double>(time(nullptr)));
    return top + 1;
}

int intrinsic_date(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t*, int top) {
    if (!stack_room(ws, top)) return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    double parts[4];
    local_date_parts(ws->date_base_year, parts);
    return four_values(ws, stack, holder, top, parts);
}

int intrinsic_time(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t*, int top) {
    if (!stack_room(ws, top)) return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    double parts[4];
    local_time_parts(parts);
    return four_values(ws, stack, holder, top, parts);
}

int intrinsic_threadself(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const uint32_t*, int top) {
    if (!stack_room(ws, top)) return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    // An unsigned 64-bit number needs at most 20 decimal digits, so 32 bytes hold either form with
    // its terminator.
    char text[32];
    const unsigned long id = static_cast<unsigned long>(current_thread_id());
    // The digits carry no prefix: id 255 gives "ff" with hex_tid set and "255" without.
    std::snprintf(text, sizeof text, process_settings().hex_tid ? "%lx" : "%lu", id);
    if (value_set_string_copy(&stack[top + 1], text))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    return top + 1;
}

int intrinsic_isempty(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    double r = 0.0;
    switch (type_code(v)) {
    case SCALAR:
        // A scalar is never empty and owns no buffer, so the answer replaces its number with
        // nothing to release.
        v->inl.d = 0.0;
        return top;
    case MAT:
    case SPARSEMAT:
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        r = (v->type & tw::EMPTY) ? 1.0 : 0.0;
        break;
    case STRING:
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        // A cols of 1 counts as empty just as 0 does, so a test for zero alone would miss empty
        // strings.
        r = v->cols <= 1 ? 1.0 : 0.0;
        break;
    case STRARRAY:
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        // The length is asked only of a 1 x 1 array; a 1 x 2 array of empty strings answers 0.
        r = v->rows == 1 && v->cols == 1 && value_string_length_at(v, 0) == 0 ? 1.0 : 0.0;
        break;
    default:
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    // r was worked out above because the release may take away what the tests read.
    value_release_typed(ws, v);
    value_set_scalar(v, r);
    return top;
}

int intrinsic_sleep(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    double x;
    if (type_code(v) == SCALAR) {
        x = v->inl.d;
    } else {
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        if (type_code(v) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        if (v->rows * v->cols != 1) return raise_error(ws, stack, holder, top, ERR_NOT_SCALAR);
        if (value_is_complex(v)) return raise_error(ws, stack, holder, top, ERR_MUST_BE_REAL);
        x = static_cast<const double*>(v->data)[0];
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused along with
    // negative and too large numbers.
    if (!(x >= 0.0 && x <= 2147483647.0))
        return raise_error(ws, stack, holder, top, ERR_ARGUMENT_OUT_OF_RANGE);
    // Zero skips the wait and answers 0; otherwise the result is whatever sleep_microseconds
    // returns.
    const double r = x > 0.0 ? sleep_microseconds(x) : 0.0;
    value_release_typed(ws, v);
    value_set_scalar(v, r);
    return top;
}
