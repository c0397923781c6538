// The steps every linear-algebra handler repeats before it works on its
// operands: the call record, the operand count against the frame base,
// scalar promotion, an own copy of borrowed data, and the slice layout of
// N-dimensional operands that must hold square slices.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "errors.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

namespace la {

// Missing codes a trapped failure leaves in the result slot.
constexpr uint32_t TRAP_INV_SINGULAR = 50;

// A handler's call record: the operand stack, its top slot x, and the
// failure that posts number at that top. Handlers with more to say derive
// from it.
struct Frame {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    ValueDescriptor* stack;
    tbbAddressHash* holder;
    int top;
    ValueDescriptor* x() const { return &stack[top]; }
    int fail(int number) const { return raise_error(ws, stack, holder, top, number); }
};

// The record of a handler with two operands, a on top and b below it; done
// frees a and leaves the result in b's slot.
struct PairFrame : Frame {
    ValueDescriptor* b() const { return &stack[top - 1]; }
    ValueDescriptor* a() const { return &stack[top]; }
    int done() const {
        value_release(ws, a());
        return top - 1;
    }
};

// n doubles, uninitialised or zeroed, and at least one so that an empty
// result still owns a buffer; null when out of memory.
inline double* alloc_doubles(uint64_t n) {
    return static_cast<double*>(std::malloc(size_t(n ? n : 1) * sizeof(double)));
}
inline double* alloc_zeroed(uint64_t n) {
    return static_cast<double*>(std::calloc(size_t(n ? n : 1), sizeof(double)));
}

// True when fewer than k operands lie above the frame base.
inline bool operands_missing(const ExecContext* ctx, int top, int k) {
    return ctx->frame->top >= top - k + 1;
}

// A SCALAR becomes an owned 1 x 1 MAT; 0, or 30 (the slot then unchanged).
int promote_operand(ValueDescriptor* v);

// A slot borrowing its data gets its own copy (count words); 0, or 30 with
// the slot unchanged.
int make_operand_owned(ValueDescriptor* v);

// Where the square slices of an ARRAY lie: n x n elements each, `slices` of
// them, the first at elements.
struct SquareSlices {
    int64_t n;
    int64_t slices;
    double* elements;
};

// d = 1: the one order must be 1 (533); d = 2: both orders equal (532);
// d >= 3: the two trailing orders equal as integers (531), the leading
// orders' integer parts multiplied into the slice count. 0 or the number.
int square_slice_layout(const ValueDescriptor* v, SquareSlices* out);

// The double whose upper 16 bits, sign cleared, exceed 0x7FF0: a missing
// value or a quiet NaN, not an infinity.
bool is_missing_or_nan(double x);

// The reciprocal of a scalar, with +0 giving +Inf and -0 giving -Inf by the
// sign bit (no division by zero).
double reciprocal_signed(double x);

} // namespace la
