// Running a compiled program once: a fresh execution context, the executer
// over the program's code, and the clean-up after it; and the private copy
// of a context that a worker thread runs on.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "compiler.h"
#include "enorvik.h"
#include "executer.h"
#include "executer/kept_blocks.h"
#include "executer/thread_ops.h"
#include "flow.h"
#include "strucsup.h"

namespace {

// Residual tolerance of the iterative sparse solve at the start of a run.
constexpr double SPARSE_SOLVE_TOLERANCE = 1e-14;

// The blocks of finished tasks' contexts: a copy writes what it copies and
// the rest is written before it is read, whatever the block held before.
KeptBlocks g_context_blocks;

} // namespace

void exec_context_start(ExecContext* ctx, ProgramHandle_struct* ph, WorkspaceInfo* ws,
                        int32_t* exit_status) {
    std::memset(ctx, 0, sizeof(ExecContext));
    ctx->program = ph;
    ctx->ws = ws;
    ctx->interrupt_flag = exit_status;
    ctx->sparse_solve_tol = SPARSE_SOLVE_TOLERANCE;
    if (ws) {
        ctx->crout_tol = ws->crout_tol;
        ctx->chol_tol = ws->chol_tol;
        ctx->imag_tolerance = ws->imag_tolerance_setting;
    }
}

ExecContext* exec_context_copy(const ExecContext* parent) {
    return exec_context_copy_into(nullptr, parent);
}

void exec_context_recycle(ExecContext* ctx) {
    if (!ctx) return;
    ForLoopEntry* const table = ctx->for_table;
    ctx->for_table = nullptr;
    release_loop_tables(ctx);
    ctx->for_table = table;
}

ExecContext* exec_context_copy_into(ExecContext* reuse, const ExecContext* parent) {
    // Only what is in use is copied: the gosub returns up to the current
    // depth, the frames up to the newest one and the call levels up to the
    // deepest one reached. A return entry is written by the gosub that
    // pushes it, a frame when it is set up and a level when a call first
    // reaches it, so the rest of the block is never read before it is
    // written. (The return entries alone are 8 KB, more than the rest of a
    // task's copy at the main level.)
    // A reused block brings its loop table along, which the copy's own
    // loop table becomes.
    ForLoopEntry* table = reuse ? reuse->for_table : nullptr;
    auto* copy = reuse;
    if (!copy) copy = static_cast<ExecContext*>(g_context_blocks.take(sizeof(ExecContext)));
    if (!copy) copy = static_cast<ExecContext*>(std::malloc(sizeof(ExecContext)));
    if (!copy) return nullptr;
    const auto* from = reinterpret_cast<const char*>(parent);
    auto* to = reinterpret_cast<char*>(copy);
    auto copy_range = [&](size_t begin, size_t end) {
        std::memcpy(to + begin, from + begin, end - begin);
    };
    // Everything but the parent's own interrupt word, which the copies share
    // through interrupt_flag and which running tasks may be writing now.
    constexpr size_t word = offsetof(ExecContext, own_interrupt);
    constexpr size_t rest = word + sizeof parent->own_interrupt;
    constexpr size_t returns = offsetof(ExecContext, gosub_returns);
    constexpr size_t bounds = offsetof(ExecContext, frame_bounds);
    constexpr size_t frames = offsetof(ExecContext, frames);
    constexpr size_t levels = offsetof(ExecContext, levels);
    static_assert(bounds == returns + sizeof parent->gosub_returns);
    copy_range(0, word);
    copy_range(rest, returns);
    // Entries 1 ... gosub_depth are the pending returns (entry 0 is unused).
    const int returns_used = parent->gosub_depth < 0                    ? 0
                             : parent->gosub_depth >= GOSUB_RETURN_COUNT ? GOSUB_RETURN_COUNT
                                                                         : parent->gosub_depth + 1;
    copy_range(returns, returns + size_t(returns_used) * sizeof parent->gosub_returns[0]);
    copy_range(bounds, frames);
    const int frames_used = parent->frame_index < 0                   ? 0
                            : parent->frame_index >= CALL_FRAME_COUNT ? CALL_FRAME_COUNT
                                                                      : parent->frame_index + 1;
    copy_range(frames, frames + size_t(frames_used) * sizeof(CallFrame));
    const int levels_used = parent->level_high < 0                   ? 1
                            : parent->level_high >= CALL_LEVEL_COUNT ? CALL_LEVEL_COUNT
                                                                     : parent->level_high + 1;
    copy_range(levels, levels + size_t(levels_used) * sizeof(CallLevelSave));
    copy_range(levels + sizeof parent->levels, sizeof(ExecContext));
    copy->own_interrupt = 0;
    // Pointers into the parent's own frame stack move to the same places in
    // the copy's; the worker must never write into its parent's frames.
    auto rebase = [&](CallFrame* f) -> CallFrame* {
        if (f >= parent->frames && f < parent->frames + CALL_FRAME_COUNT)
            return copy->frames + (f - parent->frames);
        return f;
    };
    copy->frame = rebase(parent->frame);
    for (int d = 0; d < levels_used; ++d)
        copy->levels[d].caller_frame = rebase(copy->levels[d].caller_frame);
    if (parent->bounds == &parent->frame_bounds) copy->bounds = &copy->frame_bounds;
    // The loop table is the copy's own: the entries in use, in a full block.
    copy->for_table = nullptr;
    for (int d = 0; d < levels_used; ++d)
        copy->levels[d].for_table = copy->levels[d].depth_table = nullptr;
    if (parent->for_table) {
        const int used = parent->for_level + 1 < 0 ? 0
                         : parent->for_level + 1 > FOR_LOOP_TABLE_ENTRIES
                             ? FOR_LOOP_TABLE_ENTRIES
                             : parent->for_level + 1;
        if (table) {
            // As fresh as a new one: the entries beyond the parent's are
            // zero, whatever the earlier copy left there.
            std::memset(table + used, 0, size_t(FOR_LOOP_TABLE_ENTRIES - used) * sizeof(ForLoopEntry));
        } else {
            table = static_cast<ForLoopEntry*>(
                std::calloc(FOR_LOOP_TABLE_ENTRIES, sizeof(ForLoopEntry)));
            if (!table) {
                g_context_blocks.keep(copy, sizeof(ExecContext));
                return nullptr;
            }
        }
        copy->for_table = table;
        if (used > 0) std::memcpy(table, parent->for_table, size_t(used) * sizeof(ForLoopEntry));
    } else {
        std::free(table);
    }
    return copy;
}

void exec_context_free(ExecContext* ctx) {
    if (!ctx) return;
    release_loop_tables(ctx);
    g_context_blocks.keep(ctx, sizeof(ExecContext));
}

int run_program(ProgramHandle_struct* ph, ValueDescriptor* stack, tbbAddressHash* holder,
                uint32_t* top, FILE* profile) {
    ProgramInfo_struct* info = ph ? ph->info : nullptr;
    if (!info || !info->cpd || !info->workspace) return EXLOOP_FAILED;
    // The program information keeps the compiled-program record under an
    // opaque name; it is this compiler's record.
    cpd* cp = reinterpret_cast<cpd*>(info->cpd);
    WorkspaceHandle_struct* wh = info->workspace;
    WorkspaceInfo* ws = wh->info;
    // A failed compilation keeps no program (its size is 0): nothing runs.
    // A loaded workspace has no code either, but its load was the whole run.
    if (!cp->base || cp->program_size == 0)
        return cp->workspace_only ? EXLOOP_FINISHED : EXLOOP_FAILED;

    // The context is large (its frame stack is inline), so it lives on the
    // heap rather than on the running thread's stack.
    std::unique_ptr<ExecContext> ctx(new (std::nothrow) ExecContext);
    if (!ctx) return EXLOOP_FAILED;
    int32_t exit_status = 0;
    exec_context_start(ctx.get(), ph, ws, &exit_status);
    ctx->profile_stream = profile;

    int32_t t = int32_t(*top);
    int result = exloop_run(wh, info, ctx.get(), cp, cp->base, cp->program_size, cp->base, stack,
                            holder, &t);
    release_loop_tables(ctx.get());

    // Structures the program defined become visible to the host.
    if (ws && ws->structs)
        if (StructDefList* defs = struct_defs_working(ws)) struct_defs_publish(ws, defs);
    *top = t < 0 ? 0 : uint32_t(t);
    return result;
}
