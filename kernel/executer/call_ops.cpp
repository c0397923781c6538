// The CALL and CALL_LOC opcodes: discarding what a procedure call left on the
// operand stack, and starting a call through a procedure pointer held in a
// local variable.
#include <cmath>
#include <cstring>

#include "errors.h"
#include "opcodes.h"
#include "print.h"

int op_call(WorkspaceInfo* ws, ValueDescriptor* stack, const CallFrame* frame, int top) {
    const int base = frame->top;
    for (int i = top; i > base; --i) {
        ValueDescriptor* v = &stack[i];
        if (!value_owns_data(v) || !v->data) continue;
        const uint32_t code = type_code(v);
        // Scalars hold nothing; slots of operand forms (20 and up, other
        // than structures and sparse matrices) hold no data of their own.
        if (code == SCALAR) continue;
        if (code < GSTRUCT || code == GSTRUCT || code == SPARSEMAT) value_release_typed(ws, v, 1);
    }
    return top > base ? base : top;
}

int op_call_loc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int base,
                const char** cursor, int top) {
    tbbAddressHash* holder = ctx ? ctx->freed_holder : nullptr;
    uint32_t k;
    memcpy(&k, *cursor, sizeof k);
    const ValueDescriptor* v = &stack[int64_t(base) + k];

    double x;
    if (type_code(v) == SCALAR) {
        x = v->inl.d;
    } else {
        if (v->rows == 0 || !v->data)
            return raise_error(ws, stack, holder, top, ERR_INVALID_LOCAL_POINTER);
        x = *static_cast<const double*>(v->data);
    }
    // A procedure pointer is the byte offset of a 64-byte global record.
    if (!(x >= 0.0 && x < 9007199254740992.0))
        return raise_error(ws, stack, holder, top, ERR_INVALID_POINTER);
    const int64_t p = static_cast<int64_t>(x);
    if (p % 64 != 0) return raise_error(ws, stack, holder, top, ERR_INVALID_POINTER);

    // The call through the pointer sets up a frame as a direct call does: the
    // arguments that follow are pushed above it and the call enters it.
    if (!ctx) return internal_executer_error(ws, CALL_LOC);
    if (ctx->frame_index > MAX_FRAME_INDEX) return raise_error(ws, stack, holder, top, ERR_CALLS_TOO_DEEP);
    CallFrame& frame = ctx->frames[++ctx->frame_index];
    frame = CallFrame{};
    frame.top = top;
    frame.base = top;
    frame.call_file = ctx->file_id;
    frame.call_line = ctx->line;
    frame.record = static_cast<uint64_t>(p);
    *cursor += 4;
    return top;
}
