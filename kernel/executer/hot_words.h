// The handlers of the words that run most often in loops, inline so that the
// executer loop runs them without a call: the operand pushes (of constants,
// scalar variables, references and targets), the steps of a counted loop,
// and the common form of a procedure's call and return. The out-of-line
// handlers of executer.h and flow.h are built on the same functions.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>

#include "df_metadata.h"
#include "executer.h"
#include "globals.h"
#include "interrupt.h"
#include "opcodes.h"

namespace hot {

inline bool stack_full(const WorkspaceInfo* ws, int top) {
    return ws->local_slot_limit <= top;
}

// The #SRCFILE marker of generated code: its name, cut to the context's
// buffer, into ctx; pc moves past the marker's text.
inline void read_srcfile_marker(ExecContext* ctx, const char*& pc) {
    const uint32_t n = code_read_u32(pc);
    const size_t keep = n < sizeof ctx->src_file ? n : sizeof ctx->src_file - 1;
    std::memcpy(ctx->src_file, pc, keep);
    ctx->src_file[keep] = '\0';
    pc += n + 8;
}

// The global symbol record at offset, or null when the offset names no
// record of the table (one unsigned test also refuses negative offsets).
static_assert(sizeof(GlobalSymbolRecord) == 64);
[[gnu::always_inline]] inline GlobalSymbolRecord* record_at(WorkspaceInfo* ws, uint64_t offset) {
    GlobalSymbolTable* g = ws->globals;
    if (!g || (offset & 63) || offset >= uint64_t(g->count) * sizeof(GlobalSymbolRecord))
        return nullptr;
    return reinterpret_cast<GlobalSymbolRecord*>(reinterpret_cast<char*>(g->records) + offset);
}

// The global table's records and their extent in bytes, read once by a
// run of entries: the records stay where they are while a program runs
// (the table is made at its full capacity), and its count grows only by a
// word that compiles or loads code, which runs its own handler outside such
// a run (a record added meanwhile by another thread is found by that
// handler).
struct GlobalRecords {
    char* records = nullptr;
    uint64_t bytes = 0;

    [[gnu::always_inline]] GlobalSymbolRecord* at(uint64_t offset) const {
        if ((offset & 63) || offset >= bytes) return nullptr;
        return reinterpret_cast<GlobalSymbolRecord*>(records + offset);
    }
    [[gnu::always_inline]] ValueDescriptor* value(uint64_t offset) const {
        GlobalSymbolRecord* rec = at(offset);
        return rec ? &rec->value : nullptr;
    }
    // As at and value, for an offset of a whole record (the translator
    // checked it).
    [[gnu::always_inline]] GlobalSymbolRecord* record(uint64_t offset) const {
        return offset < bytes ? reinterpret_cast<GlobalSymbolRecord*>(records + offset) : nullptr;
    }
    [[gnu::always_inline]] ValueDescriptor* record_value(uint64_t offset) const {
        GlobalSymbolRecord* rec = record(offset);
        return rec ? &rec->value : nullptr;
    }
};

inline GlobalRecords global_records(WorkspaceInfo* ws) {
    const GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    if (!g || !g->records) return {};
    return {reinterpret_cast<char*>(g->records), uint64_t(g->count) * sizeof(GlobalSymbolRecord)};
}

// The value of the global whose record lies at offset, or null.
inline ValueDescriptor* global_value(WorkspaceInfo* ws, uint64_t offset) {
    GlobalSymbolRecord* rec = record_at(ws, offset);
    return rec ? &rec->value : nullptr;
}

// The global symbol record at offset, or null: global_symbol_record's
// lookup, inline for the calls and returns of procedures.
inline GlobalSymbolRecord* global_record(WorkspaceInfo* ws, int64_t offset) {
    return ws ? record_at(ws, uint64_t(offset)) : nullptr;
}

// The bounds that the indexing handlers read, for the running frame's top
// and base.
inline void set_bounds(ExecContext* ctx, int32_t top, int32_t base) {
    ctx->frame_bounds.floor = uint32_t(top);
    ctx->frame_bounds.local_base = uint32_t(base);
    ctx->frame_bounds.arg_base = uint32_t(base);
    ctx->bounds = &ctx->frame_bounds;
}

// set_bounds for a caller that knows the bounds point at the frame's own
// already (a decoded run, which starts only so).
inline void set_frame_bounds(ExecContext* ctx, int32_t top, int32_t base) {
    ctx->frame_bounds.floor = uint32_t(top);
    ctx->frame_bounds.local_base = uint32_t(base);
    ctx->frame_bounds.arg_base = uint32_t(base);
}

// The bounds that the indexing handlers read, from the running frame.
inline void sync_bounds(ExecContext* ctx) {
    // The frame's fields are read once: the stores may alias them.
    const CallFrame* f = ctx->frame;
    set_bounds(ctx, f->top, f->base);
}

// ---- Procedure calls and returns ----
// Ownership marks of a slot's type word: a slot owned by the frame of call
// depth d carries FRAME_OWNED with d in the level bits.
constexpr uint32_t OWNERSHIP_AND_LEVEL = tw::NOT_OWNED | tw::FRAME_LEVEL_MASK;
// The deepest call level the level bits of a type word can hold.
constexpr int MAX_CALL_DEPTH = int(tw::FRAME_LEVEL_MASK >> tw::FRAME_LEVEL_SHIFT);

inline uint32_t frame_mark(int depth) {
    return tw::FRAME_OWNED | (uint32_t(depth) << tw::FRAME_LEVEL_SHIFT);
}
inline void mark_for_depth(ValueDescriptor* v, int depth) {
    v->type = (v->type & ~OWNERSHIP_AND_LEVEL) | frame_mark(depth);
}
inline bool owned_by_depth(const ValueDescriptor* v, int depth) {
    return (v->type & OWNERSHIP_AND_LEVEL) == frame_mark(depth);
}

// The procedure's locals other than its parameters, from its local table:
// an empty matrix, or an empty structure (pointer) of the declared
// definition, each owned by call depth d.
inline void init_locals(ValueDescriptor* first, const ProcTableEntry* entries, uint32_t count,
                        int depth) {
    const uint32_t mark = frame_mark(depth);
    for (uint32_t j = 0; j < count; ++j) {
        const ProcTableEntry& e = entries[j];
        ValueDescriptor* v = &first[j];
        *v = ValueDescriptor{};
        if (e.kind == GSTRUCT || e.kind == PGSTRUCT) {
            v->type = e.kind | mark;
            v->inl.st.def_id = uint32_t(e.struct_def);
        } else {
            v->type = MAT | mark;
        }
    }
}

// Marks the arguments first ... last that own their data as owned by call
// depth d, taking a reference on a dataframe's column metadata; out of line,
// so that the call's common path keeps its registers.
[[gnu::noinline]] inline void hand_arguments_down(WorkspaceInfo* ws, ValueDescriptor* first,
                                                  ValueDescriptor* last, int d) {
    for (ValueDescriptor* arg = first; arg <= last; ++arg) {
        if (!value_owns_data(arg)) continue;
        mark_for_depth(arg, d);
        if (value_has_metadata(arg)) metainfo_retain(ws, value_metainfo_key(arg));
    }
}

// Keeps what the caller's level returns to (its gosub depth, for loops,
// frame and block) at call level d and where the call stands in the caller's
// frame; the callee's level starts without for loops. Shared by the fast and
// the general call path, inline in both.
// The context's call state as one block of CALL_STATE_BYTES.
inline char* call_state(ExecContext* ctx) {
    return reinterpret_cast<char*>(ctx) + offsetof(ExecContext, frame);
}

// The call state copied whole, in two 16-byte moves and an 8-byte one: the
// compiler's own copy of the 40 bytes is a `rep movs`, which costs more than
// the fields one by one.
static_assert(CALL_STATE_BYTES == 40);
[[gnu::always_inline]] inline void copy_call_state(void* to, const void* from) {
    const auto* f = static_cast<const char*>(from);
    auto* t = static_cast<char*>(to);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 16));
    uint64_t c;
    std::memcpy(&c, f + 32, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 16), b);
    std::memcpy(t + 32, &c, 8);
}

// The context's loop state (its loop table, loop level and gosub depth) as
// one 16-byte value: the decoded calls and returns read it and write it
// whole, so that the next call's load takes its data from the store of the
// call or return before it.
static_assert(offsetof(ExecContext, for_level) == offsetof(ExecContext, for_table) + 8 &&
              offsetof(ExecContext, gosub_depth) == offsetof(ExecContext, for_table) + 12);
[[gnu::always_inline]] inline __m128i loop_state(const ExecContext* ctx) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&ctx->for_table));
}
[[gnu::always_inline]] inline void set_loop_state(ExecContext* ctx, __m128i state) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&ctx->for_table), state);
}

[[gnu::always_inline]] inline void save_caller_level(ExecContext* ctx, int d) {
    CallLevelSave& save = ctx->levels[d];
    if (d > ctx->level_high) {
        // A level no call has reached yet: its entry may hold anything.
        ctx->level_high = d;
        save.depth_table = nullptr;
    }
    ForLoopEntry* const table = save.depth_table;
    copy_call_state(&save, call_state(ctx));
    ctx->for_table = table;
    save.depth_table = nullptr;
    ctx->for_level = 0;
    ctx->frame->call_file = ctx->file_id;
    ctx->frame->call_line = ctx->line;
}

// save_caller_level for a call into the block of procedure p from the frame
// f (the newest one): the callee's call state (frame f, block and procedure
// p, no loop table yet unless the level keeps one, loop level 0, the gosub
// depth kept) is written in the same 16- and 8-byte pieces in which the next
// call's save reads it, so that those loads take their data from the stores
// (a wide load over narrower recent stores waits for them to reach the
// cache). Returns the caller's block.
[[gnu::always_inline]] inline const char* enter_level(ExecContext* ctx, int d, CallFrame* f,
                                                      const CompiledProcedure* p) {
    CallLevelSave& save = ctx->levels[d];
    if (d > ctx->level_high) {
        ctx->level_high = d;
        save.depth_table = nullptr;
    }
    ForLoopEntry* const table = save.depth_table;
    char* const state = call_state(ctx);
    CallFrame* const caller = ctx->frame;
    const char* const caller_block = ctx->block;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 16));
    uint64_t c;
    std::memcpy(&c, state + 32, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&save), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(reinterpret_cast<char*>(&save) + 16), b);
    std::memcpy(reinterpret_cast<char*>(&save) + 32, &c, 8);
    save.depth_table = nullptr;
    caller->call_file = ctx->file_id;
    caller->call_line = ctx->line;
    // for_level 0 in the low half, gosub_depth kept in the high half.
    static_assert(offsetof(ExecContext, for_level) + 4 == offsetof(ExecContext, gosub_depth));
    c &= ~uint64_t(0xffffffff);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state),
                     _mm_set_epi64x(int64_t(reinterpret_cast<uintptr_t>(p)),
                                    int64_t(reinterpret_cast<uintptr_t>(f))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 16),
                     _mm_set_epi64x(int64_t(reinterpret_cast<uintptr_t>(table)),
                                    int64_t(reinterpret_cast<uintptr_t>(p))));
    std::memcpy(state + 32, &c, 8);
    return caller_block;
}

// The caller's call state back from its level's entry d, which keeps the
// returning level's loop table for the next call at that depth.
[[gnu::always_inline]] inline void restore_caller_level(ExecContext* ctx, int d) {
    CallLevelSave& save = ctx->levels[d];
    ForLoopEntry* const table = ctx->for_table;
    copy_call_state(call_state(ctx), &save);
    save.depth_table = table;
    save.for_table = nullptr;
}

// What the call of a procedure checks of its record and its compiled block
// alone: while the record holds the same block under the same type word and
// no code has changed (the decoded cache's generation), these stay as found,
// so a call site may keep them.
struct CallTarget {
    const GlobalSymbolRecord* record;
    const CompiledProcedure* block;
    uint32_t word;   // the record's type word: argument and return counts
    uint32_t locals; // locals besides the parameters
    int args;        // declared parameters
    bool typed;      // a parameter has a declared type
    bool extra_ok;   // more arguments than parameters are accepted
    bool plain_locals; // no local is a structure: each starts as the empty matrix
};

// Whether the record holds code (a procedure, function or keyword), whose
// data pointer is then its compiled block: any other value's data (a matrix
// put under a procedure's name by varput, say) is no block to read.
inline bool holds_code(const GlobalSymbolRecord* rec) {
    const uint32_t code = type_code(&rec->value);
    return code == PROC || code == FUN || code == KEYWORD;
}

// The call target of the record at offset: false when it holds no block or
// a block the fast call cannot run (not compiled code, a local table too
// small for its locals, an old version that is warned of).
inline bool call_target(WorkspaceInfo* ws, uint64_t offset, CallTarget* t) {
    const GlobalSymbolRecord* rec = record_at(ws, offset);
    const auto* block = rec ? static_cast<const CompiledProcedure*>(rec->value.data) : nullptr;
    if (!block || !holds_code(rec)) return false;
    const uint32_t word = rec->value.type;
    const int n = int((word >> proctw::ARGS_SHIFT) & proctw::COUNT_MASK);
    const uint32_t locals = block->other_locals;
    if (block->magic != COMPILED_PROCEDURE_MAGIC || block->table_entries < uint32_t(n) + locals ||
        block->version_major < 15)
        return false;
    bool typed = false, plain_locals = true;
    const ProcTableEntry* table = procedure_local_table(block);
    for (int i = 0; i < n; ++i) typed |= table[i].type_declared != 0;
    for (uint32_t j = 0; j < locals; ++j)
        plain_locals &= table[n + j].kind != GSTRUCT && table[n + j].kind != PGSTRUCT;
    *t = {rec, block, word, locals, n, typed, (word & proctw::EXTRA_ARGS) != 0, plain_locals};
    return true;
}

// Whether the arguments base+1 ... top fit the target: their count, room for
// the locals and the declared types.
[[gnu::always_inline]] inline bool arguments_fit(const WorkspaceInfo* ws,
                                                 const ValueDescriptor* stack, const CallTarget& t,
                                                 int base, int top) {
    const int args = top - base;
    if (args != t.args && !(t.extra_ok && args > t.args)) return false;
    if (t.locals && int64_t(top) + t.locals >= ws->local_slot_limit) return false;
    if (!t.typed) return true;
    const ProcTableEntry* table = procedure_local_table(t.block);
    for (int i = 0; i < t.args; ++i) {
        const ProcTableEntry& e = table[i];
        if (!e.type_declared) continue;
        const ValueDescriptor* arg = &stack[base + 1 + i];
        const uint32_t found = type_code(arg);
        if (found != e.kind || (found == GSTRUCT && arg->inl.st.def_id != uint32_t(e.struct_def)))
            return false;
    }
    return true;
}

// Whether a slot of first ... last has an ownership mark other than "owns
// nothing" (the mark of scalars and markers): one that owns its data or one
// that borrows a variable's.
[[gnu::always_inline]] inline bool any_marked(const ValueDescriptor* first,
                                              const ValueDescriptor* last) {
    bool marked = false;
    for (const ValueDescriptor* v = first; v <= last; ++v)
        marked |= (v->type & tw::NOT_OWNED) != tw::NOT_OWNED;
    return marked;
}

// keep_for_call's look at a range of operands that is not empty: out of
// line, so that the runner's loops keep their registers.
[[gnu::noinline]] inline bool keep_operands_below(WorkspaceInfo* ws, ValueDescriptor* first,
                                                  ValueDescriptor* last) {
    return !any_marked(first, last) || keep_pending_operands(ws, first, last);
}

// The operands that the calling expression holds above its frame's top
// (floor) up to sp, below a call's arguments: none borrows a variable's
// data any more (keep_pending_operands). Most calls hold nothing there, or
// only scalars and temporaries. False when memory ran out.
// (floor points into the operand stack, which is the caller's to change: no
// pointer difference, which would cost a division by the slot's size.)
[[gnu::always_inline]] inline bool keep_for_call(WorkspaceInfo* ws, const ValueDescriptor* floor,
                                                 ValueDescriptor* sp) {
    return sp <= floor || keep_operands_below(ws, const_cast<ValueDescriptor*>(floor) + 1, sp);
}

// keep_for_call with one or two operands (a statement's target and a scalar,
// as in `s = s + f(x)`) tested here, where the call out of line costs more
// than the test: for a call entry whose statement may hold such operands.
[[gnu::always_inline]] inline bool keep_few_for_call(WorkspaceInfo* ws,
                                                     const ValueDescriptor* floor,
                                                     ValueDescriptor* sp) {
    if (sp <= floor) return true;
    if (sp <= floor + 2) {
        const ValueDescriptor* const low = sp - 1 > floor ? sp - 1 : sp;
        if (((sp->type & low->type) & tw::NOT_OWNED) == tw::NOT_OWNED) return true;
    }
    return keep_operands_below(ws, const_cast<ValueDescriptor*>(floor) + 1, sp);
}

// Whether the call of a procedure may take the fast path at all: no call
// trace and a call depth that the ownership marks can hold.
inline bool fast_call_allowed(const ExecContext* ctx) {
    return !(ctx->trace_flags & 1) && ctx->call_depth + 1 <= MAX_CALL_DEPTH;
}

// The part of a call after its level's save and its resume point: the
// callee's frame f at call depth d gets its arguments' marks, its locals and
// its top, and the bounds become the callee's (set_bounds, or
// set_frame_bounds with Frame). Returns the new stack top.
template <bool PlainArguments, bool Frame = false>
[[gnu::always_inline]] inline int start_frame(WorkspaceInfo* ws, ExecContext* ctx,
                                              ValueDescriptor* stack, int top, CallFrame* f,
                                              const CallTarget& t, int d, int base) {
    // Arguments (the declared ones and any extras) that own their data pass
    // to the callee's level by their mark: nothing is copied. Scalars and
    // borrowed values, the usual arguments, need nothing.
    if constexpr (!PlainArguments) {
        bool owning = false;
        for (const ValueDescriptor *arg = stack + base + 1, *end = stack + top; arg <= end; ++arg)
            owning |= value_owns_data(arg);
        if (owning) hand_arguments_down(ws, stack + base + 1, stack + top, d);
    }
    if (t.locals) {
        ValueDescriptor* first_local = &stack[base + t.args + 1];
        if (top - base > t.args)
            std::memmove(first_local + t.locals, first_local,
                         size_t(top - base - t.args) * sizeof(ValueDescriptor));
        if (t.plain_locals) {
            // init_locals' empty matrices written here, in 16-byte stores
            // (the compiler's own fill of a slot costs twice as many
            // instructions): the table needs no look when no local is a
            // structure.
            // (A loop that ends at its last slot: there is one at least.)
            const __m128i zero = _mm_setzero_si128();
            const uint32_t type = MAT | frame_mark(d);
            ValueDescriptor* v = first_local;
            ValueDescriptor* const last = first_local + (t.locals - 1);
            for (;; ++v) {
                char* const at = reinterpret_cast<char*>(v);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16), zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 32), zero);
                v->extra = 0;
                v->type = type;
                if (v == last) break;
            }
        } else {
            init_locals(first_local, procedure_local_table(t.block) + t.args, t.locals, d);
        }
    }
    const int new_top = top + int(t.locals);
    f->top = new_top;
    if constexpr (Frame)
        set_frame_bounds(ctx, new_top, base);
    else
        set_bounds(ctx, new_top, base);
    return new_top;
}

// The call of the checked target t from the frame f (the running frame
// index's, set up with its arguments pushed): what op_callproc does in that
// case. Returns the new stack top, with pc at the callee's first word.
// PlainArguments: the caller pushed every argument itself as a value that
// owns nothing (a scalar), so that no argument needs its ownership mark.
template <bool PlainArguments = false>
[[gnu::always_inline]] inline int enter_target(WorkspaceInfo* ws, ExecContext* ctx,
                                               ValueDescriptor* stack, const char*& pc, int top,
                                               CallFrame* f, const CallTarget& t) {
    const int d = ctx->call_depth + 1;
    const int base = f->base;
    ctx->call_depth = d;
    const char* const caller_block = enter_level(ctx, d, f, t.block);
    f->return_offset =
        uint64_t(reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(caller_block));
    pc = reinterpret_cast<const char*>(t.block) + COMPILED_PROCEDURE_CODE;
    return start_frame<PlainArguments>(ws, ctx, stack, top, f, t, d, base);
}

// The levels above level_high up to call depth d, reached: a level no call
// has reached yet has an entry that may hold anything, whose table is none.
// (The levels between can be unreached too: a call that keeps its caller's
// loop state leaves its level as it is until its state is written, while
// its own calls go deeper.)
[[gnu::noinline]] inline void reach_levels(ExecContext* ctx, int d) {
    for (int k = std::max(ctx->level_high + 1, 0); k <= d; ++k)
        ctx->levels[k].depth_table = nullptr;
    ctx->level_high = d;
}

// The level of call depth d made ready for a call (reach_levels).
[[gnu::always_inline]] inline CallLevelSave& reach_level(ExecContext* ctx, int d) {
    if (d > ctx->level_high) [[unlikely]]
        reach_levels(ctx, d);
    return ctx->levels[d];
}

// The loop state of a callee whose level (made ready) is save and whose
// caller ran with the loop state caller_loops: the level's table, loop level
// 0, the gosub depth kept.
[[gnu::always_inline]] inline __m128i callee_loop_state(const CallLevelSave& save,
                                                        __m128i caller_loops) {
    const __m128i gosub = _mm_and_si128(caller_loops, _mm_set_epi32(-1, 0, 0, 0));
    return _mm_or_si128(_mm_cvtsi64_si128(int64_t(reinterpret_cast<uintptr_t>(save.depth_table))),
                        gosub);
}

// callee_loop_state for call depth d, its level made ready first.
[[gnu::always_inline]] inline __m128i level_loop_state(ExecContext* ctx, int d,
                                                       __m128i caller_loops) {
    return callee_loop_state(reach_level(ctx, d), caller_loops);
}

// enter_target for a caller that keeps the call in a state of its own and
// writes the call state later (a decoded run, whose calls and returns inside
// the run need none of it, and whose bounds point at the frame's own): the
// caller's frame (caller) gets the call's position, the level's loop table
// becomes the running one with no loop begun, and the callee's frame is set
// up as enter_target sets it but for its record and its resume point (and
// no pc is moved: the caller goes on at the callee's first decoded entry);
// the caller's level save and the context's frame, block and procedure are
// left as they were. caller_loops is the caller's loop state (loop_state,
// read before the call), which the caller keeps; write_call_state then
// writes what enter_level would have from it, and the frame's record and
// resume point. d is the callee's call depth: the context's call depth and
// frame index are left as they were too (the caller counts its unwritten
// calls, and count_calls adds them when it writes their state), so that a
// call and its return read and write neither. With loops false the context's
// loop state stays the caller's too, for a callee that touches none of it
// (the caller works the callee's state out with level_loop_state when it
// writes the call, which makes its level ready then).
template <bool PlainArguments = false>
[[gnu::always_inline]] inline int
enter_frame(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top, CallFrame* f,
            const CallTarget& t, CallFrame* caller, __m128i caller_loops, int d,
            bool loops = true) {
    const int base = f->base;
    if (loops) set_loop_state(ctx, level_loop_state(ctx, d, caller_loops));
    // (Field by field: a marked call has just stored the line alone, and
    // one wider load of both would wait for that store to retire.)
    caller->call_file = ctx->file_id;
    caller->call_line = ctx->line;
    return start_frame<PlainArguments, true>(ws, ctx, stack, top, f, t, d, base);
}

// What enter_level writes for the call at depth d from the running frame,
// block and procedure of the context to the callee's frame f in block p,
// and the frame's record (at offset record) and resume point (pc in the
// caller's block), for a call made by enter_frame: the caller's loop table
// and level are those of the loop state that it ran with at the call,
// caller_loops (the context's are the callee's by now), and stay so in the
// context.
inline void write_call_state(ExecContext* ctx, int d, CallFrame* f, const CompiledProcedure* p,
                             __m128i caller_loops, uint64_t record, const char* pc) {
    alignas(16) char loops[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(loops), caller_loops);
    ForLoopEntry* caller_table;
    int32_t caller_level;
    std::memcpy(&caller_table, loops, sizeof caller_table);
    std::memcpy(&caller_level, loops + 8, sizeof caller_level);
    f->record = record;
    f->return_offset =
        uint64_t(reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(ctx->block));
    CallLevelSave& save = ctx->levels[d];
    save.caller_frame = ctx->frame;
    save.caller_block = ctx->block;
    save.caller_procedure = ctx->procedure;
    save.for_table = caller_table;
    save.for_level = caller_level;
    save.gosub_depth = ctx->gosub_depth;
    save.depth_table = nullptr;
    ctx->frame = f;
    ctx->block = reinterpret_cast<const char*>(p);
    ctx->procedure = p;
}

// The n calls made by enter_frame and not yet counted, counted into the
// context's call depth and frame index (each call takes one frame and one
// level), as their call state is written.
inline void count_calls(ExecContext* ctx, int n) {
    ctx->call_depth += n;
    ctx->frame_index += n;
}

// The call of a procedure whose frame is set up and whose arguments are
// pushed, when nothing about it needs a message: no call trace, a current
// compiled block, an accepted argument count, arguments of their declared
// types, room for the locals. Then it does what op_callproc does in that
// case and returns the new stack top, with pc at the callee's first word;
// otherwise it returns -1 and has changed nothing, and op_callproc's
// general path takes the call (and reports what is wrong). No allocation
// and no name lookup: the record comes from the frame by its offset.
[[gnu::always_inline]] inline int enter_procedure(WorkspaceInfo* ws, ExecContext* ctx,
                                                  ValueDescriptor* stack, const char*& pc,
                                                  int top) {
    if (!fast_call_allowed(ctx)) return -1;
    CallFrame* f = &ctx->frames[ctx->frame_index];
    CallTarget t;
    if (!call_target(ws, f->record, &t) || !arguments_fit(ws, stack, t, f->base, top)) return -1;
    // What the caller's expression holds below the arguments stops
    // borrowing from variables that the callee may change; the arguments
    // stay borrowed (hand_block_to_borrower keeps their blocks alive).
    if (!keep_for_call(ws, stack + ctx->frame->top, stack + f->base)) return -1;
    // An argument that borrows a global's block marks the global, whose
    // element stores then leave the argument its value.
    if (lends_global_block(stack + f->base + 1, stack + top)) [[unlikely]]
        lend_argument_globals(ws, ctx, stack + f->base + 1, stack + top);
    return enter_target(ws, ctx, stack, pc, top, f, t);
}

// A result slot moved down to its place, word by word: the compiler makes a
// string move of a whole slot's assignment here, which costs more than the
// rest of a return.
inline void move_scalar_slot(ValueDescriptor* to, const ValueDescriptor* from) {
    to->inl = from->inl;
    to->type = from->type;
    to->pad_ = from->pad_;
    to->count = from->count;
    to->data = from->data;
    to->rows = from->rows;
    to->cols = from->cols;
    to->extra = from->extra;
}

// The results top+1 ... sp are all scalars.
[[gnu::always_inline]] inline bool scalar_results(const ValueDescriptor* stack, int top, int sp) {
    for (const ValueDescriptor *v = stack + top + 1, *end = stack + sp; v <= end; ++v)
        if (type_code(v) != SCALAR) return false;
    return true;
}

// True when a return from call depth d with the results top+1 ... sp of
// frame f hands nothing over: every result is a scalar (scalars are inline
// and carry no metadata) and no argument or local holds data of depth d.
[[gnu::always_inline]] inline bool plain_return(const ValueDescriptor* stack, const CallFrame* f,
                                                int sp, int d) {
    const uint32_t mark = frame_mark(d);
    const ValueDescriptor* v = stack + f->base + 1;
    for (const ValueDescriptor* end = stack + f->top; v <= end; ++v)
        if (v->data && (v->type & OWNERSHIP_AND_LEVEL) == mark) return false;
    return scalar_results(stack, f->top, sp);
}

// The return from the running frame f of call depth d, its results in
// place: the caller's level, frame and block become current again, pc its
// resume point.
[[gnu::always_inline]] inline void leave_frame(ExecContext* ctx, const CallFrame* f, int d,
                                               const char*& pc) {
    restore_caller_level(ctx, d);
    ctx->call_depth = d - 1;
    ctx->frame_index -= 1;
    pc = ctx->block + f->return_offset;
    sync_bounds(ctx);
}

// leave_frame for a caller that resumes without pc (the decoded form goes on
// at the entry after its call): returns the caller's frame, now running,
// whose top and base the bounds were set from.
[[gnu::always_inline]] inline CallFrame* leave_to_caller(ExecContext* ctx, int d, int32_t& top,
                                                         int32_t& base) {
    restore_caller_level(ctx, d);
    ctx->call_depth = d - 1;
    ctx->frame_index -= 1;
    CallFrame* caller = ctx->frame;
    top = caller->top;
    base = caller->base;
    set_bounds(ctx, top, base);
    return caller;
}

// leave_to_caller for a call made by enter_frame whose call state was never
// written: the context still holds the caller's frame, block and procedure
// and the level's save is untouched (the callee ran no loop of its own, so
// the level keeps the table it had), and the call was never counted in the
// context's call depth and frame index (count_calls), so the return puts
// back the caller's loop state that the caller kept (caller_loops), and the
// caller's frame (caller) becomes the running one again.
[[gnu::always_inline]] inline void leave_frame_to(ExecContext* ctx, const CallFrame* caller,
                                                  __m128i caller_loops, int32_t& top,
                                                  int32_t& base) {
    set_loop_state(ctx, caller_loops);
    top = caller->top;
    base = caller->base;
    set_frame_bounds(ctx, top, base);
}

// A slot whose data is one heap block with nothing hung on it (a matrix, a
// string or a string array without column metadata): a return frees it, or
// hands it on as a result, with free() and a move alone.
[[gnu::always_inline]] inline bool single_block(uint32_t type) {
    const uint32_t t = type & tw::TYPE_MASK;
    return (t == MAT || t == STRING || t == STRARRAY) && !(type & tw::DATAFRAME);
}

// The return of frame f at call depth d with the results f->top+1 ... top
// (r of them, at least one) where each result is a scalar or a single block
// that it owns outright (an operator's or an intrinsic's, such as a string
// made by $+ or an element read from a string array), and each argument or
// local that holds data of depth d holds a single block that no result
// carries: what op_procret's general case does then (those blocks freed, the
// results moved down to the frame's first slot), with nothing to copy or
// count. False, with nothing changed, for any other frame or result (a
// result that borrows, a local handed on as a result, a structure, a
// dataframe).
[[gnu::noinline]] inline bool hand_over_results(ValueDescriptor* stack, const CallFrame* f, int top,
                                                int d, int r) {
    const int base = f->base;
    for (const ValueDescriptor *v = stack + f->top + 1, *end = stack + top; v <= end; ++v)
        if (type_code(v) != SCALAR && (!single_block(v->type) || !value_owns_data(v))) return false;
    const uint32_t mark = frame_mark(d);
    for (const ValueDescriptor *v = stack + base + 1, *end = stack + f->top; v <= end; ++v) {
        if (!v->data) continue;
        const uint32_t own = v->type & OWNERSHIP_AND_LEVEL;
        if (own == mark) {
            if (!single_block(v->type)) return false;
            for (const ValueDescriptor* res = end + 1; res <= stack + top; ++res)
                if (res->data == v->data && type_code(res) != SCALAR) return false;
        } else if (!(own & tw::NOT_OWNED)) {
            return false;
        }
    }
    for (ValueDescriptor *v = stack + base + 1, *end = stack + f->top; v <= end; ++v)
        if (v->data && (v->type & OWNERSHIP_AND_LEVEL) == mark) {
            std::free(v->data);
            v->data = nullptr;
        }
    std::memmove(&stack[base + 1], &stack[f->top + 1], size_t(r) * sizeof(ValueDescriptor));
    return true;
}

// The return of no results from frame f at call depth d (its slots base+1
// ... top) where each slot that holds data of its own or of depth d holds a
// single block: those blocks freed, as op_procret does then. False, with
// nothing changed, for any other.
[[gnu::noinline]] inline bool free_frame_blocks(ValueDescriptor* stack, int base, int top, int d) {
    for (const ValueDescriptor *v = stack + base + 1, *end = stack + top; v <= end; ++v)
        if (v->data && (value_owns_data(v) || owned_by_depth(v, d)) && !single_block(v->type))
            return false;
    for (ValueDescriptor *v = stack + base + 1, *end = stack + top; v <= end; ++v)
        if (v->data && (value_owns_data(v) || owned_by_depth(v, d))) {
            std::free(v->data);
            v->data = nullptr;
            v->type |= tw::NOT_OWNED;
        }
    return true;
}

// The return of a procedure when no data changes hands: no call trace, the
// declared number of results, and nothing to free, copy or count (no
// results and no arguments or locals holding data; results in place that
// borrow nothing; or a plain return). Then it does what op_procret does in
// that case and returns the new stack top, with pc at the caller's resume
// point; otherwise it returns -1 and has changed nothing. leave_with is
// its part after the call level's checks, for a return whose result count r
// the caller knows (the decoded form's calls keep it from the call).
// plain_frame: the caller knows that no argument or local of the frame holds
// data (the decoded form's call entries push scalars without data, and the
// entries that ran in the callee store only such scalars), so that only the
// results are tested.
[[gnu::always_inline]] inline int leave_with(ExecContext* ctx, ValueDescriptor* stack,
                                             const char*& pc, int top, int r,
                                             bool plain_frame = false) {
    const int d = ctx->call_depth;
    const CallFrame* f = ctx->frame;
    if (top - f->top != r) return -1;
    const int base = f->base;
    if (r == 0) {
        if (!plain_frame)
            for (int i = base + 1; i <= top; ++i) {
                const ValueDescriptor* v = &stack[i];
                if (v->data && (value_owns_data(v) || owned_by_depth(v, d))) {
                    if (!free_frame_blocks(stack, base, top, d)) return -1;
                    break;
                }
            }
    } else if (f->top == base) {
        for (int i = base + 1; i <= top; ++i)
            if ((stack[i].type & tw::NOT_OWNED) == tw::BORROWED) return -1;
    } else if (plain_frame ? scalar_results(stack, f->top, top) : plain_return(stack, f, top, d)) {
        if (r == 1)
            move_scalar_slot(&stack[base + 1], &stack[f->top + 1]);
        else
            for (int j = 0; j < r; ++j)
                move_scalar_slot(&stack[base + 1 + j], &stack[f->top + 1 + j]);
    } else if (!hand_over_results(stack, f, top, d, r)) {
        return -1;
    }
    leave_frame(ctx, f, d, pc);
    return base + r;
}

// The number of results that the procedure of the record at offset
// returns (0 for no record).
inline int result_count(WorkspaceInfo* ws, uint64_t offset) {
    const GlobalSymbolRecord* rec = record_at(ws, offset);
    return rec ? int((rec->value.type >> proctw::RETURNS_SHIFT) & proctw::COUNT_MASK) : 0;
}

// Whether a return may take the fast path at all: no call trace, and a call
// level to return to.
inline bool fast_return_allowed(const ExecContext* ctx) {
    return !(ctx->trace_flags & 1) && ctx->call_depth > 0 && ctx->frame_index > 0;
}

// The return's fast path with its checks, for the executer loop's words.
[[gnu::always_inline]] inline int leave_procedure(WorkspaceInfo* ws, ExecContext* ctx,
                                                  ValueDescriptor* stack, const char*& pc,
                                                  int top) {
    if (!fast_return_allowed(ctx)) return -1;
    return leave_with(ctx, stack, pc, top, result_count(ws, ctx->frame->record));
}

// ---- Operand pushes ----
// Each push is written once, here: the scalar words' loop below, the
// executer loop's inline operand words and the general push handlers all
// put their slot through these. They write slot dst (the caller has checked
// the stack's capacity) and move pc past the operand.

// A real constant.
inline void put_real(ValueDescriptor* dst, const char*& pc) {
    dst->type = tw::SCALAR_WORD;
    dst->inl.u = code_read_aligned_u64(pc);
}

// A 32-bit integer constant, pushed as a real.
inline void put_integer(ValueDescriptor* dst, const char*& pc) {
    dst->type = tw::SCALAR_WORD;
    dst->inl.d = double(int32_t(code_read_u32(pc)));
}

// A scalar value by its inline word and type word.
inline void put_scalar(ValueDescriptor* dst, const ValueDescriptor* v) {
    dst->inl = v->inl;
    dst->type = v->type;
}

// The reference or target form of a variable: the type word, and the
// variable's record offset or local index from the code.
inline void put_operand_word(ValueDescriptor* dst, const char*& pc, uint32_t type_word) {
    dst->type = type_word;
    dst->rows = int64_t(code_read_aligned_u64(pc));
}

// The loop variable of the nesting level that the code names.
inline void put_loop_value(const ExecContext* ctx, ValueDescriptor* dst, const char*& pc) {
    const uint32_t level = code_read_u32(pc);
    dst->type = tw::SCALAR_WORD;
    dst->inl.d = ctx->for_table && level < uint32_t(FOR_LOOP_TABLE_ENTRIES)
                     ? ctx->for_table[level].counter
                     : -1.0;
}

// The value of the global whose offset the code holds when it is a scalar,
// with pc past the offset; else null with pc unmoved (the general push then
// takes the word).
inline const ValueDescriptor* scalar_global(WorkspaceInfo* ws, const char*& pc) {
    const char* operand = pc;
    const ValueDescriptor* v = global_value(ws, code_read_aligned_u64(operand));
    if (!v || type_code(v) != SCALAR) return nullptr;
    pc = operand;
    return v;
}

// A procedure local that holds a scalar, as scalar_global.
inline const ValueDescriptor* scalar_local(const ValueDescriptor* stack, const CallFrame* frame,
                                           const char*& pc) {
    const char* operand = pc;
    const ValueDescriptor* v = &stack[frame->base + int64_t(code_read_aligned_u64(operand))];
    if (type_code(v) != SCALAR) return nullptr;
    pc = operand;
    return v;
}

inline int64_t loop_distance_at(const char* slot) {
    int64_t d;
    std::memcpy(&d, slot, 8);
    return d;
}

inline bool loop_ended(const ForLoopEntry& e) {
    return e.step > 0 ? e.counter > e.stop : e.stop > e.counter;
}

// The step at the head of a counted loop's body: the counter moves on, and
// the body runs again or the loop is left.
inline const char* iterate(ExecContext* ctx, const char* code) {
    ForLoopEntry& e = ctx->for_table[ctx->for_level];
    e.counter += e.step;
    const char* slot = code_align8(code);
    if (loop_ended(e)) {
        --ctx->for_level;
        return slot + 8;
    }
    return code_align8(slot + loop_distance_at(slot) + 8);
}

// A scalar stored into a variable that holds a scalar, the commonest
// statement of a loop: op_assign's own first case (same conditions, same
// result), so that it runs without a call. False with nothing done when the
// case does not apply.
// The decoded runner's form takes the global records it read at its start.
// Whether a local holds the empty matrix that init_locals gives it: no
// data, no shape, no metadata.
[[gnu::always_inline]] inline bool fresh_local(const ValueDescriptor* v) {
    // (The fields joined: one test of them all.)
    return type_code(v) == MAT && !(v->type & tw::DATAFRAME) &&
           (reinterpret_cast<uintptr_t>(v->data) | uint64_t(v->rows) | uint64_t(v->cols) |
            v->count | v->inl.u) == 0;
}

[[gnu::always_inline]] inline bool assign_scalar(const GlobalRecords& globals,
                                                 ValueDescriptor* stack, const FrameBounds* fb,
                                                 const ValueDescriptor* sp) {
    const ValueDescriptor* value = sp;
    const ValueDescriptor* target = sp - 1;
    if (type_code(value) != SCALAR || sp <= stack + int64_t(fb->floor) + 1) return false;
    GlobalSymbolRecord* rec = nullptr;
    ValueDescriptor* v;
    if (target->type == (tw::NOT_OWNED | tw::TARGET | MAT)) {
        rec = globals.at(uint64_t(target->rows));
        if (!rec) return false;
        v = &rec->value;
        if (type_code(v) != SCALAR) return false;
    } else if (target->type == (tw::NOT_OWNED | tw::TARGET | LMAT)) {
        v = &stack[fb->local_base + target->rows];
        // A local's first store, into the empty matrix that its call gave
        // it (init_locals), frees nothing either.
        if (type_code(v) != SCALAR && !fresh_local(v)) return false;
    } else {
        return false;
    }
    v->inl.d = value->inl.d;
    v->type = tw::SCALAR_WORD;
    v->count = 0;
    v->data = nullptr;
    v->rows = 1;
    v->cols = 1;
    if (rec) rec->kind = SCALAR;
    return true;
}

inline bool assign_scalar(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                          const ValueDescriptor* sp) {
    return assign_scalar(global_records(ws), stack, fb, sp);
}

// The words that run_scalar_words takes, numbered densely so that its
// dispatch is one indexed jump (the opcodes themselves spread over SCAL
// to ITERVAL); its handler table lists them in this order.
enum ScalarWord : uint8_t {
    COLD_WORD,
    LINE_WORD,
    REAL_WORD,
    GLOBAL_WORD,
    LOCAL_WORD,
    GLOBAL_TARGET_WORD,
    LOCAL_TARGET_WORD,
    ITERVAL_WORD,
    ITERATE_WORD,
    GOTO_WORD,
    PLUS_WORD,
    MINUS_WORD,
    DOTMULT_WORD,
    MULT_WORD,
    ASSIGN_WORD,
    FILE_WORD,
    FRAME_WORD,
    CALL_WORD,
    RETURN_WORD,
    INTEGER_WORD,
};

constexpr uint32_t SCALAR_WORD_TABLE_SIZE = 2048;
constexpr std::array<uint8_t, SCALAR_WORD_TABLE_SIZE> SCALAR_WORDS = [] {
    std::array<uint8_t, SCALAR_WORD_TABLE_SIZE> t{};
    t[T_LINE] = LINE_WORD;
    t[SCAL] = REAL_WORD;
    t[MAT] = GLOBAL_WORD;
    t[LMAT] = LOCAL_WORD;
    for (int code : {MAT, STRING, STRARRAY, ARRAY}) t[code + OP_TARGET] = GLOBAL_TARGET_WORD;
    for (int code : {LMAT, LSTR, LSTRARRAY, LARRAY}) t[code + OP_TARGET] = LOCAL_TARGET_WORD;
    t[ITERVAL] = ITERVAL_WORD;
    t[ITERATE] = ITERATE_WORD;
    t[GOTO] = GOTO_WORD;
    t[PLUS] = PLUS_WORD;
    t[MINUS] = MINUS_WORD;
    t[DOTMULT] = DOTMULT_WORD;
    t[MULT] = MULT_WORD;
    t[ASSIGN] = ASSIGN_WORD;
    t[T_FILE] = FILE_WORD;
    t[PROC] = FRAME_WORD;
    t[FUN] = FRAME_WORD;
    for (int code : {CALLPROC, CALLUDF, CALLKEY}) t[code] = CALL_WORD;
    for (int code : {PROCRET, FRET}) t[code] = RETURN_WORD;
    t[INTSCAL] = INTEGER_WORD;
    return t;
}();

inline ScalarWord scalar_word(uint32_t word) {
    return word < SCALAR_WORD_TABLE_SIZE ? ScalarWord(SCALAR_WORDS[word]) : COLD_WORD;
}

// The plain run's scalar words carry no hooks. The collector's form of the
// runner takes a policy with the same members that records line markers,
// calls and the loop value's intrinsic, and leaves returns to the general
// path, which records them before they run.
struct NoWordHooks {
    static constexpr bool collect = false;
    static void line(ExecContext*, const char*, const char*) {}
    static void call(WorkspaceInfo*, ExecContext*, const char*) {}
    static void loop_value_enter() {}
    static void loop_value_leave() {}
};

// Runs the words of a scalar loop body (line and file markers, scalar pushes
// and targets, the loop variable, scalar arithmetic, scalar stores, loop
// steps and jumps, and the calls of procedures and their returns in the
// forms that hand no data over) from pc, with the cursor and the top slot in
// registers, and returns at the first word it does not take whole, unread,
// for the executer loop's general dispatch. Every word does exactly what its
// general handler does; a store polls for interrupts before it runs and
// leaves a pending one to the general path, which stops the run at that
// store.
template <class Hooks = NoWordHooks>
inline const char* run_scalar_words(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                    const char* pc, int& top_io, bool& interrupt_seen) {
    ValueDescriptor* sp = stack + top_io;
    ValueDescriptor* const full = stack + ws->local_slot_limit;
    const char* at = pc;
    // The left operand of a two-operand word, when both operands are scalars
    // above the statement's floor (the running frame's top, renewed by the
    // calls and returns); else null.
    const ValueDescriptor* operand_floor = stack + ctx->frame->top + 1;
    auto scalar_operands = [&]() -> ValueDescriptor* {
        if (sp <= operand_floor || type_code(sp) != SCALAR || type_code(sp - 1) != SCALAR)
            return nullptr;
        return sp - 1;
    };
    // Threaded dispatch: every word jumps to the next one's handler itself,
    // so that each handler's jump is predicted from its own history.
    static const void* const handlers[] = {
        &&cold,    &&line,    &&real,  &&global, &&local, &&global_target, &&local_target,
        &&iterval, &&iterate, &&go_to, &&plus,   &&minus, &&dotmult,       &&mult,
        &&assign,  &&file,    &&frame, &&call,   &&ret,   &&integer,
    };
    static_assert(std::size(handlers) == INTEGER_WORD + 1);
    int next_top;
    ValueDescriptor* left;
    const ValueDescriptor* value;
#define ORVIK_NEXT_WORD()                                                                          \
    do {                                                                                           \
        at = pc;                                                                                   \
        goto* handlers[scalar_word(code_read_u32(pc))];                                            \
    } while (0)
    ORVIK_NEXT_WORD();
line:
    ctx->line = code_read_u32(pc);
    if constexpr (Hooks::collect) Hooks::line(ctx, at, pc);
    ORVIK_NEXT_WORD();
real:
    if (sp >= full) goto cold;
    put_real(++sp, pc);
    ORVIK_NEXT_WORD();
integer:
    if (sp >= full) goto cold;
    put_integer(++sp, pc);
    ORVIK_NEXT_WORD();
global:
    if (sp >= full || !(value = scalar_global(ws, pc))) goto cold;
    put_scalar(++sp, value);
    ORVIK_NEXT_WORD();
local:
    if (sp >= full || !(value = scalar_local(stack, ctx->frame, pc))) goto cold;
    put_scalar(++sp, value);
    ORVIK_NEXT_WORD();
global_target:
    if (sp >= full) goto cold;
    put_operand_word(++sp, pc, tw::NOT_OWNED | tw::TARGET | MAT);
    ORVIK_NEXT_WORD();
local_target:
    if (sp >= full) goto cold;
    put_operand_word(++sp, pc, tw::NOT_OWNED | tw::TARGET | LMAT);
    ORVIK_NEXT_WORD();
iterval:
    if constexpr (Hooks::collect) {
        Hooks::loop_value_enter();
        put_loop_value(ctx, ++sp, pc);
        Hooks::loop_value_leave();
    } else {
        put_loop_value(ctx, ++sp, pc);
    }
    ORVIK_NEXT_WORD();
iterate:
    pc = hot::iterate(ctx, pc);
    if (interrupt_flag_raised()) [[unlikely]] {
        interrupt_seen = true;
        at = pc;
        goto cold;
    }
    ORVIK_NEXT_WORD();
go_to:
    pc = code_align8(pc);
    pc += loop_distance_at(pc);
    if (interrupt_flag_raised()) [[unlikely]] {
        interrupt_seen = true;
        at = pc;
        goto cold;
    }
    ORVIK_NEXT_WORD();
plus:
    if (!(left = scalar_operands())) goto cold;
    left->inl.d += sp->inl.d;
    --sp;
    ORVIK_NEXT_WORD();
minus:
    if (!(left = scalar_operands())) goto cold;
    left->inl.d -= sp->inl.d;
    --sp;
    ORVIK_NEXT_WORD();
dotmult:
    if (!(left = scalar_operands())) goto cold;
    left->inl.d *= sp->inl.d;
    --sp;
    ORVIK_NEXT_WORD();
mult:
    // The product also keeps its left operand above the unwinding floor
    // that the executer holds in slot 0.
    if (sp - 1 <= stack + int32_t(uint32_t(stack[0].count)) || !(left = scalar_operands()))
        goto cold;
    left->inl.d *= sp->inl.d;
    --sp;
    ORVIK_NEXT_WORD();
assign:
    // interrupt_pending, inline: the run's word (set by error and end
    // statements), then the process-wide flag.
    if ((ctx->interrupt_flag &&
         std::atomic_ref<int32_t>(*ctx->interrupt_flag).load(std::memory_order_acquire)) ||
        interrupt_flag_raised() || !assign_scalar(ws, stack, ctx->bounds, sp))
        goto cold;
    sp -= 2;
    ORVIK_NEXT_WORD();
file:
    ctx->file_id = code_read_u32(pc);
    ctx->line = code_read_u32(pc);
    if constexpr (Hooks::collect) Hooks::line(ctx, at, pc);
    ORVIK_NEXT_WORD();
frame : {
    // The frame of the call that the argument pushes lead to, as
    // op_frame_setup reserves it.
    if (sp >= full || ctx->frame_index > MAX_FRAME_INDEX) goto cold;
    CallFrame* f = &ctx->frames[++ctx->frame_index];
    f->top = f->base = int(sp - stack);
    f->record = code_read_aligned_u64(pc);
    ORVIK_NEXT_WORD();
}
call:
    if ((next_top = enter_procedure(ws, ctx, stack, pc, int(sp - stack))) < 0) goto cold;
    sp = stack + next_top;
    operand_floor = stack + ctx->frame->top + 1;
    if constexpr (Hooks::collect) Hooks::call(ws, ctx, pc);
    ORVIK_NEXT_WORD();
ret:
    if constexpr (Hooks::collect) goto cold;
    if ((next_top = leave_procedure(ws, ctx, stack, pc, int(sp - stack))) < 0) goto cold;
    sp = stack + next_top;
    operand_floor = stack + ctx->frame->top + 1;
    ORVIK_NEXT_WORD();
#undef ORVIK_NEXT_WORD
cold:
    top_io = int(sp - stack);
    return at;
}

} // namespace hot
