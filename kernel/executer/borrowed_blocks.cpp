// A variable that lets go of a heap block which a live slot of the operand
// stack still borrows (a procedure's argument pushed from a global, say):
// the block passes to that slot instead of being freed, so that the slot
// reads what it was given until its frame or its expression is done.
#include <atomic>
#include <cstddef>
#include <vector>

#include "df_metadata.h"
#include "engine_global.h"
#include "executer.h"
#include "executer/hot_words.h"
#include "globals.h"
#include "strucsup.h"

namespace {

bool borrows(const ValueDescriptor* s, const void* block) {
    return s->data == block && (s->type & tw::NOT_OWNED) &&
           !(s->type & (tw::REFERENCE | tw::TARGET)) && type_code(s) != SCALAR;
}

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

// Whether block is the data of one of structure v's members, at any depth.
bool member_block(const ValueDescriptor* v, const void* block) {
    const auto* slots = static_cast<const StructMemberSlot*>(v->data);
    const uint64_t n = v->count / STRUCT_SLOT_WORDS;
    for (uint64_t i = 0; i < n; ++i) {
        const ValueDescriptor* m = &slots[i].value;
        if (slots[i].type == SCALAR || !m->data) continue;
        if (m->data == block) return true;
        if (slots[i].type == GSTRUCT && member_block(m, block)) return true;
    }
    return false;
}

// Whether slot s holds block, or (block being structure v's) one of its
// member blocks, without owning it.
bool holds_part(const ValueDescriptor* s, const ValueDescriptor* v, const void* block) {
    if (!s->data || !(s->type & tw::NOT_OWNED) || (s->type & (tw::REFERENCE | tw::TARGET)) ||
        type_code(s) == SCALAR)
        return false;
    return s->data == block || (type_code(v) == GSTRUCT && member_block(v, s->data));
}

// Slot s (stack index i) takes the block it points at as its own: an
// argument or local of its frame's level, or an owned operand between
// frames; it holds the column metadata of a dataframe as any owner does.
void take_block(WorkspaceInfo* ws, const ExecContext* run, ValueDescriptor* s, int i) {
    const int level = run ? owner_level(run, i) : 0;
    s->type &= ~hot::OWNERSHIP_AND_LEVEL;
    if (level) hot::mark_for_depth(s, level);
    if (value_has_metadata(s)) metainfo_retain(ws, value_metainfo_key(s));
}

// Before v's block passes to slot owner: each other slot of stack[0 .. top]
// that holds the block or one of its member blocks (one global given twice,
// `p(x, x)`; a member and the structure; a member and the same member
// through a pointer) gets a copy of its own, owned as the owner's block is,
// so that nothing the owner does to its block (an assignment that frees it,
// an element store in place) reaches them. False when memory ran out: the
// slots not copied still borrow the block, which then must stay nobody's
// (left unfreed).
bool copy_for_other_borrowers(WorkspaceInfo* ws, const ExecContext* run, ValueDescriptor* stack,
                              int top, const ValueDescriptor* v, int owner) {
    bool all = true;
    for (int j = 0; j <= top; ++j) {
        ValueDescriptor* s = &stack[j];
        if (j == owner || s == v || !holds_part(s, v, v->data)) continue;
        if (value_take_own_copy(ws, s)) {
            all = false;
            continue;
        }
        // The copy is an owned operand now; take_block gives it its frame's
        // level and its own metadata hold.
        take_block(ws, run, s, j);
    }
    return all;
}

} // namespace

[[gnu::noinline]] bool block_borrowed(const ValueDescriptor* first, const ValueDescriptor* last,
                                     const void* block) {
    for (const ValueDescriptor* s = first; s <= last; ++s)
        if (borrows(s, block)) return true;
    return false;
}

bool hand_block_to_borrower(WorkspaceInfo* ws, const ExecContext* ctx, ValueDescriptor* stack,
                            int top, const ValueDescriptor* v) {
    const void* block = v->data;
    if (!block || !stack || type_code(v) == SCALAR) return false;
    for (int i = 0; i <= top; ++i) {
        ValueDescriptor* s = &stack[i];
        if (s == v || !borrows(s, block)) continue;
        const ExecContext* run = ctx ? ctx : thread_run_state().context;
        // One owner only: the block (with, for a structure, its member
        // blocks) becomes slot i's, which may free it or write into it as
        // its own; so every other slot that holds it goes on in a copy.
        if (!copy_for_other_borrowers(ws, run, stack, top, v, i)) return true;
        take_block(ws, run, s, i);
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

bool unshare_borrowed_structure(WorkspaceInfo* ws, const ExecContext* ctx, ValueDescriptor* stack,
                                int top, ValueDescriptor* v, const ValueDescriptor* skip) {
    if (type_code(v) != GSTRUCT || !v->data || !stack) return true;
    bool lent = false;
    for (int i = 0; i <= top && !lent; ++i) {
        const ValueDescriptor* s = &stack[i];
        if (s == v || s == skip || !s->data || type_code(s) == SCALAR ||
            !(s->type & tw::NOT_OWNED) || (s->type & (tw::REFERENCE | tw::TARGET)))
            continue;
        lent = s->data == v->data || member_block(v, s->data);
    }
    if (!lent) return true;
    ValueDescriptor old = *v;
    const uint32_t marks = v->type & tw::NOT_OWNED;
    if (struct_value_copy(ws, v)) return false;
    v->type = (v->type & ~tw::NOT_OWNED) | marks;
    if (!hand_block_to_borrower(ws, ctx, stack, top, &old)) {
        hand_member_blocks_to_borrowers(ws, ctx, stack, top, &old);
        struct_value_free(ws, &old);
    }
    return true;
}

// ---- Globals lent to a running procedure (executer.h).

namespace {

// The marks of all threads, and the records that this thread has marked
// (each with the tag of the context that marked it last), in the order of
// their marks: a run drops those made since it began (drop_lent_since).
struct LentRecord {
    GlobalSymbolRecord* rec;
    uint32_t tag;
};
std::atomic<uint64_t> g_lent_globals{0};
thread_local std::vector<LentRecord> t_lent;
// The record whose block this thread's words' call lent last, while marked.
thread_local GlobalSymbolRecord* t_last_lent = nullptr;

void unmark(std::size_t k) {
    const LentRecord m = t_lent[k];
    t_lent.erase(t_lent.begin() + std::ptrdiff_t(k));
    uint32_t tag = m.tag;
    __atomic_compare_exchange_n(&m.rec->lender, &tag, 0u, false, __ATOMIC_RELAXED,
                                __ATOMIC_RELAXED);
    if (t_last_lent == m.rec) t_last_lent = nullptr;
    __atomic_fetch_sub(&m.rec->lent, 1, __ATOMIC_RELAXED);
    g_lent_globals.fetch_sub(1, std::memory_order_relaxed);
}

// This thread's mark on rec goes, if it has one.
void unlend(GlobalSymbolRecord* rec) {
    for (std::size_t k = 0; k < t_lent.size(); ++k)
        if (t_lent[k].rec == rec) return unmark(k);
}

bool lendable(const ValueDescriptor* v) {
    const uint32_t code = v->type & (tw::TYPE_MASK | tw::NOT_OWNED);
    return v->data && (code == (tw::BORROWED | MAT) || code == (tw::BORROWED | ARRAY) ||
                       code == (tw::BORROWED | SPARSEMAT));
}

} // namespace

uint64_t lent_globals() {
    return g_lent_globals.load(std::memory_order_relaxed);
}

void lend_global(GlobalSymbolRecord* rec, uint32_t tag) {
    __atomic_store_n(&rec->lender, tag, __ATOMIC_RELAXED);
    for (LentRecord& m : t_lent)
        if (m.rec == rec) {
            m.tag = tag;
            return;
        }
    t_lent.push_back({rec, tag});
    __atomic_fetch_add(&rec->lent, 1, __ATOMIC_RELAXED);
    g_lent_globals.fetch_add(1, std::memory_order_relaxed);
}

void lend_argument_globals(WorkspaceInfo* ws, const ExecContext* ctx, const ValueDescriptor* first,
                           const ValueDescriptor* last) {
    GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    if (!g || !g->records) return;
    const uint32_t tag = lender_tag(ctx);
    for (const ValueDescriptor* v = first; v <= last; ++v) {
        if (!lendable(v)) continue;
        GlobalSymbolRecord* again = t_last_lent;
        if (again && again->value.data == v->data &&
            __atomic_load_n(&again->lender, __ATOMIC_RELAXED) == tag)
            continue;
        // The slot keeps no record of the variable it was pushed from: the
        // record is the one whose value holds the block, found through the
        // table's hint for the block's address (calls that pass a few
        // matrices in turn), else by a look through the records.
        uint32_t* const hint =
            &g->lent_hints[(uintptr_t(v->data) >> 4) % GlobalSymbolTable::LENT_HINTS];
        uint32_t i = __atomic_load_n(hint, __ATOMIC_RELAXED);
        if (!(i && i < g->count && g->records[i].value.data == v->data &&
              type_code(&g->records[i].value) == type_code(v))) {
            for (i = 1; i < g->count; ++i)
                if (g->records[i].value.data == v->data &&
                    type_code(&g->records[i].value) == type_code(v))
                    break;
            if (i == g->count) continue;
            __atomic_store_n(hint, i, __ATOMIC_RELAXED);
        }
        lend_global(&g->records[i], tag);
        t_last_lent = &g->records[i];
    }
}

bool unshare_lent_global(WorkspaceInfo* ws, const ExecContext* ctx, ValueDescriptor* stack,
                         int top, GlobalSymbolRecord* rec) {
    ValueDescriptor* V = &rec->value;
    const uint32_t t = type_code(V);
    if (!V->data || !stack || (t != MAT && t != ARRAY && t != SPARSEMAT) ||
        (t == SPARSEMAT && (V->type & tw::EMPTY)))
        return true;
    // Each borrower goes on in a copy of its own, owned by its frame's level
    // (or as an operand), and the global keeps its block: an element that
    // another thread's task stores into it meanwhile stays the global's.
    if (block_borrowed(stack, stack + top, V->data) &&
        !copy_for_other_borrowers(ws, ctx ? ctx : thread_run_state().context, stack, top, V, -1))
        return false;
    unlend(rec);
    return true;
}

void settle_lent_globals(const ExecContext* ctx) {
    if (ctx && ctx->call_depth > 0) return;
    while (!t_lent.empty()) unmark(t_lent.size() - 1);
}

std::size_t lent_here() {
    return t_lent.size();
}

void drop_lent_since(std::size_t count) {
    while (t_lent.size() > count) unmark(t_lent.size() - 1);
}
