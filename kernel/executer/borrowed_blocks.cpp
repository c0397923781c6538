// A variable that lets go of a heap block which a live slot of the operand
// stack still borrows (a procedure's argument pushed from a global, say):
// the block passes to that slot instead of being freed, so that the slot
// reads what it was given until its frame or its expression is done.
#include "df_metadata.h"
#include "engine_global.h"
#include "executer.h"
#include "executer/hot_words.h"
#include "strucsup.h"

namespace {

// The call depth whose frame holds slot i among its arguments and locals,
// or 0 for a slot between frames (an operand that an expression or a
// handler holds) and for the main level's. Frames lie in the stack in call
// order, the running one highest.
int owner_level(const ExecContext* ctx, int i) {
    const CallFrame* f = ctx->frame;
    for (int k = ctx->call_depth; k >= 1 && f; --k) {
        if (i > f->top) return 0;
        if (i > f->base) return k;
        f = ctx->levels[k].caller_frame;
    }
    return 0;
}

} // namespace

bool hand_block_to_borrower(WorkspaceInfo* ws, const ExecContext* ctx, ValueDescriptor* stack,
                            int top, const ValueDescriptor* v) {
    const void* block = v->data;
    if (!block || !stack || type_code(v) == SCALAR) return false;
    for (int i = 0; i <= top; ++i) {
        ValueDescriptor* s = &stack[i];
        if (s == v || !block_borrowed(s, s, block)) continue;
        const ExecContext* run = ctx ? ctx : thread_run_state().context;
        const int level = run ? owner_level(run, i) : 0;
        s->type &= ~hot::OWNERSHIP_AND_LEVEL;
        if (level) hot::mark_for_depth(s, level);
        if (value_has_metadata(s)) metainfo_retain(ws, value_metainfo_key(s));
        return true;
    }
    return false;
}

void hand_member_blocks_to_borrowers(WorkspaceInfo* ws, const ExecContext* ctx,
                                     ValueDescriptor* stack, int top, ValueDescriptor* v) {
    if (type_code(v) != GSTRUCT || !v->data) return;
    auto* slots = static_cast<StructMemberSlot*>(v->data);
    const uint64_t n = v->count / STRUCT_SLOT_WORDS;
    for (uint64_t i = 0; i < n; ++i) {
        ValueDescriptor* m = &slots[i].value;
        if (slots[i].type == SCALAR || !m->data) continue;
        if (slots[i].type == GSTRUCT) {
            if (!hand_block_to_borrower(ws, ctx, stack, top, m))
                hand_member_blocks_to_borrowers(ws, ctx, stack, top, m);
            else
                m->data = nullptr;
            continue;
        }
        if (!hand_block_to_borrower(ws, ctx, stack, top, m)) continue;
        // The borrower holds the column metadata now: the member's hold goes.
        if (value_has_metadata(m)) metainfo_release(ws, value_metainfo_key(m));
        m->data = nullptr;
    }
}
