// The clock and thread queries (timeutc, date, time, threadself), the wait
// of sleep and the emptiness test isempty.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "enorvik.h"
#include "errors.h"
#include "interrupt.h"
#include "state/state_intrinsics.h"

namespace {

// The local broken-down time of now, with its milliseconds.
void local_now(struct tm* lt, int* ms) {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t s = ts.tv_sec;
    localtime_r(&s, lt);
    *ms = static_cast<int>(ts.tv_nsec / 1000000);
}

int four_values(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                const double (&x)[4]) {
    auto* d = static_cast<double*>(malloc(4 * sizeof(double)));
    if (!d) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int k = 0; k < 4; ++k) d[k] = x[k];
    value_set_matrix(&stack[top + 1], d, 4, 1);
    return top + 1;
}

bool stack_room(const WorkspaceInfo* ws, int top) {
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
    struct tm lt {};
    int ms = 0;
    local_now(&lt, &ms);
    const double hundredths =
        360000.0 * lt.tm_hour + 6000.0 * lt.tm_min + 100.0 * lt.tm_sec + ms / 10.0;
    return four_values(ws, stack, holder, top,
                       {double(lt.tm_year + ws->date_base_year), double(lt.tm_mon + 1),
                        double(lt.tm_mday), hundredths});
}

int intrinsic_time(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t*, int top) {
    if (!stack_room(ws, top)) return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    struct tm lt {};
    int ms = 0;
    local_now(&lt, &ms);
    return four_values(ws, stack, holder, top,
                       {double(lt.tm_hour), double(lt.tm_min), double(lt.tm_sec), double(ms / 10)});
}

int intrinsic_threadself(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const uint32_t*, int top) {
    if (!stack_room(ws, top)) return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    char text[32];
    const unsigned long id = static_cast<unsigned long>(current_thread_id());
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
        v->inl.d = 0.0;
        return top;
    case MAT:
    case SPARSEMAT:
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        r = (v->type & tw::EMPTY) ? 1.0 : 0.0;
        break;
    case STRING:
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        r = v->cols <= 1 ? 1.0 : 0.0;
        break;
    case STRARRAY:
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        r = v->rows == 1 && v->cols == 1 && value_string_length_at(v, 0) == 0 ? 1.0 : 0.0;
        break;
    default:
        if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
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
    if (!(x >= 0.0 && x <= 2147483647.0))
        return raise_error(ws, stack, holder, top, ERR_ARGUMENT_OUT_OF_RANGE);
    double r = 0.0;
    if (x > 0.0) {
        const double us = std::ceil(x * 1e6);
        struct timespec ts;
        ts.tv_sec = static_cast<time_t>(us / 1e6);
        ts.tv_nsec = static_cast<long>((us - double(ts.tv_sec) * 1e6) * 1000.0);
        if (nanosleep(&ts, nullptr) != 0) r = -1.0;
    }
    value_release_typed(ws, v);
    value_set_scalar(v, r);
    return top;
}
