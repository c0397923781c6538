// Procedure calls from handlers (user_call.h).
#include "user_call.h"

#include "engine_global.h"
#include "error_numbers.h"
#include "executer.h"
#include "globals.h"
#include "opcodes.h"

namespace {

constexpr int MAX_DEPTH = 4095;

} // namespace

int procedure_pointer(WorkspaceInfo* ws, const ValueDescriptor* v, uint64_t* offset) {
    double x;
    if (type_code(v) == SCALAR)
        x = v->inl.d;
    else if (type_code(v) == MAT && v->rows == 1 && v->cols == 1 && !value_is_complex(v) && v->data)
        x = *static_cast<const double*>(v->data);
    else
        return ERR_TYPE_OR_ARGS;
    const int64_t p = truncate_to_int64(x);
    const GlobalSymbolTable* g = ws->globals;
    if (p < 64 || !g || p / 64 >= int64_t(g->count) || p % 64 != 0) return ERR_UNDEFINED_SYMBOL;
    const GlobalSymbolRecord* rec = global_symbol_record(ws, p);
    if (!rec) return ERR_UNDEFINED_SYMBOL;
    if (rec->kind != PROC) return ERR_NOT_CALLABLE;
    *offset = uint64_t(p);
    return 0;
}

PinnedFrame::PinnedFrame(ExecContext* ctx, int top)
    : ctx_(ctx), top_(ctx->frame->top), base_(ctx->frame->base) {
    ctx->frame->top = top;
    ctx->frame->base = top;
    sync_frame_bounds(ctx);
}

PinnedFrame::~PinnedFrame() {
    ctx_->frame->top = top_;
    ctx_->frame->base = base_;
    sync_frame_bounds(ctx_);
}

int run_user_procedure(const eigen::Call& c, uint64_t procedure, const ValueDescriptor* args,
                       int nargs, int* results) {
    ExecContext* ctx = c.ctx;
    *results = 0;
    if (ctx->call_depth >= MAX_DEPTH || ctx->frame_index >= MAX_FRAME_INDEX)
        return ERR_CALLS_TOO_DEEP;
    if (c.top + nargs + 1 >= int(c.ws->local_slot_limit)) return ERR_STACK_FULL;
    CallFrame& f = ctx->frames[ctx->frame_index + 1];
    f = CallFrame{};
    f.top = c.top;
    f.base = c.top;
    f.call_file = ctx->file_id;
    f.call_line = ctx->line;
    f.record = procedure;
    ++ctx->frame_index;
    for (int i = 0; i < nargs; ++i) {
        ValueDescriptor* slot = c.above(i + 1);
        *slot = args[i];
        slot->type = (slot->type & ~tw::NOT_OWNED) | tw::BORROWED;
    }
    // The two words of the nested run; the procedure returns behind the
    // call, onto AUTOSTOP.
    alignas(8) static const uint32_t program[2] = {uint32_t(CALLPROC), uint32_t(AUTOSTOP)};
    const auto* code = reinterpret_cast<const char*>(program);
    // The nested run moves the current position into the procedure; the
    // handler's statement keeps its own.
    const uint32_t file_id = ctx->file_id, line = ctx->line, src_line = ctx->src_line;
    const char* saved_block = ctx->block;
    ThreadRunState saved_keys = thread_run_state();
    ctx->block = code;
    int32_t top = c.top + nargs;
    const uint64_t resets = c.ws->resets;
    // The nested run ends on AUTOSTOP, which marks a run as ended well: that
    // is the call's end, not its caller's, whose status is put back.
    const int32_t status = ctx->run_status;
    const int r = exloop(saved_keys.workspace, saved_keys.program, ctx,
                         static_cast<cpd*>(saved_keys.program_record), code, sizeof program, code,
                         c.stack, c.holder, &top);
    ctx->block = saved_block;
    ctx->file_id = file_id;
    ctx->line = line;
    ctx->src_line = src_line;
    thread_run_state() = saved_keys;
    const bool reset = c.ws->resets != resets;
    // A reset ends the caller's run as the statement ends a plain one:
    // `system`, which asks the host to end, as a run that ended well, `new`
    // with the run's own status.
    ctx->run_status = reset && c.ws->exit_requested ? 1 : status;
    if (r != EXLOOP_FINISHED || reset) {
        // A failed call, or one that reset the workspace, may leave its
        // frame behind.
        if (ctx->frame_index > 0 && &ctx->frames[ctx->frame_index] == &f) --ctx->frame_index;
        if (reset) return USER_CALL_RESET_WORKSPACE;
        return r ? r : ERR_INTERNAL;
    }
    *results = top > c.top ? top - c.top : 0;
    return 0;
}

void release_results(const eigen::Call& c, int results) {
    for (int i = 1; i <= results; ++i) value_release_typed(c.ws, c.above(i));
}
