// Conditional branches of if, while and until, gosub and return, and stop.
// Each branch word is followed by a signed 64-bit jump distance at the next
// 8-byte boundary, counted from that slot.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "errors.h"
#include "engine_global.h"
#include "executer.h"
#include "flow.h"
#include "interrupt.h"
#include "opcodes.h"
#include "reset_services.h"
#include "source_files.h"
#include "settings_word.h"

namespace {

int64_t read_distance(const char* slot) {
    int64_t d;
    std::memcpy(&d, slot, 8);
    return d;
}

// Jumps (take) or continues behind the slot; the operand is consumed.
int finish_branch(WorkspaceInfo* ws, ValueDescriptor* stack, const char** code, const char* slot,
                  bool take, int top) {
    *code = take ? slot + read_distance(slot) : slot + 8;
    if (value_owns_data(&stack[top]) && stack[top].data) value_release_typed(ws, &stack[top]);
    return top - 1;
}

// The truth of an if condition: 1 true, 0 false, or minus an error number.
int if_truth(ValueDescriptor* v) {
    switch (type_code(v)) {
    case SCALAR:
        return v->inl.d != 0 ? 1 : 0; // a NaN, missing values included, is true
    case ARRAY: {
        // The array becomes a matrix in place, so the consumed slot frees the
        // converted data.
        const int err = array_to_matrix(v);
        if (err) return err == ERR_NO_MEMORY ? -ERR_NO_MEMORY : -ERR_ARRAY_BOOLEAN_CONFORM;
        [[fallthrough]];
    }
    case MAT:
        if (v->rows != 1 || v->cols != 1 || !v->data) return -ERR_NOT_SCALAR;
        return *static_cast<const double*>(v->data) != 0 ? 1 : 0;
    default:
        return -ERR_TYPE_MISMATCH;
    }
}

// The truth of a while or until condition: the first data word of any 1x1 value.
int loop_truth(const ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return v->inl.d != 0 ? 1 : 0;
    if (v->rows != 1 || v->cols != 1 || !v->data) return -ERR_NOT_SCALAR;
    double x;
    std::memcpy(&x, v->data, 8);
    return x != 0 ? 1 : 0;
}

int loop_branch(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                const CallFrame* frame, const char** code, int top, bool until) {
    // The word after the test is the exit GOTO; the slot follows it.
    const char* slot = code_align8(*code + 4);
    if (top != frame->top + 1) {
        *code = slot;
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int t = loop_truth(&stack[top]);
    if (t < 0) {
        *code = slot;
        return raise_error(ws, stack, hash, top, -t);
    }
    return finish_branch(ws, stack, code, slot, until ? t == 1 : t == 0, top);
}

} // namespace

int branch_if(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
              const CallFrame* frame, const char** code, int top) {
    const char* slot = code_align8(*code);
    if (top != frame->top + 1) {
        *code = slot;
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int t = if_truth(&stack[top]);
    if (t < 0) {
        *code = slot;
        return raise_error(ws, stack, hash, top, -t);
    }
    return finish_branch(ws, stack, code, slot, t == 0, top);
}

int branch_while(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                 const CallFrame* frame, const char** code, int top) {
    return loop_branch(ws, stack, hash, frame, code, top, false);
}

int branch_until(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                 const CallFrame* frame, const char** code, int top) {
    return loop_branch(ws, stack, hash, frame, code, top, true);
}

int op_gosub(WorkspaceInfo* ws, ExecContext* ctx, const char** code) {
    (void)ws;
    if (ctx->gosub_depth + 1 >= GOSUB_RETURN_COUNT) {
        post_runtime_error(ctx, nullptr, ERR_GOSUB_TOO_DEEP, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return -1;
    }
    const int depth = ++ctx->gosub_depth;
    const char* slot = code_align8(*code);
    // Return positions are kept relative to the running block, which stays
    // the same within one procedure invocation.
    ctx->gosub_returns[depth] = uint64_t(slot + 8 - ctx->block);
    *code = slot + read_distance(slot);
    return 0;
}

int op_return(WorkspaceInfo* ws, ExecContext* ctx, const char** code) {
    (void)ws;
    const int32_t floor = ctx->call_depth > 0 ? ctx->levels[ctx->call_depth].gosub_depth : 0;
    if (ctx->gosub_depth <= floor) {
        post_runtime_error(ctx, nullptr, ERR_RETURN_WITHOUT_GOSUB, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return -1;
    }
    *code = ctx->block + ctx->gosub_returns[ctx->gosub_depth--];
    return 0;
}

int op_stop(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
            const char** code, int top) {
    set_run_interrupt(ctx, RUN_ENDED_STOP);
    setting_write(ws->screen_on, 1);
    const char* pc = *code;
    uint32_t word = code_read_u32(pc);
    bool message, traceback;
    if (word != 0) {
        message = ctx->line != 0;
        traceback = true;
    } else {
        const uint32_t flags = code_read_u32(pc);
        message = (flags & 1) && ctx->line != 0;
        traceback = (flags & 2) != 0;
    }
    if (message) {
        char file[1024] = "";
        source_file_name(ws->source_files, int(ctx->file_id), file);
        char text[1200];
        std::snprintf(text, sizeof text, "Execution stopped in line %d of %s\n", int(ctx->line),
                      file);
        print_message(text);
    }
    if (traceback) report_active_call(ws, ctx, 0);
    ctx->run_status = 1;
    *code = pc;
    set_thread_error(ERR_STOP);
    return raise_error(ws, stack, hash, top, 0);
}
