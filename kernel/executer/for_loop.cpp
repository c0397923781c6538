// Counted loops: the loop state of each static nesting level lives in a
// table of the execution context (one per call depth, which every invocation
// at that depth reuses), so an iteration costs an addition, a comparison and
// a jump.
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "executer.h"
#include "flow.h"
#include "executer/hot_words.h"

namespace {

using hot::loop_ended;
inline int64_t distance_at(const char* slot) {
    return hot::loop_distance_at(slot);
}

} // namespace

double for_loop_operand(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return v->inl.d;
    double x = 0;
    if (v->data) std::memcpy(&x, v->data, 8);
    if (value_owns_data(v) && v->data) value_release_typed(ws, v);
    return x;
}

int op_iterinit(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top, const char** code) {
    if (!ctx->for_table) {
        ctx->for_table =
            static_cast<ForLoopEntry*>(std::calloc(FOR_LOOP_TABLE_ENTRIES, sizeof(ForLoopEntry)));
        if (!ctx->for_table) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    const char* pc = *code;
    const uint32_t level = code_read_u32(pc);
    ctx->for_level = int32_t(level);
    if (top != ctx->frame->top + 3) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (level >= uint32_t(FOR_LOOP_TABLE_ENTRIES))
        return raise_error(ws, stack, hash, top, ERR_FOR_TOO_DEEP);
    ForLoopEntry& e = ctx->for_table[level];
    e.counter = for_loop_operand(ws, &stack[top - 2]);
    e.stop = for_loop_operand(ws, &stack[top - 1]);
    e.step = for_loop_operand(ws, &stack[top]);
    const char* slot = code_align8(pc);
    if (!(e.step > 0) && !(e.step < 0)) {
        post_runtime_error(ctx, nullptr, ERR_ZERO_STEP, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return -1;
    }
    if (loop_ended(e)) {
        ctx->for_level = int32_t(level) - 1;
        *code = slot + distance_at(slot);
    } else {
        *code = slot + 8;
    }
    return ctx->frame->top;
}

const char* op_iterate(ExecContext* ctx, const char* code) {
    return hot::iterate(ctx, code);
}

const char* op_enditer(ExecContext* ctx, const char* code) {
    ForLoopEntry& e = ctx->for_table[ctx->for_level];
    e.counter += e.step;
    const char* slot = code_align8(code);
    const char* head = code_align8(slot + distance_at(slot));
    if (loop_ended(e)) {
        --ctx->for_level;
        return head + distance_at(head);
    }
    return head + 8;
}

const char* op_iterbreak(ExecContext* ctx, const char* code) {
    const char* slot = code_align8(code);
    const char* head = slot + distance_at(slot);
    --ctx->for_level;
    return head + distance_at(head);
}

int op_iterval(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
               const char** code, int top) {
    if (hot::stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    hot::put_loop_value(ctx, &stack[top + 1], *code);
    return top + 1;
}

void release_loop_tables(ExecContext* ctx) {
    std::free(ctx->for_table);
    ctx->for_table = nullptr;
    // A run that failed inside procedures leaves their callers' tables
    // saved; the depths that ran procedures keep their tables for reuse.
    for (int d = ctx->call_depth; d > 0; --d) {
        std::free(ctx->levels[d].for_table);
        ctx->levels[d].for_table = nullptr;
    }
    // Levels above level_high never held a table.
    for (int d = 0; d <= ctx->level_high && d < CALL_LEVEL_COUNT; ++d) {
        std::free(ctx->levels[d].depth_table);
        ctx->levels[d].depth_table = nullptr;
    }
}
