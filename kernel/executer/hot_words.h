// The handlers of the words that run most often in loops, inline so that the
// executer loop runs them without a call: the push of a constant, of a
// scalar global and of an assignment target, and the steps of a counted
// loop. The out-of-line handlers of executer.h and flow.h are built on the
// same functions.
#pragma once

#include <cstring>

#include "executer.h"
#include "globals.h"

namespace hot {

inline bool stack_full(const WorkspaceInfo* ws, int top) {
    return ws->local_slot_limit <= top;
}

// The value of the global whose record lies at offset, or null when the
// offset names no record of the table.
inline ValueDescriptor* global_value(WorkspaceInfo* ws, uint64_t offset) {
    const GlobalSymbolTable* g = ws->globals;
    if (!g || (offset & 63) || offset >= uint64_t(g->count) * sizeof(GlobalSymbolRecord))
        return nullptr;
    return &reinterpret_cast<GlobalSymbolRecord*>(reinterpret_cast<char*>(g->records) + offset)
                ->value;
}

// The global symbol record at offset, or null: global_symbol_record's
// lookup, inline for the calls and returns of procedures.
inline GlobalSymbolRecord* global_record(WorkspaceInfo* ws, int64_t offset) {
    GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    constexpr int64_t size = int64_t(sizeof(GlobalSymbolRecord));
    if (!g || offset < 0 || offset % size) return nullptr;
    const uint64_t index = uint64_t(offset / size);
    return index < g->count ? &g->records[index] : nullptr;
}

// The bounds that the indexing handlers read, from the running frame.
inline void sync_bounds(ExecContext* ctx) {
    const CallFrame* f = ctx->frame;
    ctx->frame_bounds.floor = uint32_t(f->top);
    ctx->frame_bounds.local_base = uint32_t(f->base);
    ctx->frame_bounds.arg_base = uint32_t(f->base);
    ctx->bounds = &ctx->frame_bounds;
}

// A real constant; the caller has checked the capacity.
inline int push_real(ValueDescriptor* stack, const char** code, int top) {
    ValueDescriptor* v = &stack[top + 1];
    v->type = tw::SCALAR_WORD;
    v->inl.u = code_read_aligned_u64(*code);
    return top + 1;
}

// A global that holds a scalar: true with the scalar pushed and the code
// read past its operand; false with nothing done (the general push then
// takes the word).
inline bool push_global_scalar(WorkspaceInfo* ws, ValueDescriptor* stack, const char** code,
                               int top) {
    if (stack_full(ws, top)) return false;
    const char* pc = *code;
    const ValueDescriptor* v = global_value(ws, code_read_aligned_u64(pc));
    if (!v || type_code(v) != SCALAR) return false;
    ValueDescriptor* dst = &stack[top + 1];
    dst->inl = v->inl;
    dst->type = v->type;
    *code = pc;
    return true;
}

// A procedure local that holds a scalar, as push_global_scalar.
inline bool push_local_scalar(WorkspaceInfo* ws, ValueDescriptor* stack, const CallFrame* frame,
                              const char** code, int top) {
    if (stack_full(ws, top)) return false;
    const char* pc = *code;
    const ValueDescriptor* v = &stack[frame->base + int64_t(code_read_aligned_u64(pc))];
    if (type_code(v) != SCALAR) return false;
    ValueDescriptor* dst = &stack[top + 1];
    dst->inl = v->inl;
    dst->type = v->type;
    *code = pc;
    return true;
}

inline int push_target(ValueDescriptor* stack, const char** code, int top, uint32_t type_word) {
    ValueDescriptor* dst = &stack[top + 1];
    dst->type = type_word;
    dst->rows = int64_t(code_read_aligned_u64(*code));
    return top + 1;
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

// The loop variable of the given nesting level as a scalar.
inline int iterval(ExecContext* ctx, ValueDescriptor* stack, const char** code, int top) {
    const uint32_t level = code_read_u32(*code);
    ValueDescriptor& v = stack[top + 1];
    v.type = tw::SCALAR_WORD;
    v.inl.d = ctx->for_table && level < uint32_t(FOR_LOOP_TABLE_ENTRIES)
                  ? ctx->for_table[level].counter
                  : -1.0;
    return top + 1;
}

} // namespace hot
