// The run's trap and trace words (the trap and trace statements, trapchk)
// and detl, the determinant the run's last factorising operation left.
#include <cstdlib>

#include "errors.h"
#include "print.h"
#include "state/state_intrinsics.h"

namespace {

// An operand as an unsigned 32-bit word: a scalar's value, else the first
// word of its data, truncated toward zero.
uint32_t flag_operand(const ValueDescriptor* v) {
    double x = 0.0;
    if (type_code(v) == SCALAR)
        x = v->inl.d;
    else if (v->data && v->count)
        x = static_cast<const double*>(v->data)[0];
    return static_cast<uint32_t>(static_cast<uint64_t>(truncate_to_int64(x)));
}

// trap and trace: the whole word, or the bits of a mask. Another operand
// count is reported and the statement goes on.
int set_flag_word(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
                  uint32_t* word) {
    const int base = ctx->frame->top;
    if (top - base == 2) {
        const uint32_t value = flag_operand(&stack[top - 1]), mask = flag_operand(&stack[top]);
        *word = (*word & ~mask) | (value & mask);
    } else if (top - base == 1) {
        *word = flag_operand(&stack[top]);
    } else {
        post_runtime_error(ctx, nullptr, ERR_BAD_EXPRESSION, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
    }
    return op_call(ws, stack, ctx->frame, top);
}

// trapchk's mask: values of 2^63 and more lose 2^63 first.
uint32_t mask_of(double x) {
    if (x >= 9223372036854775808.0) x -= 9223372036854775808.0;
    return static_cast<uint32_t>(static_cast<uint64_t>(truncate_to_int64(x)));
}

} // namespace

int stmt_trap(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top) {
    return set_flag_word(ws, ctx, stack, top, &ctx->trap);
}

int stmt_trace(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top) {
    return set_flag_word(ws, ctx, stack, top, &ctx->trace_flags);
}

int intrinsic_trapchk(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.d = static_cast<double>(ctx->trap & mask_of(v->inl.d));
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(v) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const double x = static_cast<const double*>(v->data)[0];
    value_release(ws, v);
    value_set_scalar(v, static_cast<double>(ctx->trap & mask_of(x)));
    return top;
}

int intrinsic_detl(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    if (top + 1 >= ws->local_slot_limit)
        return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    ValueDescriptor* r = &stack[top + 1];
    const LastDeterminant& det = ctx->last_determinant;
    if (!det.is_complex) {
        value_set_scalar(r, det.real);
        return top + 1;
    }
    auto* d = static_cast<double*>(malloc(2 * sizeof(double)));
    if (!d) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    d[0] = det.real;
    d[1] = det.imag;
    value_set_matrix(r, d, 1, 1);
    r->type |= tw::COMPLEX;
    r->count = 2;
    return top + 1;
}
